// Match records: the bytes of a record round-trip every field of a frame's input, and broken
// records are refused (or lose only their last entry) with a message saying what is wrong.
#include "match_record.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "match_files.h"
#include "match_harness.h"
#include "scenario_bytes.h"
#include "scenario_folder.h"
#include "terrain.h"

namespace {

RecordHeader TestHeader() {
    RecordHeader header;
    header.gameVersion = "9.8.7";
    header.startTime = 1700000000;
    header.files = {{"maps\\boommap.txt", 10, 0x1234}, {"chars\\boomenemy.txt", 20, 0x5678}};
    return header;
}

// Random input that changes a few fields at a time, as play does, with every field of
// FrameInput taking part: held keys, pointer motion and buttons, on and off the picture.
std::vector<FrameInput> RandomFrames(uint32_t seed, int count) {
    std::mt19937 rng(seed);
    std::vector<FrameInput> frames;
    FrameInput input;
    for (int f = 0; f < count; ++f) {
        input.pointer.moved = 0;
        const uint32_t what = rng() % 20;
        if (what <= 1) input.keys[rng() % 256] = static_cast<uint8_t>(rng() % 2);
        if (what == 2) input.pointer = {1, -1, -1, 0, static_cast<uint8_t>(rng() % 2)};
        if (what == 3) {
            input.pointer = {1, static_cast<int16_t>(rng() % 720),
                             static_cast<int16_t>(rng() % 720), static_cast<uint8_t>(rng() % 2),
                             static_cast<uint8_t>(rng() % 2)};
        }
        if (what == 4) std::memset(input.keys, static_cast<int>(rng() % 2), sizeof input.keys);
        frames.push_back(input);
    }
    return frames;
}

// A record of the frames, with a mark of the frames played after every markEvery frames.
std::string Encode(const std::vector<FrameInput>& frames, int markEvery = 0) {
    std::string bytes = RecordEncoder::EncodeHeader(TestHeader());
    RecordEncoder encoder;
    for (size_t i = 0; i < frames.size(); ++i) {
        encoder.AddFrame(frames[i], &bytes);
        if (markEvery && (i + 1) % markEvery == 0) encoder.MarkPlayed(&bytes);
    }
    encoder.MarkPlayed(&bytes);
    return bytes;
}

void ExpectSameInput(const FrameInput& a, const FrameInput& b, size_t frame) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    ASSERT_EQ(0, std::memcmp(a.keys, b.keys, sizeof a.keys));
    ASSERT_EQ(a.pointer.moved, b.pointer.moved);
    ASSERT_EQ(a.pointer.x, b.pointer.x);
    ASSERT_EQ(a.pointer.y, b.pointer.y);
    ASSERT_EQ(a.pointer.left, b.pointer.left);
    ASSERT_EQ(a.pointer.right, b.pointer.right);
}

Record Parse(const std::string& bytes) {
    Record record;
    std::string error;
    EXPECT_TRUE(ParseRecord(bytes, &record, &error)) << error;
    return record;
}

// Offsets where each entry begins, found by re-encoding with the same encoder.
std::vector<size_t> EntryStarts(const std::vector<FrameInput>& frames) {
    std::vector<size_t> starts;
    std::string bytes = RecordEncoder::EncodeHeader(TestHeader());
    RecordEncoder encoder;
    for (const FrameInput& input : frames) {
        const size_t before = bytes.size();
        encoder.AddFrame(input, &bytes);
        if (bytes.size() != before) starts.push_back(before);
    }
    const size_t before = bytes.size();
    encoder.MarkPlayed(&bytes);
    if (bytes.size() != before) starts.push_back(before);
    return starts;
}

TEST(MatchRecordTest, EveryFieldOfEveryFrameComesBack) {
    for (uint32_t seed : {1u, 2u, 3u}) {
        for (int markEvery : {0, 1, 7}) {
            const std::vector<FrameInput> frames = RandomFrames(seed, 3000);
            const std::string bytes = Encode(frames, markEvery);
            const Record record = Parse(bytes);
            EXPECT_EQ(record.header.gameVersion, "9.8.7");
            EXPECT_EQ(record.header.startTime, 1700000000u);
            EXPECT_EQ(record.header.files, TestHeader().files);
            EXPECT_TRUE(record.warning.empty());
            EXPECT_EQ(record.validBytes, bytes.size());
            ASSERT_EQ(record.frames, static_cast<int64_t>(frames.size()));
            RecordPlayer player(record);
            for (size_t f = 0; f < frames.size(); ++f) {
                ASSERT_FALSE(player.AtEnd());
                ExpectSameInput(player.Next(), frames[f], f);
            }
            EXPECT_TRUE(player.AtEnd());
        }
    }
}

