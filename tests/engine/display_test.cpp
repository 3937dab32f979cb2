// Presentation and the per-frame lock, driven through the main loop and the window procedure:
// when frames are shown, the focus and move messages, busy and lost surfaces, failed locks.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "engine/engine_fixture.h"

using namespace win;

namespace {

TEST_F(EngineTest, NothingIsPresentedWhileInactiveOrNotInFront) {
    ASSERT_TRUE(Tavrik.Initialize(0, 720, 720));
    Tavrik.active = 0;
    EXPECT_TRUE(Tavrik.ViewUpdate());
    EXPECT_EQ(host.presentCount, 0);
    Tavrik.active = 1;
    host.foreground = 0x999;  // another program's window
    EXPECT_TRUE(Tavrik.ViewUpdate());
    EXPECT_EQ(host.presentCount, 0);
    // Frames not shown still wait out their period.
    EXPECT_EQ(host.skippedPresentations, 2);
    host.foreground = 0;
    EXPECT_TRUE(Tavrik.ViewUpdate());
    EXPECT_EQ(host.presentCount, 1);
}

TEST_F(EngineTest, FocusRegainedPresentsAtOnceOnlyWhenReady) {
    host.PostToMain(WM_KILLFOCUS);
    host.RunFrames(3);
    host.Call([&] { EXPECT_EQ(host.presentCount, 0); });
    host.PostToMain(WM_SETFOCUS);
    host.Call([&] {
        EXPECT_EQ(Tavrik.active, 1);
        EXPECT_EQ(host.presentCount, 1);  // before any further frame
        EXPECT_EQ(standIn.frames, 3);
        Tavrik.status = LOCK_FAILED;
    });
    host.PostToMain(WM_KILLFOCUS);
    host.PostToMain(WM_SETFOCUS);
    host.Call([&] {
        EXPECT_EQ(Tavrik.active, 0);  // any other status only passes the message on
        EXPECT_EQ(host.presentCount, 1);
    });
    EXPECT_EQ(RunProgram(), 0);
}

TEST_F(EngineTest, ActivationAndMoveMessagesUpdateTheEngine) {
    host.PostToMain(WM_ACTIVATEAPP, 0);
    host.Call([&] { EXPECT_EQ(Tavrik.active, 0); });
    host.PostToMain(WM_ACTIVATEAPP, 1);
    host.PostToMain(WM_MOVE, 0, (250 << 16) | 130);
    host.RunFrames(1);
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_EQ(Tavrik.active, 1);
    EXPECT_EQ(Tavrik.windowX, 130);
    EXPECT_EQ(Tavrik.windowY, 250);
    EXPECT_EQ(host.lastPresentX, 130);  // the next presentation goes to the new place
    EXPECT_EQ(host.lastPresentY, 250);
}

TEST_F(EngineTest, BusyPrimaryIsNotRetried) {
    ASSERT_TRUE(Tavrik.Initialize(0, 720, 720));
    host.presentResult = DDERR_WASSTILLDRAWING;
    host.presentResultCount = 1;
    EXPECT_FALSE(Tavrik.ViewUpdate());
    EXPECT_EQ(host.presentCount, 0);
    EXPECT_TRUE(Tavrik.ViewUpdate());
    EXPECT_EQ(host.presentCount, 1);
    // Any other failure is passed over silently.
    host.presentResult = DDERR_GENERIC;
    host.presentResultCount = 1;
    EXPECT_TRUE(Tavrik.ViewUpdate());
    EXPECT_TRUE(host.messageBoxes.empty());
}

TEST_F(EngineTest, LostSurfaceShowsItsBoxRestoresAndTheNextFramePresents) {
    host.presentResult = DDERR_SURFACELOST;
    host.presentResultCount = 1;
    host.RunFrames(2);
    EXPECT_EQ(RunProgram(), 0);
    ASSERT_EQ(host.messageBoxes.size(), 1u);
    EXPECT_EQ(host.messageBoxes[0].text, "<WinDX::ViewUpdate> Error: Surface Lost");
    EXPECT_EQ(host.messageBoxes[0].caption, "");
    EXPECT_EQ(host.messageBoxes[0].owner, Tavrik.window);
    EXPECT_EQ(host.restores, 2);  // primary, then back
    EXPECT_EQ(host.presentCount, 1);
}

TEST_F(EngineTest, LostSurfaceWhoseRestoreFailsReturnsFalse) {
    ASSERT_TRUE(Tavrik.Initialize(0, 720, 720));
    host.presentResult = DDERR_SURFACELOST;
    host.presentResultCount = -1;
    host.restorePrimaryFails = true;
    EXPECT_FALSE(Tavrik.ViewUpdate());
    EXPECT_EQ(host.restores, 1);
    host.restorePrimaryFails = false;
    host.restoreBackFails = true;
    EXPECT_FALSE(Tavrik.ViewUpdate());
    host.restoreBackFails = false;
    EXPECT_TRUE(Tavrik.ViewUpdate());
}

TEST_F(EngineTest, FullScreenRestoresALostPrimaryWithoutABox) {
    ASSERT_TRUE(Tavrik.Initialize(1, 720, 720));
    host.primaryLost = true;
    EXPECT_TRUE(Tavrik.ViewUpdate());
    EXPECT_EQ(host.restores, 1);
    EXPECT_FALSE(host.primaryLost);
    EXPECT_TRUE(host.messageBoxes.empty());
}

TEST_F(EngineTest, WidePitchIsClearedOverItsWholeWidth) {
    host.extraPitchPixels = 16;
    ASSERT_TRUE(Tavrik.Initialize(0, 720, 720));
    EXPECT_EQ(Tavrik.pitchBytes, (720 + 16) * 2);
    EXPECT_EQ(Tavrik.width, 736);  // the stride in pixels
    EXPECT_EQ(Tavrik.clipRight, 719);
    ASSERT_TRUE(Tavrik.LockBuffer());
    // The in-memory surface starts filled with a pattern; every byte of every row is cleared.
    Tavrik.ClearBuffer();
    const auto* bytes = reinterpret_cast<const uint8_t*>(Tavrik.frame);
    size_t nonZero = 0;
    for (size_t i = 0; i < static_cast<size_t>(Tavrik.pitchBytes) * 720; ++i) nonZero += bytes[i] != 0;
    EXPECT_EQ(nonZero, 0u);
    Tavrik.UnlockBuffer();
}

TEST_F(EngineTest, FailedLockReportsUnregisteredAndTheFrameDrawsNothing) {
    int draws = 0;
    standIn.draw = [&] { ++draws; };
    host.lockFailures = 2;
    host.RunFrames(3);
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_EQ(standIn.frames, 3);
    EXPECT_EQ(draws, 1);
    EXPECT_EQ(Tavrik.status, LOCK_FAILED);  // nothing sets it back
    ASSERT_EQ(host.messageBoxes.size(), 2u);  // a report on every failing frame
    EXPECT_EQ(host.messageBoxes[0].text,
              ReportText("Error: UNREGISTERED", "Unregistered error with Tavrik. Please report."));
    EXPECT_NE(Log().find("  Tavrik Error: UNREGISTERED\n  Tavrik Error: UNREGISTERED\n  "),
              std::string::npos);
}

TEST_F(EngineTest, FramePixelsReachThePresentation) {
    standIn.draw = [] {
        Tavrik.frame[0] = 0xF800;
        Tavrik.frame[719 * Tavrik.width + 719] = 0x001F;
    };
    host.RunFrames(1);
    EXPECT_EQ(RunProgram(), 0);
    ASSERT_EQ(host.lastFrame.size(), 720u * 720u);
    EXPECT_EQ(host.lastFrame[0], 0xF800);
    EXPECT_EQ(host.lastFrame[720 * 720 - 1], 0x001F);
    EXPECT_EQ(host.lastFrame[1], 0);
}

TEST_F(EngineTest, ClosingTheWindowEndsWithZeroAfterCleanUp) {
    host.RunFrames(5);
    host.PostToMain(WM_CLOSE);
    host.RunFrames(5);  // never reached: the loop has ended
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_EQ(standIn.frames, 5);
    EXPECT_EQ(host.quitCode, 0);
    EXPECT_TRUE(host.windows[1].destroyed);
    EXPECT_EQ(host.liveSurfaces, 0);
    EXPECT_TRUE(host.displayReleased);
}

TEST_F(EngineTest, WindowProcedureRunsInsideAMessageBox) {
    // A report shown mid-frame runs its own message loop, which reaches the window procedure.
    host.onMessageBox = [&](const platform::RecordedMessageBox&) {
        host.DispatchMessage({Tavrik.window, WM_KEYDOWN, VK_UP, 0});
    };
    standIn.draw = [] {
        if (standIn.frames == 2) Tavrik.RaiseError(IMAGEUSE_FAILED);
    };
    host.RunFrames(3);
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_EQ(Tavrik.IsKeyDown(VK_UP), 1);
    EXPECT_EQ(Tavrik.status, IMAGEUSE_FAILED);
    EXPECT_EQ(standIn.frames, 3);
}

TEST_F(EngineTest, UnwritableLogSkipsEveryRecordAndTheProgramRuns) {
    // A folder in the log's place cannot be opened as a file, even by root.
    DebugLog.Close();
    ASSERT_EQ(unlink("debug.txt"), 0);
    ASSERT_EQ(mkdir("debug.txt", 0755), 0);
    testing::internal::CaptureStdout();
    DebugLog.~DebugLog();
    new (&DebugLog) class DebugLog();
    host.RunFrames(2);
    const int code = RunProgram();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, 0);
    EXPECT_EQ(standIn.frames, 2);
    EXPECT_EQ(DebugLog.stream, nullptr);
    EXPECT_EQ(out,
              "DEBUGGER ERROR: Unable to open debug log file.\n"
              "DEBUGGER ERROR: Unable to open debug log file.\n");
}

TEST_F(EngineTest, LogOfASecondRunHoldsOnlyThatRun) {
    ASSERT_TRUE(Tavrik.Initialize(0, 720, 720));
    Tavrik.AddKey('x');
    for (int i = 0; i < 1000; ++i) Tavrik.AddKey('x');
    DebugLog.~DebugLog();
    new (&DebugLog) class DebugLog();
    DebugLog.Close();  // the header is buffered until the file is closed
    EXPECT_EQ(Log(), "* Debugging Output *\n");
    Tavrik.CleanUp();  // each run's surfaces go back to the backend that made them
    platform::HeadlessPlatform second;
    platform::SetHost(&second);
    ASSERT_TRUE(Tavrik.Initialize(0, 720, 720));
    EXPECT_EQ(Log().find("overflow"), std::string::npos);
    EXPECT_EQ(Log().rfind("WindowsDX: Initialization started.\n", 0), 0u);
    Tavrik.CleanUp();
}

}  // namespace
