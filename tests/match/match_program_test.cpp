// The real program with records: --replay FILE --headless prints the final state of a recorded
// match, and a record it cannot play ends it with one line naming the file and the cause,
// before anything is written. The program runs in a game folder of the test's own (maps and
// rosters copied, so that one can be edited; pictures linked).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "match_files.h"
#include "match_harness.h"
#include "match_record.h"
#include "support/run_program.h"
#include "support/test_dir.h"
#include "version.h"

using namespace win;
namespace fs = std::filesystem;

namespace {

class MatchProgramTest : public GameTest {
  protected:
    void SetUp() override {
        folder_ = TestDirectory() + "/folder";
        fs::create_directories(folder_);
        for (const char* data : {"chars", "maps"}) {
            fs::copy(fs::path(VALDREN_GAME_DIR) / data, fs::path(folder_) / data,
                     fs::copy_options::recursive);
        }
        fs::create_directory_symlink(fs::path(VALDREN_GAME_DIR) / "images",
                                     fs::path(folder_) / "images");
        GameTest::SetUp();
    }

    ProgramRun Run(const std::vector<std::string>& args) { return RunUntil(args, {}); }

    // Runs the program in cwd (the test's folder unless named) until done holds, then closes it
    // as a desktop would.
    ProgramRun RunUntil(const std::vector<std::string>& args,
                        const std::function<bool(const ProgramRun&)>& done,
                        const std::string& cwd = TestDirectory()) {
        std::vector<std::string> all = {"--data", folder_};
        all.insert(all.end(), args.begin(), args.end());
        return RunProgramUntil(cwd, std::string(VALDREN_GAME_DIR) + "/valdren", all,
                               {"HOME=" + TestDirectory() + "/home", "XDG_STATE_HOME=",
                                "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"},
                               done, 120);
    }

    static bool Resumed(const ProgramRun& run) {
        return run.err.find("valdren: resumed the match of ") != std::string::npos;
    }

    // The newest record the program keeps, parsed (empty while there is none).
    static Record NewestRecord() {
        Record record;
        std::string bytes, error;
        const std::string path =
            LatestRecord(TestDirectory() + "/home/.local/state/valdren/matches");
        if (!path.empty() && ReadRecordFile(path, &bytes, &error)) {
            ParseRecord(bytes, &record, &error);
        }
        return record;
    }

    // Plays a short match here, recorded as the program records: Aldric walks and rests, the
    // turn is handed over. Returns the record's path.
    std::string RecordShortMatch() {
        const std::string records = TestDirectory() + "/records";
        fs::create_directories(records);
        host.RunFrames(1);
        for (int vk : {VK_RETURN, VK_RETURN, VK_DOWN, VK_RETURN}) host.Press(vk, 2, 2);
        host.RunFrames(100);
        for (int vk : {VK_DOWN, VK_RETURN, VK_ESCAPE, VK_RETURN, VK_RETURN}) {
            host.Press(vk, 2, 2);
        }
        matches::StartRecording(records, VALDREN_VERSION);
        RunProgram();
        matches::FinishRecording();
        return LatestRecord(records);
    }

    bool Logged() const { return fs::exists(fs::path(folder_) / "debug.txt"); }