TEST(MatchRecordTest, IdleFramesCostNothingAndMarksCountThem) {
    std::vector<FrameInput> frames(216000);
    frames[10].keys[13] = 1;
    const std::string bytes = Encode(frames);
    const Record record = Parse(bytes);
    EXPECT_EQ(record.frames, 216000);
    EXPECT_LT(bytes.size(), RecordEncoder::EncodeHeader(TestHeader()).size() + 40);
}

// A resumed encoder appends after the record, whether the record ends with a change of input on
// its last frame (the entry at that frame is the last) or with idle frames (a mark is), and
// whatever its first new frame holds.
TEST(MatchRecordTest, AResumedEncoderAppendsAfterTheRecordedFrames) {
    for (const bool lastFrameChanges : {true, false}) {
        SCOPED_TRACE(lastFrameChanges ? "a change on the last frame" : "idle last frames");
        std::vector<FrameInput> frames = RandomFrames(9, 2000);
        const size_t cut = 1234;
        frames[cut - 1] = frames[cut - 2];
        if (lastFrameChanges) frames[cut - 1].keys[200] = !frames[cut - 2].keys[200];
        frames[cut].keys[201] = !frames[cut - 1].keys[201];
        const std::vector<FrameInput> first(frames.begin(), frames.begin() + cut);
        std::string bytes = Encode(first);
        const Record head = Parse(bytes);
        RecordPlayer player(head);
        while (!player.AtEnd()) player.Next();
        RecordEncoder encoder;
        encoder.Resume(player.Last(), head.frames, head.lastEntryFrame);
        encoder.AddComputer(RecordedComputer{}, &bytes);  // as a continued match may
        for (size_t f = first.size(); f < frames.size(); ++f) encoder.AddFrame(frames[f], &bytes);
        encoder.MarkPlayed(&bytes);
        const Record whole = Parse(bytes);
        ASSERT_EQ(whole.frames, static_cast<int64_t>(frames.size()));
        RecordPlayer all(whole);
        for (size_t f = 0; f < frames.size(); ++f) {
            ExpectSameInput(all.Next(), frames[f], f);
            EXPECT_EQ(all.ComputerFromHere() != nullptr, f == cut) << f;
        }
    }
}

// Cutting a record anywhere in its entries loses only the entry that was cut; anywhere in
// its header refuses it.
TEST(MatchRecordTest, ACutRecordLosesOnlyItsLastEntry) {
    const std::vector<FrameInput> frames = RandomFrames(4, 400);
    const std::string bytes = Encode(frames);
    const std::vector<size_t> starts = EntryStarts(frames);
    ASSERT_GT(starts.size(), 10u);
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        Record record;
        std::string error;
        const bool ok = ParseRecord(bytes.substr(0, cut), &record, &error);
        if (cut < starts.front()) {
            EXPECT_FALSE(ok) << cut;
            EXPECT_NE(error, "") << cut;
            continue;
        }
        ASSERT_TRUE(ok) << cut << ": " << error;
        // The entries kept are exactly those that end at or before the cut.
        size_t kept = 0;
        while (kept + 1 < starts.size() && starts[kept + 1] <= cut) ++kept;
        const bool atBoundary = std::find(starts.begin(), starts.end(), cut) != starts.end();
        EXPECT_EQ(record.entryCount, kept) << cut;
        EXPECT_EQ(record.validBytes, starts[kept]) << cut;
        EXPECT_EQ(record.warning.empty(), atBoundary) << cut;
        if (!atBoundary) {
            EXPECT_NE(record.warning.find("cut short"), std::string::npos);
        }
        // What is kept plays as the first frames of the whole.
        RecordPlayer player(record);
        for (int64_t f = 0; f < record.frames; ++f) {
            ExpectSameInput(player.Next(), frames[static_cast<size_t>(f)], static_cast<size_t>(f));
        }
    }
}

