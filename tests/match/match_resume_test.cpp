// A match left and resumed plays on exactly as if it had never stopped. One scripted match of
// the game folder's own first scenario is played straight through in one process; in another
// it is left at a point (mid-walk, in a menu, on a panel, on the banner, on the help screen,
// mid-exchange) with its record written as the game writes it; this process then resumes that
// record the way --continue does and plays the rest of the script. Every global, character and
// interface object must end equal. A process killed right after an End Turn resumes to it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "game_state.h"
#include "game_state_hash.h"
#include "match_files.h"
#include "match_harness.h"
#include "support/test_dir.h"
#include "turn_banner.h"
#include "turn_states.h"

using namespace win;

namespace {

constexpr const char* kVersion = "resume-test";

// A step of the script: a key pressed (down two frames, up two frames), frames run, or a point
// where the match may be left, with the state the game must be in there.
struct Step {
    enum Kind { PRESS, FRAMES, LEAVE } kind;
    int value;
    const char* name = "";
};

Step Press(int vk) { return {Step::PRESS, vk}; }
Step Frames(int n) { return {Step::FRAMES, n}; }
Step Leave(const char* name, int state) { return {Step::LEAVE, state, name}; }

// Aldric walks up the road onto the bridge and rests; the Friendly turn ends; the Enemy side
// looks at the help screen, then Skarn crosses the bridge and attacks Aldric.
const std::vector<Step>& Script() {
    static const std::vector<Step> script = {
        Frames(1),
        Press(VK_RETURN),  // leave the help screen
        Press(VK_RETURN),  // Aldric at (5, 6)
        Press(VK_UP), Press(VK_UP), Press(VK_RIGHT), Press(VK_RIGHT),
        Press(VK_RETURN),  // walk to (7, 4)
        Frames(20),
        Leave("MidWalk", STATE_WALKING),
        Frames(150),
        Leave("AfterMoveMenu", STATE_AFTER_MOVE_MENU),
        Press(VK_RETURN),  // Status
        Leave("OwnPanel", STATE_OWN_PANEL),
        Press(VK_ESCAPE),
        Press(VK_DOWN),
        Press(VK_RETURN),  // Rest
        Press(VK_ESCAPE),
        Leave("EscapeMenu", STATE_ESCAPE_MENU),
        Press(VK_RETURN),  // End Turn
        Leave("TurnBanner", STATE_END_OF_TURN),
        Press(VK_RETURN),
        Press(VK_ESCAPE), Press(VK_DOWN), Press(VK_DOWN),
        Press(VK_RETURN),  // Help
        Leave("HelpFromEnemyTurn", STATE_HELP),
        Press(VK_RETURN),
        Press(VK_RIGHT), Press(VK_RIGHT), Press(VK_RIGHT), Press(VK_RIGHT), Press(VK_DOWN),
        Press(VK_RETURN),  // Skarn at (11, 5)
        Press(VK_LEFT), Press(VK_LEFT), Press(VK_LEFT), Press(VK_UP),
        Leave("ChooseDestination", ENEMY_STATES + STATE_CHOOSE_DESTINATION),
        Press(VK_RETURN),  // walk to (8, 4)
        Frames(150),
        Press(VK_RETURN),  // Attack
        Press(VK_LEFT),
        Press(VK_RETURN),  // Aldric
        Frames(12),
        Leave("MidExchange", ENEMY_STATES + STATE_ATTACK_PLAYING),
        Frames(400),
        Press(VK_RETURN),  // Aldric's panel, if he stands
        Frames(10),
    };
    return script;
}

size_t LeaveIndex(const std::string& name) {
    for (size_t i = 0; i < Script().size(); ++i) {
        if (Script()[i].kind == Step::LEAVE && name == Script()[i].name) return i;
    }
    return Script().size();
}

class MatchResumeTest : public GameTest, public ::testing::WithParamInterface<const char*> {
  protected:
    // Schedules steps [begin, end); at a leave point checks the state (into *problems).
    void Schedule(size_t begin, size_t end, std::vector<std::string>* problems) {
        for (size_t i = begin; i < end; ++i) {
            const Step& step = Script()[i];
            if (step.kind == Step::PRESS) host.Press(step.value, 2, 2);
            if (step.kind == Step::FRAMES) host.RunFrames(step.value);
            if (step.kind == Step::LEAVE) {
                host.Call([step, problems] {
                    if (GameState != step.value) {
                        problems->push_back(std::string(step.name) + ": state " +
                                            std::to_string(GameState) + ", not " +
                                            std::to_string(step.value));
                    }
                });
            }
        }
    }