    std::string folder_;
};

TEST_F(MatchProgramTest, HeadlessReplayPrintsTheStateTheMatchEndedIn) {
    const std::string path = RecordShortMatch();
    ASSERT_NE(path, "");
    const std::string expected = MatchSummary(matches::Progress()) + "\n";
    EXPECT_EQ(expected.rfind("state 21, turn 2, frame ", 0), 0u) << expected;
    const ProgramRun run = Run({"--replay", path, "--headless"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.err, "");
}

TEST_F(MatchProgramTest, UnplayableRecordsEndTheProgramBeforeItWritesAnything) {
    const std::string good = ReadText(RecordShortMatch());
    ASSERT_FALSE(good.empty());
    auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(TestDirectory() + "/" + name, std::ios::binary) << bytes;
        return TestDirectory() + "/" + name;
    };
    Record parsed;
    std::string error;
    ASSERT_TRUE(ParseRecord(good, &parsed, &error)) << error;
    const size_t headerSize = RecordEncoder::EncodeHeader(parsed.header).size();
    parsed.header.gameVersion = "0.9";
    const std::string otherVersion =
        RecordEncoder::EncodeHeader(parsed.header) + good.substr(headerSize);
    std::string otherFormat = good;
    otherFormat[RECORD_MAGIC.size()] = 7;
    const int huge = open((TestDirectory() + "/huge.vrec").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_EQ(ftruncate(huge, off_t{1} << 30), 0);
    close(huge);

    const struct {
        std::string path;
        std::string message;
    } cases[] = {
        {write("empty.vrec", ""), "the file is empty, not a match record"},
        {write("garbage.vrec", "GIF89a\x01\x02\x03 and so on"), "not a Valdren match record"},
        {write("cut.vrec", good.substr(0, RECORD_MAGIC.size() + 5)),
         "the record is cut short in its header"},
        {write("format.vrec", otherFormat),
         "the record is of format 7; this game reads formats 1 to 3"},
        {write("version.vrec", otherVersion),
         "the match was recorded by Valdren 0.9; this is Valdren " VALDREN_VERSION},
        // A record of the previous release is refused by its version, not taken for damage.
        {std::string(VALDREN_SOURCE_DIR) + "/tests/data/records/walk-1.1.0.vrec",
         "the match was recorded by Valdren 1.1.0; this is Valdren " VALDREN_VERSION},
        {TestDirectory() + "/huge.vrec", "too large for a match record (1073741824 bytes"},
        {TestDirectory(), "not a regular file"},
        {TestDirectory() + "/none.vrec", "No such file or directory"},
    };
    for (const auto& c : cases) {
        const ProgramRun run = Run({"--replay", c.path, "--headless"});
        EXPECT_EQ(run.status, 1) << c.path;
        EXPECT_EQ(run.err.rfind("valdren: " + c.path + ": " + c.message, 0), 0u) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(Logged()) << c.path;
    }

    // An edited roster: the record names the file that differs.
    std::ofstream(folder_ + "/chars/boomenemy.txt", std::ios::app) << "\n";
    const std::string path = write("edited.vrec", good);
    const ProgramRun run = Run({"--replay", path, "--headless"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.rfind("valdren: " + path +
                                ": chars/boomenemy.txt differs from the one the match was "
                                "recorded with",
                            0),
              0u)
        << run.err;
    EXPECT_FALSE(Logged());

    const ProgramRun none = Run({"--continue"});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.err, "valdren: no match to continue: no record in " + TestDirectory() +
                            "/home/.local/state/valdren/matches\n");
}

TEST_F(MatchProgramTest, ADamagedLastEntryIsReportedAndTheRestReplayed) {
    const std::string path = RecordShortMatch();
    std::string bytes = ReadText(path);
    bytes[bytes.size() - 5] ^= 0x20;  // in the body of the last entry, a mark
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    const ProgramRun run = Run({"--replay", path, "--headless"});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.err.find("is damaged and was left out"), std::string::npos) << run.err;
    EXPECT_EQ(run.out.rfind("state 21, turn 2, frame ", 0), 0u) << run.out;
}

// A match being played (its record locked by the game writing it) is not continued by a second
// game at the same time.
TEST_F(MatchProgramTest, AMatchBeingPlayedIsNotContinuedTwice) {
    const std::string matches = TestDirectory() + "/home/.local/state/valdren/matches";
    fs::create_directories(matches);
    const std::string path = matches + "/match-1.vrec";
    fs::copy_file(RecordShortMatch(), path);
    const int fd = open(path.c_str(), O_WRONLY);
    ASSERT_TRUE(LockRecord(fd));
    const ProgramRun run = Run({"--continue"});
    close(fd);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "valdren: " + path + ": the match is being played in another window\n");
    EXPECT_FALSE(Logged());
}

