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
#include <string>
#include <vector>

#include "game_fixture.h"
#include "match_files.h"
#include "match_record.h"
#include "match_harness.h"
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

    ProgramRun Run(const std::vector<std::string>& args) {
        std::vector<std::string> all = {"--data", folder_};
        all.insert(all.end(), args.begin(), args.end());
        return RunProgramIn(TestDirectory(), std::string(VALDREN_GAME_DIR) + "/valdren", all,
                            {"HOME=" + TestDirectory() + "/home", "XDG_STATE_HOME=",
                             "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"});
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
        {write("format.vrec", otherFormat), "the record is of format 7; this game reads format 1"},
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
    EXPECT_EQ(run.err.rfind("valdren: continuing the match recorded in " + newest + " (last played 20", 0), 0u)
        << run.err;
    EXPECT_NE(run.err.find("valdren: " + newest + ": not a Valdren match record\n"), std::string::npos)
        << run.err;
    EXPECT_FALSE(Logged());
}

}  // namespace