TEST(MatchRecordTest, BrokenRecordsAreRefusedWithTheirCause) {
    const std::vector<FrameInput> frames = RandomFrames(5, 300);
    const std::string good = Encode(frames);
    const std::vector<size_t> starts = EntryStarts(frames);
    const size_t firstEntry = starts.front();
    const size_t middle = starts[starts.size() / 2];

    std::string otherFormat = good;
    otherFormat[RECORD_MAGIC.size()] = 4;
    std::string noFormat = good;
    noFormat[RECORD_MAGIC.size()] = 0;
    std::string damagedHeader = good;
    damagedHeader[firstEntry - 6] ^= 0x40;
    std::string damagedMiddle = good;
    damagedMiddle[middle + 2] ^= 0x01;
    std::string hugeBlock =
        good.substr(0, firstEntry) + "\xff\xff\xff\x7f" + good.substr(firstEntry);
    std::string lyingHeader = RecordEncoder::EncodeHeader(TestHeader());
    lyingHeader[RECORD_MAGIC.size() + 2] = 0x7f;  // the header block claims more than it holds

    RecordHeader escapes = TestHeader();
    escapes.gameVersion = "1.0\n\x1b[2J";  // texts of a header end up on a terminal
    const std::string escapingHeader = RecordEncoder::EncodeHeader(escapes);

    struct Case {
        const char* what;
        std::string bytes;
        const char* message;
    };
    const Case cases[] = {
        {"empty", "", "empty"},
        {"garbage", std::string("\x89PNG\r\n\x1a\n garbage"), "not a Valdren match record"},
        {"text", "Valdren match recording\n", "not a Valdren match record"},
        {"magic only", std::string(RECORD_MAGIC), "cut short in its header"},
        {"a later format", otherFormat, "format 4; this game reads formats 1 to 3"},
        {"format 0", noFormat, "format 0; this game reads formats 1 to 3"},
        {"damaged header", damagedHeader, "header is damaged"},
        {"lying header length", lyingHeader, "header"},
        {"control characters in the header", escapingHeader, "header is damaged"},
        {"damaged in the middle", damagedMiddle, "damaged at byte"},
        {"absurd entry length", hugeBlock, "damaged at byte"},
    };
    for (const Case& c : cases) {
        Record record;
        std::string error;
        EXPECT_FALSE(ParseRecord(c.bytes, &record, &error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
}

TEST(MatchRecordTest, ADamagedLastEntryIsLeftOutAndTheRestPlayed) {
    const std::vector<FrameInput> frames = RandomFrames(6, 300);
    const std::vector<size_t> starts = EntryStarts(frames);
    std::string bytes = Encode(frames);
    const size_t last = starts.back();
    for (const std::string& tail : {std::string("flip"), std::string("zeros")}) {
        std::string broken = bytes;
        if (tail == "flip") {
            broken[broken.size() - 5] ^= 0x10;  // the last entry's body
        } else {
            broken.resize(last);
            broken.append(64, '\0');  // what a power cut may leave after the last write
        }
        Record record;
        std::string error;
        ASSERT_TRUE(ParseRecord(broken, &record, &error)) << tail << ": " << error;
        EXPECT_NE(record.warning.find("at byte " + std::to_string(last)), std::string::npos)
            << record.warning;
        EXPECT_EQ(record.validBytes, last);
        EXPECT_EQ(record.entryCount, starts.size() - 1);
    }
}

// Every single-bit flip of a small record: refused, naming where the damage is, or - only
// when the flip lies in the last entry, which a crash can leave torn - read without that entry,
// with a warning. Never accepted with a frame changed or with entries dropped before the end.
TEST(MatchRecordTest, EveryBitFlipIsRefusedOrLosesOnlyTheLastEntry) {
    const std::vector<FrameInput> frames = RandomFrames(11, 120);
    const std::string bytes = Encode(frames);
    const std::vector<size_t> starts = EntryStarts(frames);
    ASSERT_GT(starts.size(), 4u);
    ASSERT_LT(bytes.size(), 2000u);
    int refused = 0, torn = 0;
    for (size_t at = 0; at < bytes.size(); ++at) {
        for (int bit = 0; bit < 8; ++bit) {
            SCOPED_TRACE("byte " + std::to_string(at) + " bit " + std::to_string(bit));
            std::string flipped = bytes;
            flipped[at] = static_cast<char>(flipped[at] ^ (1 << bit));
            Record record;
            std::string error;
            if (!ParseRecord(flipped, &record, &error)) {
                ++refused;
                // Past the header, the message names the entry where the damage begins.
                if (at >= starts.front()) {
                    size_t entry = 0;
                    while (entry + 1 < starts.size() && starts[entry + 1] <= at) ++entry;
                    EXPECT_EQ(error,
                              "the record is damaged at byte " + std::to_string(starts[entry]));
                }
                continue;
            }
            // The format number stands outside every checksum: a flip to an older format this
            // game reads is read as that format, which holds the same frames when the record
            // has none of the newer parts.
            const uint16_t format = static_cast<uint8_t>(flipped[RECORD_MAGIC.size()]) |
                                    static_cast<uint8_t>(flipped[RECORD_MAGIC.size() + 1]) << 8;
            if (at < RECORD_MAGIC.size() + 2 && format >= RECORD_OLDEST_FORMAT &&
                format < RECORD_FORMAT_VERSION) {
                EXPECT_EQ(record.frames, static_cast<int64_t>(frames.size()));
                EXPECT_EQ(record.warning, "");
                continue;
            }
            ++torn;
            ASSERT_GE(at, starts.back()) << "accepted damage before the last entry";
            EXPECT_NE(record.warning, "");
            EXPECT_EQ(record.entryCount, starts.size() - 1);
            EXPECT_EQ(record.validBytes, starts.back());
            RecordPlayer player(record);
            for (int64_t f = 0; f < record.frames; ++f) {
                ExpectSameInput(player.Next(), frames[static_cast<size_t>(f)],
                                static_cast<size_t>(f));
            }
        }
    }
    EXPECT_GT(refused, 0);
    EXPECT_GT(torn, 0);
}

TEST(MatchRecordTest, TheGameRefusesARecordOfOtherDataFilesOrAnotherVersion) {
    const RecordHeader header = TestHeader();
    std::string error;
    EXPECT_TRUE(CheckRecordFitsGame(header, "9.8.7", header.files, &error)) << error;

    std::vector<DataFileStamp> edited = header.files;
    edited[1].hash = 0x9999;
    EXPECT_FALSE(CheckRecordFitsGame(header, "9.8.7", edited, &error));
    EXPECT_EQ(
        error.rfind("chars/boomenemy.txt differs from the one the match was recorded with", 0), 0u)
        << error;

    EXPECT_FALSE(CheckRecordFitsGame(header, "9.8.8", header.files, &error));
    EXPECT_NE(error.find("records are for the version that made them"), std::string::npos);

    std::vector<DataFileStamp> more = header.files;
    more.push_back({"maps\\newmap.txt", 1, 2});
    EXPECT_FALSE(CheckRecordFitsGame(header, "9.8.7", more, &error));
    EXPECT_NE(error.find("maps/newmap.txt"), std::string::npos) << error;
    EXPECT_FALSE(CheckRecordFitsGame(header, "9.8.7", {header.files[0]}, &error));
}

// The computer's part comes back at the frame it was given for, from the frames in between and
// after the last frame alike; records of format 1, which have no place for it, refuse it.
TEST(MatchRecordTest, TheComputersPartComesBackWhereItWasGiven) {
    RecordedComputer start, later, atEnd;
    start.plays[ENEMY] = true;
    start.seed = 7;
    later.plays[FRIENDLY] = later.plays[ENEMY] = true;
    later.level[FRIENDLY] = ComputerLevel::Hard;
    later.level[ENEMY] = ComputerLevel::Random;
    later.seed = UINT64_MAX;
    atEnd.level[FRIENDLY] = atEnd.level[ENEMY] = ComputerLevel::Easy;
    const std::vector<FrameInput> frames = RandomFrames(12, 400);
    std::string bytes = RecordEncoder::EncodeHeader(TestHeader());
    RecordEncoder encoder;
    encoder.AddComputer(start, &bytes);
    for (size_t f = 0; f < frames.size(); ++f) {
        if (f == 150) encoder.AddComputer(later, &bytes);
        encoder.AddFrame(frames[f], &bytes);
    }
    encoder.MarkPlayed(&bytes);
    encoder.AddComputer(atEnd, &bytes);

    const Record record = Parse(bytes);
    EXPECT_EQ(record.frames, 400);
    RecordPlayer player(record);
    for (size_t f = 0; f < frames.size(); ++f) {
        ExpectSameInput(player.Next(), frames[f], f);
        const RecordedComputer* part = player.ComputerFromHere();
        if (f == 0 || f == 150) {
            ASSERT_NE(part, nullptr) << f;
            EXPECT_EQ(*part, f == 0 ? start : later) << f;
        } else {
            EXPECT_EQ(part, nullptr) << f;
        }
    }
    ASSERT_TRUE(player.AtEnd());
    player.ReadRest();
    ASSERT_NE(player.ComputerFromHere(), nullptr);
    EXPECT_EQ(*player.ComputerFromHere(), atEnd);

    // Format 1: the same bytes are damage (the part at the end: a torn last entry).
    std::string old = bytes;
    old[RECORD_MAGIC.size()] = 1;
    Record oldRecord;
    std::string error;
    EXPECT_FALSE(ParseRecord(old, &oldRecord, &error));
    EXPECT_EQ(error.rfind("the record is damaged at byte ", 0), 0u) << error;

    // Values out of range, a part cut short or followed by anything are damage, as anywhere
    // in an entry.
    const std::string header = RecordEncoder::EncodeHeader(TestHeader());
    const std::string seed(8, '\x01');
    const std::string parts[] = {
        std::string("\x00\x10\x04\x03\x03", 5) + seed,                   // a third side
        std::string("\x00\x10\x01\x07\x03", 5) + seed,                   // past the last level
        std::string("\x00\x10\x01\x03\xff", 5) + seed,                   // and another
        std::string("\x00\x10\x01\x03\x03", 5) + "\x01",                 // cut short
        std::string("\x00\x10\x01\x03\x03", 5) + seed + "\x01\x05\x00",  // keys after it
    };
    for (const std::string& part : parts) {
        Record refused;
        EXPECT_FALSE(ParseRecord(
            header + matches::RecordBlock(part) + matches::RecordBlock(std::string("\x01", 1)),
            &refused, &error));
        EXPECT_EQ(error, "the record is damaged at byte " + std::to_string(header.size()));
    }
    Record good;
    EXPECT_TRUE(
        ParseRecord(header + matches::RecordBlock(std::string("\x00\x10\x03\x00\x04", 5) + seed),
                    &good, &error))
        << error;
    // The baselines after Hard (passive, corner) are levels a side may be handed to as well.
    EXPECT_TRUE(
        ParseRecord(header + matches::RecordBlock(std::string("\x00\x10\x03\x05\x06", 5) + seed),
                    &good, &error))
        << error;
}

// A scenario held in memory: two against one on a field of grass.
Scenario HeldScenario() {
    ScenarioTexts texts;
    for (int i = 0; i < MAP_CELLS; ++i) texts.map += "0 ";
    texts.rosters[FRIENDLY] =
        "2 5 Rowan knight_blue Paladin 120 6 38 18 6 4 1 4\n"
        "1 5 Pip archer_blue Scout 80 0 34 8 8 4 3 0\n";
    texts.rosters[ENEMY] = "12 5 Vorn knight_red Warlord 120 6 38 18 6 4 1 4\n";
    texts.ini = "title=Two against one\ndescription=On open grass\n";
    Scenario s;
    std::vector<ScenarioProblem> problems;
    ReadScenarioTexts("duel", "", texts, &s, &problems);
    EXPECT_TRUE(problems.empty());
    return s;
}

TEST(MatchRecordTest, TheScenariosAMatchWalksTravelInItsRecord) {
    const Scenario duel = HeldScenario();
    Scenario second = duel;
    second.name = "second";
    second.terrain[Cell(7, 7)] = WATER;
    const std::vector<FrameInput> frames = RandomFrames(3, 200);
    std::string bytes = RecordEncoder::EncodeHeader(TestHeader());
    RecordEncoder encoder;
    encoder.AddScenario(true, duel, -1, &bytes);
    for (size_t f = 0; f < frames.size(); ++f) {
        if (f == 120) encoder.AddScenario(false, second, -1, &bytes);
        encoder.AddFrame(frames[f], &bytes);
    }
    encoder.MarkPlayed(&bytes);
    const Record record = Parse(bytes);
    EXPECT_EQ(record.frames, 200);
    RecordPlayer player(record);
    for (size_t f = 0; f < frames.size(); ++f) ExpectSameInput(player.Next(), frames[f], f);
    const RecordedScenarios held = ScenariosOfRecord(record);
    ASSERT_EQ(held.added.size(), 2u);
    EXPECT_EQ(held.start, 2);
    const Scenario& back = held.added[0];
    EXPECT_EQ(back.title, "Two against one");
    EXPECT_EQ(back.description, "On open grass");
    EXPECT_EQ(back.cursorColumn, 2);
    EXPECT_EQ(back.sideSize[FRIENDLY], 2);
    EXPECT_EQ(back.sideSize[ENEMY], 1);
    for (Side side : {FRIENDLY, ENEMY}) {
        for (int i = 0; i < ROSTER_SIZE; ++i) {
            EXPECT_EQ(back.characters[side][i].unit, duel.characters[side][i].unit) << side << i;
            EXPECT_STREQ(back.characters[side][i].picture, duel.characters[side][i].picture);
        }
    }
    EXPECT_EQ(held.added[1].terrain[Cell(7, 7)], WATER);
    // A match that starts on the second built-in scenario says so; one on the first says nothing.
    std::string builtIn = RecordEncoder::EncodeHeader(TestHeader());
    RecordEncoder other;
    other.AddScenario(true, duel, 1, &builtIn);
    EXPECT_EQ(ScenariosOfRecord(Parse(builtIn)).start, 1);
    EXPECT_TRUE(ScenariosOfRecord(Parse(RecordEncoder::EncodeHeader(TestHeader()))).added.empty());

    // A scenario no folder could hold is damage, as a bad value anywhere in an entry: here a
    // character stands in the river, or a side has nine.
    const std::string header = RecordEncoder::EncodeHeader(TestHeader());
    Scenario wet = duel;
    wet.terrain[Cell(2, 5)] = WATER;
    std::string wetPart("\x00\x11\x00\x01", 4), ninePart = wetPart;
    PutScenario(wet, &wetPart);
    PutScenario(duel, &ninePart);
    ninePart[4 + 1 + 4 + 1 + 15 + 1 + 13 + 2 + 225] = 9;  // Friendly's count
    std::string error;
    for (const std::string& part : {wetPart, ninePart, std::string("\x00\x11\x00\x00\x02", 5)}) {
        Record refused;
        EXPECT_FALSE(ParseRecord(
            header + matches::RecordBlock(part) + matches::RecordBlock(std::string("\x01", 1)),
            &refused, &error));
        EXPECT_EQ(error, "the record is damaged at byte " + std::to_string(header.size()));
    }
}

TEST(MatchRecordTest, AHugeFileOrAnythingButAFileIsNotRead) {
    const int fd = open("huge.vrec", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, off_t{1} << 30), 0);  // 1 GB, sparse
    close(fd);
    std::string bytes, error;
    EXPECT_FALSE(ReadRecordFile("huge.vrec", &bytes, &error));
    EXPECT_NE(error.find("too large for a match record"), std::string::npos) << error;
    EXPECT_TRUE(bytes.empty());

    EXPECT_FALSE(ReadRecordFile(".", &bytes, &error));
    EXPECT_EQ(error, "not a regular file");
    ASSERT_EQ(mkfifo("pipe.vrec", 0600), 0);
    EXPECT_FALSE(ReadRecordFile("pipe.vrec", &bytes, &error));  // without waiting for a writer
    EXPECT_EQ(error, "not a regular file");
    EXPECT_FALSE(ReadRecordFile("missing.vrec", &bytes, &error));
    EXPECT_EQ(error, "No such file or directory");
}

}  // namespace

namespace {

// The folder of records keeps the newest RECORDS_KEPT by the time they were written, and the
// latest is the one --continue takes, whatever their names say.
TEST(MatchFilesTest, TheNewestFiftyAreKeptAndTheLatestIsFound) {
    const std::string folder = "records";
    mkdir(folder.c_str(), 0700);
    const int made = RECORDS_KEPT + 3;
    for (int i = 0; i < made; ++i) {
        // Names in the opposite order of their times, so that only the times can sort them.
        const std::string path = folder + "/match-" + std::to_string(made - i) + RECORD_EXTENSION;
        std::ofstream(path) << i;
        const timespec times[2] = {{1700000000 + i, 0}, {1700000000 + i, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }
    std::ofstream(folder + "/notes.txt") << "not a record";
    EXPECT_EQ(LatestRecord(folder), folder + "/match-1.vrec");
    PruneRecords(folder, RECORDS_KEPT);
    const std::vector<std::string> kept = ListRecords(folder);
    ASSERT_EQ(kept.size(), static_cast<size_t>(RECORDS_KEPT));
    EXPECT_EQ(kept.front(), folder + "/match-" + std::to_string(made - 3) + RECORD_EXTENSION);
    EXPECT_EQ(kept.back(), folder + "/match-1.vrec");
    std::ifstream notes(folder + "/notes.txt");
    EXPECT_TRUE(notes.good());
    EXPECT_EQ(LatestRecord("no-such-folder"), "");
}

}  // namespace