// --continue=FILE continues the record named, wherever it is, with the same checks; --continue
// alone names the record it picked, and when that match was last played.
TEST_F(MatchProgramTest, ContinueNamesTheRecordItContinuesOrTakesTheOneGiven) {
    const std::string chosen = TestDirectory() + "/elsewhere.vrec";
    fs::copy_file(RecordShortMatch(), chosen);
    const int fd = open(chosen.c_str(), O_WRONLY);
    ASSERT_TRUE(LockRecord(fd));
    ProgramRun run = Run({"--continue=" + chosen});
    close(fd);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "valdren: " + chosen + ": the match is being played in another window\n");

    const std::string garbage = TestDirectory() + "/garbage.vrec";
    std::ofstream(garbage) << "not a record";
    run = Run({"--continue=" + garbage});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "valdren: " + garbage + ": not a Valdren match record\n");

    const std::string matches = TestDirectory() + "/home/.local/state/valdren/matches";
    fs::create_directories(matches);
    const std::string newest = matches + "/match-2.vrec";
    std::ofstream(newest) << "damaged";
    run = Run({"--continue"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.rfind(
                  "valdren: continuing the match recorded in " + newest + " (last played 20", 0),
              0u)
        << run.err;
    EXPECT_NE(run.err.find("valdren: " + newest + ": not a Valdren match record\n"),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(Logged());
}

// --continue=FILE with a relative FILE takes the file where it was typed, as --replay does, not
// one of the same name in the game folder (which is left as it was).
TEST_F(MatchProgramTest, ContinueTakesARelativeFileWhereItWasTyped) {
    const std::string typed = TestDirectory() + "/typed";
    fs::create_directories(typed);
    fs::copy_file(RecordShortMatch(), typed + "/mine.vrec");
    std::ofstream(folder_ + "/mine.vrec") << "a file of the same name in the game folder";
    const ProgramRun run = RunUntil({"--continue=mine.vrec"}, Resumed, typed);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("valdren: resumed the match of " + typed + "/mine.vrec at frame "),
              std::string::npos)
        << run.err;
    EXPECT_EQ(ReadText(folder_ + "/mine.vrec"), "a file of the same name in the game folder");
}

// Every kind of entry, repeated in its smallest form to fill a record: what reading and playing
// it costs in memory grows with the record's size only (11 million empty marks in a record
// under the size limit once took 4.6 GB).
TEST_F(MatchProgramTest, WhatARecordCostsIsBoundedByItsSize) {
    const std::string path = RecordShortMatch();
    Record parsed;
    std::string error;
    ASSERT_TRUE(ParseRecord(ReadText(path), &parsed, &error)) << error;
    const std::string header = RecordEncoder::EncodeHeader(parsed.header);
    const ProgramRun small = Run({"--replay", path, "--headless"});
    ASSERT_EQ(small.status, 0) << small.err;

    constexpr size_t kSize = size_t{8} << 20;
#if defined(__SANITIZE_ADDRESS__)
    constexpr size_t kSanitizerCost = 4;
#else
    constexpr size_t kSanitizerCost = 1;
#endif
    const auto delta = [](size_t i) { return std::string(1, i ? '\x01' : '\x00'); };
    const struct {
        const char* what;
        std::function<std::string(size_t)> body;  // of the i-th entry
    } kinds[] = {
        {"empty marks, all at frame 0", [](size_t) { return std::string(1, '\x00'); }},
        {"a key pressed and released",
         [&](size_t i) { return delta(i) + std::string("\x01\x01\x07", 3) + char(i % 2 == 0); }},
        {"the pointer moved",
         [&](size_t i) {
             const char x = static_cast<char>(i % 200);
             return delta(i) + std::string("\x03\x01", 2) + x +
                    std::string("\x00\x10\x00\x00\x00", 5);
         }},
        {"a character typed",
         [&](size_t i) { return delta(i) + std::string("\x02\x01", 2) + "a"; }},
        {"the computer's part, all at frame 0",
         [](size_t) { return std::string("\x00\x10\x03\x02\x04", 5) + std::string(8, '\x09'); }},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.what);
        std::string bytes = header;
        bytes.reserve(kSize);
        for (size_t i = 0;; ++i) {
            const std::string block = matches::RecordBlock(kind.body(i));
            if (bytes.size() + block.size() > kSize) break;
            bytes += block;
        }
        const std::string file = TestDirectory() + "/worst.vrec";
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
        const ProgramRun run = Run({"--replay", file, "--headless"});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        // The file is read whole and its entries kept as bytes: twice its size, and room. The
        // sanitizer build pads every block it hands out, so many small entries cost it more.
        EXPECT_LT(run.peakKb, small.peakKb + static_cast<long>(kSanitizerCost * 4 * kSize / 1024))
            << run.peakKb << " KiB against " << small.peakKb << " KiB for a short record";
    }
}

