// A match played with the mouse and a pad is recorded as the program records every match, and
// the real program replays the record without a window to the same final state: the pointer's
// part of each frame's input is kept, and the pointer control plays it back the same way.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game_fixture.h"
#include "match_files.h"
#include "match_harness.h"
#include "pointer.h"
#include "support/run_program.h"
#include "support/test_dir.h"
#include "version.h"

using namespace win;
using platform::PadButton;
namespace fs = std::filesystem;

namespace {

class InputDevicesRecordTest : public GameTest {};

TEST_F(InputDevicesRecordTest, AMouseAndPadMatchReplaysToTheSameState) {
    const std::string records = TestDirectory() + "/records";
    fs::create_directories(records);
    host.RunFrames(1);
    host.Click(360, 360);   // leave the help screen
    host.Click(270, 330);   // the knight on (5, 6)
    host.Click(270, 390);   // one tile down
    host.RunFrames(60);
    host.PadPress(0, PadButton::DpadDown);  // Status to Rest
    host.PadPress(0, PadButton::South);
    host.Click(400, 400, true);  // the Escape menu
    host.PointerMove(340, 335);  // End Turn
    host.RunFrames(2);
    host.Click(340, 335);
    host.Click(100, 100);  // the banner
    host.PointerMove(700, 700);  // rest in the bottom-right corner: the view scrolls
    host.RunFrames(80);
    matches::StartRecording(records, VALDREN_VERSION);
    RunProgram();
    matches::FinishRecording();

    const std::string expected = MatchSummary(matches::Progress()) + "\n";
    EXPECT_EQ(expected.rfind("state 21, turn 2, frame ", 0), 0u) << expected;
    EXPECT_NE(expected.find("| F0 (5,7) "), std::string::npos) << expected;  // walked by clicks
    const std::string path = LatestRecord(records);
    ASSERT_NE(path, "");
    const ProgramRun run = RunProgramIn(
        TestDirectory(), std::string(VALDREN_GAME_DIR) + "/valdren",
        {"--data", VALDREN_GAME_DIR, "--replay", path, "--headless"},
        {"HOME=" + TestDirectory() + "/home", "XDG_STATE_HOME=", "SDL_VIDEODRIVER=dummy",
         "SDL_AUDIODRIVER=dummy"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.err, "");
}

}  // namespace