    // Runs body in a child process (a fresh copy of this one, before any play); body's text is
    // handed back through a file. Fails the test when the child does not end normally.
    std::string InChild(const std::string& name, const std::function<std::string()>& body) {
        const std::string file = TestDirectory() + "/" + name + ".out";
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            const std::string text = body();
            std::ofstream(file) << text;
            std::fflush(nullptr);
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << name << " status " << status;
        return ReadText(file);
    }

    static std::string Problems(const std::vector<std::string>& problems) {
        std::string text;
        for (const std::string& p : problems) text += p + "\n";
        return text;
    }
};

TEST_P(MatchResumeTest, ResumedMatchEndsAsStraightPlay) {
    const std::string leave = GetParam();
    const size_t split = LeaveIndex(leave);
    ASSERT_LT(split, Script().size());
    const std::string folder = TestDirectory() + "/matches";
    std::filesystem::create_directory(folder);

    // Straight through, unrecorded.
    const std::string straight = InChild("straight", [&] {
        std::vector<std::string> problems;
        Schedule(0, Script().size(), &problems);
        RunProgram();
        return Problems(problems) + "frames " + std::to_string(host.frameCount) + "\n" +
               SnapshotText(TakeGameStateSnapshot());
    });
    // Left at the point, recorded as the program records.
    const std::string left = InChild("left", [&] {
        std::vector<std::string> problems;
        Schedule(0, split + 1, &problems);
        matches::StartRecording(folder, kVersion);
        RunProgram();
        matches::FinishRecording();
        return Problems(problems) + "frames " + std::to_string(host.frameCount) + "\n";
    });
    ASSERT_EQ(left.find("frames"), 0u) << left;

    const std::string path = LatestRecord(folder);
    ASSERT_NE(path, "");
    std::string error, warning;
    std::unique_ptr<Record> record = LoadRecordForGame(path, kVersion, &error, &warning);
    ASSERT_TRUE(record) << error;
    EXPECT_EQ(warning, "");
    EXPECT_EQ("frames " + std::to_string(record->frames) + "\n", left);
    matches::StartContinue(path, std::move(record));
    std::vector<std::string> problems;
    Schedule(split + 1, Script().size(), &problems);
    RunProgram();
    matches::FinishRecording();

    const size_t framesAt = straight.find("frames ");
    ASSERT_NE(framesAt, std::string::npos) << straight;
    EXPECT_EQ(straight.substr(0, framesAt), "") << "straight play did not go as scripted";
    EXPECT_EQ(Problems(problems), "");
    const size_t snapshotAt = straight.find('\n', framesAt) + 1;
    EXPECT_EQ(straight.substr(framesAt, snapshotAt - framesAt),
              "frames " + std::to_string(matches::Progress().frames) + "\n");
    GameStateSnapshot expected;
    ASSERT_TRUE(SnapshotFromText(straight.substr(snapshotAt), &expected));
    ASSERT_GT(expected.names.size(), 300u);
    EXPECT_EQ(GameStateDifference(expected, TakeGameStateSnapshot()), "");

    // The resumed match went on into the same record, which now plays the whole match.
    ASSERT_TRUE(record = LoadRecordForGame(path, kVersion, &error, &warning)) << error;
    EXPECT_EQ(record->frames, matches::Progress().frames);
}

// A replay in the window plays the record at one frame a frame; Space pauses and resumes it,
// Right held runs eight frames a frame, and none of the keys reach the match, which ends as it
// was played; Escape closes the window.
TEST_F(MatchResumeTest, AReplayInTheWindowPausesRunsFastAndLeaves) {
    const std::string folder = TestDirectory() + "/matches";
    std::filesystem::create_directory(folder);
    const size_t end = LeaveIndex("MidExchange") + 1;
    const std::string played = InChild("played", [&] {
        std::vector<std::string> problems;
        Schedule(0, end, &problems);
        matches::StartRecording(folder, kVersion);
        RunProgram();
        matches::FinishRecording();
        return Problems(problems) + SnapshotText(TakeGameStateSnapshot());
    });
    std::string error, warning;
    std::unique_ptr<Record> record =
        LoadRecordForGame(LatestRecord(folder), kVersion, &error, &warning);
    ASSERT_TRUE(record) << error;
    const int64_t frames = record->frames;
    ASSERT_GT(frames, 400);
    matches::StartReplay(std::move(record));

    std::vector<int64_t> seen;
    auto note = [&] { host.Call([&] { seen.push_back(matches::Progress().frames); }); };
    auto tap = [&](int vk) {
        host.KeyDown(vk);
        host.RunFrames(1);
        host.KeyUp(vk);
    };
    host.RunFrames(10);
    note();  // 10
    tap(VK_SPACE);
    host.RunFrames(20);
    note();  // still 10: paused on the frame Space went down
    tap(VK_SPACE);
    host.RunFrames(1);
    note();  // 12
    host.KeyDown(VK_RIGHT);
    host.RunFrames(5);
    host.KeyUp(VK_RIGHT);
    note();  // 52
    host.RunFrames(static_cast<int>(frames));
    note();  // the end
    std::string ended;
    host.Call([&] { ended = SnapshotText(TakeGameStateSnapshot()); });
    tap(VK_ESCAPE);
    host.RunFrames(100);
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_EQ(seen, (std::vector<int64_t>{10, 10, 12, 52, frames}));
    EXPECT_LT(host.frameCount, 10 + 1 + 20 + 1 + 1 + 5 + frames + 1 + 100);

    GameStateSnapshot expected, replayed;
    ASSERT_TRUE(SnapshotFromText(played, &expected)) << played.substr(0, 200);
    ASSERT_TRUE(SnapshotFromText(ended, &replayed));
    EXPECT_EQ(GameStateDifference(expected, replayed), "");
}

// A record whose last entry was cut by a crash resumes without it, and the resumed match goes
// on from there in the same file, which reads whole again.
TEST_F(MatchResumeTest, AResumedRecordLosesItsCutEntryAndReadsWholeAfter) {
    const std::string folder = TestDirectory() + "/matches";
    std::filesystem::create_directory(folder);
    InChild("left", [&] {
        std::vector<std::string> problems;
        Schedule(0, LeaveIndex("MidWalk"), &problems);
        matches::StartRecording(folder, kVersion);
        RunProgram();
        matches::FinishRecording();
        return Problems(problems);
    });
    const std::string path = LatestRecord(folder);
    const size_t whole = ReadText(path).size();
    std::ofstream(path, std::ios::binary | std::ios::app) << std::string("\x09\x05\x01", 3);
    std::string error, warning;
    std::unique_ptr<Record> record = LoadRecordForGame(path, kVersion, &error, &warning);
    ASSERT_TRUE(record) << error;
    EXPECT_EQ(warning, "the last entry of the record (at byte " + std::to_string(whole) +
                           ") is cut short and was left out");
    const int64_t frames = record->frames;
    matches::StartContinue(path, std::move(record));
    host.RunFrames(3);
    host.Press(VK_RETURN, 2, 2);
    RunProgram();
    matches::FinishRecording();
    record = LoadRecordForGame(path, kVersion, &error, &warning);
    ASSERT_TRUE(record) << error;
    EXPECT_EQ(warning, "");
    EXPECT_EQ(record->frames, frames + 7);
    EXPECT_EQ(matches::Progress().frames, frames + 7);
}

INSTANTIATE_TEST_SUITE_P(LeftAt, MatchResumeTest,
                         ::testing::Values("MidWalk", "AfterMoveMenu", "OwnPanel", "EscapeMenu",
                                           "TurnBanner", "HelpFromEnemyTurn", "ChooseDestination",
                                           "MidExchange"),
                         [](const auto& info) { return std::string(info.param); });

// The record is on disk as soon as a turn is ended: a process killed right after resumes to
// the banner of that End Turn.
TEST_F(MatchResumeTest, ARecordKilledAfterEndTurnResumesToIt) {
    const std::string folder = TestDirectory() + "/matches";
    std::filesystem::create_directory(folder);
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        matches::StartRecording(folder, kVersion);
        std::vector<std::string> problems;
        Schedule(0, LeaveIndex("EscapeMenu"), &problems);
        host.Press(VK_RETURN, 1, 0);  // End Turn; killed on the frame the banner appears
        host.Call([] {
            if (GameState == STATE_END_OF_TURN) kill(getpid(), SIGKILL);
        });
        RunProgram();
        _exit(3);  // the banner never came
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

    const std::string path = LatestRecord(folder);
    ASSERT_NE(path, "");
    std::string error, warning;
    std::unique_ptr<Record> record = LoadRecordForGame(path, kVersion, &error, &warning);
    ASSERT_TRUE(record) << error;
    SetUpGame();
    const std::string summary = ReplayWithoutWindow(*record);
    EXPECT_EQ(summary.rfind("state 11, turn 1,", 0), 0u) << summary;
    EXPECT_EQ(GameState, STATE_END_OF_TURN);
    EXPECT_EQ(TurnBanner.side, 1);
}

}  // namespace