// A match against the computer is continued against it, as the record says (its sides, level
// and seed); an option given with --continue overrides that, says so, and the record keeps it.
TEST_F(MatchProgramTest, AMatchAgainstTheComputerIsContinuedAgainstIt) {
    // Key presses after a frame: the computer's, when nobody else plays.
    const auto pressesAfter = [](const Record& record, int64_t from) {
        RecordPlayer player(record);
        FrameInput last;
        int presses = 0;
        while (!player.AtEnd()) {
            const bool counted = player.Frame() >= from;
            const FrameInput& input = player.Next();
            for (int k = 0; k < 256; ++k) presses += counted && input.keys[k] && !last.keys[k];
            last = input;
        }
        return presses;
    };
    // Where the record gives the computer's part, and what it is.
    const auto parts = [](const Record& record) {
        std::vector<std::pair<int64_t, RecordedComputer>> found;
        RecordPlayer player(record);
        while (!player.AtEnd()) {
            player.Next();
            if (const RecordedComputer* c = player.ComputerFromHere()) {
                found.push_back({player.Frame() - 1, *c});
            }
        }
        player.ReadRest();
        if (const RecordedComputer* c = player.ComputerFromHere()) {
            found.push_back({record.frames, *c});
        }
        return found;
    };
    RecordedComputer both;
    both.plays[FRIENDLY] = both.plays[ENEMY] = true;
    both.level[FRIENDLY] = both.level[ENEMY] = ComputerLevel::Easy;
    both.seed = 5;

    ProgramRun run =
        RunUntil({"--computer=both", "--level=easy", "--seed=5"},
                 [&](const ProgramRun&) { return pressesAfter(NewestRecord(), 0) >= 5; });
    EXPECT_EQ(run.status, 0) << run.err;
    const Record first = NewestRecord();
    ASSERT_EQ(parts(first).size(), 1u);
    EXPECT_EQ(parts(first)[0].first, 0);
    EXPECT_EQ(parts(first)[0].second, both);

    // Without options: the same two sides go on playing.
    run = RunUntil({"--continue"}, [&](const ProgramRun& r) {
        return Resumed(r) && pressesAfter(NewestRecord(), first.frames) >= 5;
    });
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("; the computer plays Friendly and Enemy at easy, seed 5\n"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("as the command line asks"), std::string::npos) << run.err;
    EXPECT_GE(pressesAfter(NewestRecord(), first.frames), 5);

    // With options: they win, the program says so, and the record keeps them from here.
    const Record second = NewestRecord();
    run = RunUntil({"--continue", "--computer=friendly", "--level=hard"}, [&](const ProgramRun& r) {
        return Resumed(r) && parts(NewestRecord()).size() == 2;
    });
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("valdren: the record's computer played Friendly and Enemy at easy, "
                           "seed 5; as the command line asks, it plays Friendly at hard, seed 5\n"),
              std::string::npos)
        << run.err;
    RecordedComputer friendly = both;
    friendly.plays[ENEMY] = false;
    friendly.level[FRIENDLY] = friendly.level[ENEMY] = ComputerLevel::Hard;
    const auto given = parts(NewestRecord());
    ASSERT_EQ(given.size(), 2u);
    EXPECT_EQ(given[1].first, second.frames);
    EXPECT_EQ(given[1].second, friendly);

    run = RunUntil({"--continue"}, Resumed);
    EXPECT_NE(run.err.find("; the computer plays Friendly at hard, seed 5\n"), std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("as the command line asks"), std::string::npos) << run.err;
}

// A record of 1.2.0 has no computer's part: it continues as it did there, with the options
// given, and stays a record of its format.
TEST_F(MatchProgramTest, ARecordWithoutTheComputersPartContinuesAsItDid) {
    const std::string path = TestDirectory() + "/won.vrec";
    fs::copy_file(std::string(VALDREN_SOURCE_DIR) + "/tests/data/records/won-1.2.0.vrec", path);
    const ProgramRun run = RunUntil({"--continue=" + path, "--computer", "--level=hard"}, Resumed);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("; the computer plays Enemy at hard, seed 1\n"), std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("as the command line asks"), std::string::npos) << run.err;
    Record record;
    std::string error;
    ASSERT_TRUE(ParseRecord(ReadText(path), &record, &error)) << error;
    EXPECT_EQ(record.header.format, 1);
}

}  // namespace

namespace {

// A match on a scenario of the player's own, given by its folder: the record holds the
// scenario, so it replays and continues the same after the folder is gone.
TEST_F(MatchProgramTest, AMatchOnAScenarioFolderReplaysAndContinuesAfterTheFolderIsGone) {
    const fs::path duel = fs::path(TestDirectory()) / "mine/duel";
    fs::create_directories(duel);
    fs::copy_file(fs::path(folder_) / "maps/newmap.txt", duel / "map.txt");
    std::ofstream(duel / "friendly.txt") << "2 5 Rowan knight_blue Paladin 120 6 38 18 6 4 1 4\n"
                                            "1 5 Pip archer_blue Scout 80 0 34 8 8 4 3 0\n";
    std::ofstream(duel / "enemy.txt") << "12 5 Vorn knight_red Warlord 120 6 38 18 6 4 1 4\n";
    std::ofstream(duel / "scenario.ini") << "title=Two against one\n";
    const auto played = [](int64_t frames) {
        return [frames](const ProgramRun&) { return NewestRecord().frames > frames; };
    };
    ProgramRun run =
        RunUntil({"--scenario=" + duel.string(), "--computer=both", "--level=easy"}, played(300));
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string path = LatestRecord(TestDirectory() + "/home/.local/state/valdren/matches");
    const Record first = NewestRecord();
    EXPECT_EQ(first.header.format, RECORD_FORMAT_VERSION);
    const RecordedScenarios held = ScenariosOfRecord(first);
    ASSERT_EQ(held.added.size(), 1u);
    EXPECT_EQ(held.start, 2);
    EXPECT_EQ(held.added[0].name, "duel");
    EXPECT_EQ(held.added[0].title, "Two against one");
    EXPECT_EQ(held.added[0].sideSize[FRIENDLY], 2);
    EXPECT_STREQ(held.added[0].characters[ENEMY][0].name, "Vorn");

    const ProgramRun before = Run({"--replay", path, "--headless"});
    ASSERT_EQ(before.status, 0) << before.err;
    // Two against one: the slots after them are empty from the start.
    EXPECT_NE(before.out.find("| F2 (-1,-1) hp 0 mp 0 |"), std::string::npos) << before.out;
    fs::remove_all(duel);
    const ProgramRun after = Run({"--replay", path, "--headless"});
    EXPECT_EQ(after.status, 0) << after.err;
    EXPECT_EQ(after.out, before.out);

    run = RunUntil({"--continue"}, [&](const ProgramRun& r) {
        return Resumed(r) && NewestRecord().frames > first.frames + 120;
    });
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ScenariosOfRecord(NewestRecord()).added.size(), 1u) << "recorded once";
    EXPECT_EQ(Run({"--replay", path, "--headless"}).status, 0);
}

}  // namespace
