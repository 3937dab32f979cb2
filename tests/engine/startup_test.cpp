// Start-up of the engine: every failure point with its status and report, the normal windowed
// and full-screen starts, and the window geometry.
#include <gtest/gtest.h>

#include "engine/engine_fixture.h"
#include "pixel_format.h"

using platform::FailPoint;

namespace {

// Starts the engine on a scripted host and checks what each start leaves behind. A test first sets
// the host's screen, pixel format or failures, since these act during the start, then either runs
// the program through RunProgram or calls Tavrik.Initialize itself. The outcome is read from the
// shared global Tavrik, from the log text, and from what the host recorded: windows, surface
// requests, message boxes and presented frames. Failure points and requested sizes are run as
// parameter tables, the other starts as single tests. Tests that start the engine more than once
// clear the host's records or swap the host between rounds.
constexpr const char* kOkLog =
    "WindowsDX: Initialization started.\n"
    "  WinDX:: Front Buffer is in video memory.\n"
    "  WinDX:: Back Buffer NOT IN VIDEO MEMORY.\n"
    "  WinDX:: Back Buffer NOT A FLIP (BACK) BUFFER.\n"
    "  WindowsDX: Initialization finished OK.\n"
    "  ";

// One failing step and the outcome it must have. The title is written out in each case, so a
// changed text in the engine shows up here, while the advice text is taken from StatusAdvice by
// the status.
struct FailureCase {
    FailPoint point;
    int fullscreen;
    int32_t status;
    const char* title;
    bool runsGame;  // the window and display are up, so the game runs after the report
};

class StartupFailure : public EngineTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(StartupFailure, LeavesItsStatusReportsAndEndsOrRuns) {
    const FailureCase& c = GetParam();
    host.failures[c.point] = win::DDERR_GENERIC;
    // The primary and the windowed back buffer are asked for twice: fail both tries.
    if (c.point == FailPoint::PrimarySecond) host.failures[FailPoint::PrimaryFirst] = 0;
    if (c.point == FailPoint::BackSecond) host.failures[FailPoint::BackFirst] = 0;
    standIn.fullscreen = c.fullscreen;
    // These three frames are the count expected below when the game runs after its report; a start
    // that ends the program must leave the count at zero.
    host.RunFrames(3);
    const int code = RunProgram();

    EXPECT_EQ(Tavrik.status, c.status);
    // Fatal on purpose: the next checks index the first box, which exists only if this holds.
    ASSERT_EQ(host.messageBoxes.size(), 1u);
    EXPECT_EQ(host.messageBoxes[0].caption, "Tavrik");
    EXPECT_EQ(host.messageBoxes[0].owner, 0u);
    EXPECT_EQ(host.messageBoxes[0].text, ReportText(c.title, StatusAdvice(c.status)));
    const std::string log = Log();
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(log.rfind("WindowsDX: Initialization started.\n", 0), 0u) << log;
    // Each log entry ends with a newline and two spaces. The spaces before the title therefore
    // belong to the entry before it, and those after the newline show that the title ended its
    // line.
    EXPECT_NE(log.find(std::string("  Tavrik ") + c.title + "\n  "), std::string::npos) << log;
    // This holds for the sound failures too: the game goes on to run, but the start does not count
    // as finished.
    EXPECT_EQ(log.find("finished OK"), std::string::npos);
    if (c.runsGame) {
        EXPECT_EQ(code, 0);
        EXPECT_EQ(standIn.frames, 3);
    } else {
        EXPECT_NE(code, 0);
        EXPECT_EQ(standIn.frames, 0);
    }
}

// Status 17 needs different failures in the two modes: a windowed start must have both tries for
// the back buffer refused, while in full screen the first refusal is enough. Only the two sound
// rows let the game run, because the window and display are already up by then.
INSTANTIATE_TEST_SUITE_P(
    EveryFailurePoint, StartupFailure,
    ::testing::Values(
        FailureCase{FailPoint::RegisterClass, 0, 1,
                    "Error: INITCLASS_FAILED (Cannot Initialize Window Class)", false},
        FailureCase{FailPoint::TempWindow, 0, 3,
                    "Error: INITWINTEMP_FAILED (Cannot Initialize Temp Window)", false},
        FailureCase{FailPoint::MainWindow, 0, 5,
                    "Error: INITWINREAL_FAILED (Cannot Initialize Main Window)", false},
        FailureCase{FailPoint::Show, 0, 7, "Error: SHOWWIN_FAILED (Unable to show Main Window)",
                    false},
        FailureCase{FailPoint::DisplayObject, 0, 9,
                    "Error: DDSTART_FAILED (Unable to start DirectX)", false},
        FailureCase{FailPoint::CooperativeLevel, 0, 11,
                    "Error: DDSETLEVEL_FAILED (Unable to set DirectX Cooperative Level)", false},
        FailureCase{FailPoint::DisplayMode, 1, 13,
                    "Error: SETMODE_FAILED (Unable to set screen mode)", false},
        FailureCase{FailPoint::PrimarySecond, 0, 15,
                    "Error: FRONTSURFACE_FAILED (Unable to create primary surface)", false},
        FailureCase{FailPoint::PrimarySecond, 1, 15,
                    "Error: FRONTSURFACE_FAILED (Unable to create primary surface)", false},
        FailureCase{FailPoint::BackSecond, 0, 17,
                    "Error: BACKSURFACE_FAILED (Unable to create secondary surface)", false},
        FailureCase{FailPoint::BackFirst, 1, 17,
                    "Error: BACKSURFACE_FAILED (Unable to create secondary surface)", false},
        FailureCase{FailPoint::SoundObject, 0, 23,
                    "Error: SOUNDINIT_FAILED (Unable to initialize Direct Sound)", true},
        FailureCase{FailPoint::SoundCooperativeLevel, 0, 24,
                    "Error: SOUNDCOOP_FAILED (Unable to set Direct Sound Cooperative Level",
                    true}),
    [](const ::testing::TestParamInfo<FailureCase>& info) {
        // Test names must be unique within the suite, and statuses 15 and 17 occur in both modes,
        // so the mode is part of the name: Status15Windowed and Status15FullScreen.
        return "Status" + std::to_string(info.param.status) +
               (info.param.fullscreen ? "FullScreen" : "Windowed");
    });

TEST_F(EngineTest, AdviceTextsByStatus) {
    const std::string windows = StatusAdvice(1);
    // The left side is a std::string, so these comparisons are by content; the codes may return
    // different pointers as long as the words agree.
    EXPECT_EQ(windows, StatusAdvice(3));
    EXPECT_EQ(windows, StatusAdvice(7));
    EXPECT_NE(windows.find("Windows 98/2000/NT"), std::string::npos);
    const std::string directx = StatusAdvice(9);
    for (int code : {11, 13, 15, 17}) EXPECT_EQ(directx, StatusAdvice(code));
    EXPECT_NE(directx.find("DirectX SDK 3.1 or 8.1"), std::string::npos);
    // Codes inside the range of real statuses, above it and below zero must all fall back to the
    // same generic title and advice.
    for (int code : {2, 18, 19, 20, 25, 32, 34, -1}) {
        EXPECT_STREQ(StatusTitle(code), "Error: UNREGISTERED") << code;
        EXPECT_STREQ(StatusAdvice(code), "Unregistered error with Tavrik. Please report.") << code;
    }
}

TEST_F(EngineTest, SetupThatNeverInitializesReportsNoInit) {
    standIn.callsInitialize = false;
    EXPECT_NE(RunProgram(), 0);
    EXPECT_EQ(Tavrik.status, NO_INIT);
    ASSERT_EQ(host.messageBoxes.size(), 1u);
    EXPECT_EQ(host.messageBoxes[0].text,
              "Unable to start Tavrik.\n\nError: NO_INIT (User did not initialize Tavrik)\n\n"
              "You must start Tavrik by calling:\n  Tavrik.Initialize (fullscreen, xres, yres)\n\n"
              "from the initialize() function. See documentation for starting Tavrik.");
    // The log file was made by the log's construction and never reopened.
    EXPECT_EQ(Log(), "* Debugging Output *\nTavrik Error: NO_INIT (User did not initialize "
                     "Tavrik)\n  ");
}

// The sound system's own reason for a failed sound device follows the report's texts, which stay
// as they are: at the end of the log's line and on standard error. Other failures have none.
TEST_F(EngineTest, ASoundFailureAddsTheSoundSystemsReasonAfterTheReport) {
    // The display failure is the control case: the host has a sound reason set for it as well, and
    // that reason must still stay out of the log and standard error.
    const struct {
        FailPoint point;
        int32_t status;
        bool reasoned;
    } cases[] = {
        {FailPoint::SoundObject, SOUNDINIT_FAILED, true},
        {FailPoint::SoundCooperativeLevel, SOUNDCOOP_FAILED, true},
        {FailPoint::DisplayObject, DDSTART_FAILED, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        // Assigning the whole map drops the failure of the round before, which would otherwise
        // still be in force.
        host.failures = {{c.point, win::DDERR_GENERIC}};
        host.soundFailure = "SDL: Couldn't open /full/disk.raw";
        // The host is shared by all rounds, so old boxes must go before exactly one can be
        // expected.
        host.messageBoxes.clear();
        // Capturing has to begin before the start and end after the report, so that output from
        // either of them is seen.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(Tavrik.Initialize(0, 720, 720));
        // RunProgram is not used here, so the report has to be asked for by hand.
        Tavrik.ReportError();
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_EQ(Tavrik.status, c.status);
        ASSERT_EQ(host.messageBoxes.size(), 1u);
        EXPECT_EQ(host.messageBoxes[0].text,
                  ReportText(StatusTitle(c.status), StatusAdvice(c.status)));
        const std::string line = std::string("Tavrik ") + StatusTitle(c.status) +
                                 (c.reasoned ? " - SDL: Couldn't open /full/disk.raw" : "") + "\n";
        const std::string log = Log();
        // The log must end with this line and the two spaces that follow each entry; the 2 in the
        // offset stands for those spaces. Whatever was logged earlier is not looked at.
        EXPECT_EQ(log.substr(log.size() - line.size() - 2), line + "  ") << log;
        EXPECT_EQ(err, c.reasoned ? line : "");
        Tavrik.CleanUp();
    }
}

TEST_F(EngineTest, ScreenDeeperThan16BitsFailsBeforeAnyWindow) {
    for (int fullscreen : {0, 1}) {
        SCOPED_TRACE(fullscreen);
        host.screenDepth = 32;
        // Emptied in each round, so that the check below speaks only of this start.
        host.windows.clear();
        EXPECT_FALSE(Tavrik.Initialize(fullscreen, 720, 720));
        EXPECT_EQ(Tavrik.status, BPP_FAILED);
        EXPECT_TRUE(host.windows.empty());
    }
    // Initialize has run twice by now, yet the expected log has a single start line: a new start
    // replaces the log of the one before. The report is then added to the second log.
    Tavrik.ReportError();
    EXPECT_EQ(Log(),
              "WindowsDX: Initialization started.\n"
              "  Tavrik Error: BPP_FAILED (Screen depth not supported)\n  ");
}

TEST_F(EngineTest, NormalWindowedStartOn565) {
    host.RunFrames(2);
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_EQ(Log(), kOkLog);
    EXPECT_EQ(Tavrik.status, READY);
    EXPECT_TRUE(Tavrik.soundReady);
    EXPECT_TRUE(host.messageBoxes.empty());
    // In the 565 format red takes the top 5 bits, green the middle 6 and blue the low 5. Each mask
    // is the field's full value moved up by its shift: 31 << 11 is 0xF800 and 63 << 5 is 0x07E0.
    EXPECT_EQ(redMask, 0xF800);
    EXPECT_EQ(greenMask, 0x07E0);
    EXPECT_EQ(blueMask, 0x001F);
    EXPECT_EQ(redShift, 11);
    EXPECT_EQ(greenShift, 5);
    EXPECT_EQ(blueShift, 0);
    EXPECT_EQ(redBits, 5);
    EXPECT_EQ(greenBits, 6);
    EXPECT_EQ(blueBits, 5);
    EXPECT_EQ(Tavrik.clipLeft, 0);
    EXPECT_EQ(Tavrik.clipTop, 0);
    // The clip edges are inclusive, so the last column of a 720 wide buffer is 719.
    EXPECT_EQ(Tavrik.clipRight, 719);
    EXPECT_EQ(Tavrik.clipBottom, 719);
    EXPECT_EQ(Tavrik.width, 720);
    EXPECT_EQ(Tavrik.height, 720);
    // 720 pixels of 2 bytes each.
    EXPECT_EQ(Tavrik.pitchBytes, 1440);
    EXPECT_EQ(host.presentCount, 2);
    EXPECT_EQ(host.lastFrameWidth, 720);
    EXPECT_EQ(host.lastFrameHeight, 720);
    EXPECT_EQ(host.cooperativeFlags, win::DDSCL_NORMAL);
    // The window class as the engine registers it.
    EXPECT_STREQ(host.registered.className, "Tavrik");
    EXPECT_STREQ(host.registered.menuName, "Menu");
    EXPECT_EQ(host.registered.style, win::CS_HREDRAW | win::CS_VREDRAW);
    EXPECT_EQ(host.registered.procedure, &WindowProc);
    EXPECT_EQ(host.registered.cursor, win::IDC_ARROW);
    EXPECT_EQ(host.registered.background, win::BLACK_BRUSH);
}

TEST_F(EngineTest, NormalWindowedStartOn555) {
    // With 555 green has 5 bits instead of 6, so its mask shrinks to 31 << 5 = 0x03E0 and red
    // moves down one place, to shift 10. The top bit of each pixel belongs to no colour.
    host.format555 = true;
    EXPECT_TRUE(Tavrik.Initialize(0, 720, 720));
    EXPECT_EQ(redMask, 0x7C00);
    EXPECT_EQ(greenMask, 0x03E0);
    EXPECT_EQ(blueMask, 0x001F);
    EXPECT_EQ(redShift, 10);
    EXPECT_EQ(greenShift, 5);
    EXPECT_EQ(blueShift, 0);
    EXPECT_EQ(redBits, 5);
    EXPECT_EQ(greenBits, 5);
    EXPECT_EQ(blueBits, 5);
}

TEST_F(EngineTest, WindowIsCentredWithAClientAreaOfTheWantedSize) {
    ASSERT_TRUE(Tavrik.Initialize(0, 720, 720));
    // The temporary window is made first and the main one second; the indexes below, and those in
    // the full-screen test, depend on that order.
    ASSERT_EQ(host.windows.size(), 2u);
    const platform::HeadlessWindow& temporary = host.windows[0];
    const platform::HeadlessWindow& main = host.windows[1];
    EXPECT_FALSE(temporary.shown);
    EXPECT_EQ(temporary.style, win::WS_SYSMENU);
    EXPECT_EQ(main.handle, Tavrik.window);
    EXPECT_TRUE(main.shown);
    int clientW = 0, clientH = 0;
    host.GetClientSize(main.handle, &clientW, &clientH);
    EXPECT_EQ(clientW, 720);
    EXPECT_EQ(clientH, 720);
    // The requested size is that of the client area, so the frame is added around it. It is the
    // outer window that gets centred: if the side frames took 8 pixels together, outerW would be
    // 728 and x would be 960 - 364 = 596.
    const int outerW = 720 + host.frameLeft + host.frameRight;
    const int outerH = 720 + host.frameTop + host.frameBottom;
    EXPECT_EQ(main.x, 1920 / 2 - outerW / 2);
    EXPECT_EQ(main.y, 1080 / 2 - outerH / 2);
    // The engine keeps the position of the client area's corner, not that of the outer window.
    EXPECT_EQ(Tavrik.windowX, main.x + host.frameLeft);
    EXPECT_EQ(Tavrik.windowY, main.y + host.frameTop);
    EXPECT_EQ(Tavrik.active, 1);
}

// A screen size, the size asked for, and the expected status and buffer size. Width and height are
// compared only when the status is READY, so refused cases leave them at 0.
struct SizeCase {
    int screenW, screenH, wantW, wantH;
    int32_t status;
    int width, height;
};

class RequestedSize : public EngineTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(RequestedSize, IsComparedWithTheScreen) {
    const SizeCase& c = GetParam();
    host.screenWidth = c.screenW;
    host.screenHeight = c.screenH;
    Tavrik.Initialize(0, c.wantW, c.wantH);
    EXPECT_EQ(Tavrik.status, c.status);
    if (c.status == READY) {
        EXPECT_EQ(Tavrik.width, c.width);
        EXPECT_EQ(Tavrik.height, c.height);
        EXPECT_EQ(Tavrik.clipRight, c.width - 1);
        EXPECT_EQ(Tavrik.clipBottom, c.height - 1);
    } else {
        // A refused size must be found out before even the temporary window is made.
        EXPECT_TRUE(host.windows.empty());
    }
}

// A size equal to the screen passes and one pixel more on either axis is refused. Zero or a
// negative number takes the screen's extent on that axis alone: 640 by -1 on an 800 by 600 screen
// gives 640 by 600.
INSTANTIATE_TEST_SUITE_P(
    Windowed, RequestedSize,
    ::testing::Values(SizeCase{720, 720, 720, 720, READY, 720, 720},
                      SizeCase{720, 720, 721, 720, REQSIZE_FAILED, 0, 0},
                      SizeCase{720, 720, 720, 721, REQSIZE_FAILED, 0, 0},
                      SizeCase{800, 600, 0, 500, READY, 800, 500},
                      SizeCase{800, 600, 640, -1, READY, 640, 600},
                      SizeCase{800, 600, -5, 0, READY, 800, 600}),
    [](const ::testing::TestParamInfo<SizeCase>& info) {
        // Numbered by index because test names may hold only letters, digits and underscores,
        // which rules out the minus sign of a size such as -5.
        return "Case" + std::to_string(info.index);
    });

TEST_F(EngineTest, FullScreenSkipsTheSizeTestAndFlips) {
    // Smaller than the 720 by 720 asked for, which a windowed start would refuse with
    // REQSIZE_FAILED.
    host.screenWidth = 640;
    host.screenHeight = 480;
    ASSERT_TRUE(Tavrik.Initialize(1, 720, 720));
    EXPECT_EQ(host.displayModeWidth, 720);
    EXPECT_EQ(host.displayModeHeight, 720);
    EXPECT_EQ(host.displayModeDepth, 16);
    EXPECT_EQ(host.cooperativeFlags, win::DDSCL_EXCLUSIVE | win::DDSCL_FULLSCREEN);
    EXPECT_EQ(host.windows[1].style, win::WS_POPUP);
    EXPECT_EQ(host.windows[1].x, 0);
    EXPECT_EQ(host.windows[1].y, 0);
    EXPECT_EQ(Log(),
              "WindowsDX: Initialization started.\n"
              "  WinDX:: Front Buffer is in video memory.\n"
              "  WinDX:: Back Buffer is in video memory.\n"
              "  WinDX:: Back Buffer is a valid flip (back) buffer.\n"
              "  WindowsDX: Initialization finished OK.\n  ");
    // Frames are presented by flipping.
    ASSERT_TRUE(Tavrik.LockBuffer());
    Tavrik.ClearBuffer();
    Tavrik.UnlockBuffer();
    EXPECT_TRUE(Tavrik.ViewUpdate());
    EXPECT_EQ(host.presentCount, 1);
}

TEST_F(EngineTest, RefusedFullScreenPrimaryIsLoggedThenAskedForAgain) {
    host.failures[FailPoint::PrimaryFirst] = win::DDERR_NOFLIPHW;
    ASSERT_TRUE(Tavrik.Initialize(1, 720, 720));
    const std::string log = Log();
    EXPECT_EQ(log.rfind("WindowsDX: Initialization started.\n  <WinDX::CreateSurface> No Flip HW\n"
                        "  WinDX:: Front Buffer",
                        0),
              0u)
        << log;
    ASSERT_EQ(host.surfaceRequests.size(), 2u);
    // In full screen the second try repeats the same capabilities, unlike the windowed one, which
    // gives up video memory.
    EXPECT_EQ(host.surfaceRequests[0].caps, host.surfaceRequests[1].caps);
    EXPECT_EQ(host.surfaceRequests[0].backBufferCount, 1);
}

TEST_F(EngineTest, EveryRefusedPrimaryCodeHasItsLogLine) {
    const std::pair<win::HResult, const char*> cases[] = {
        {win::DDERR_OUTOFMEMORY, "Out of Memory"},
        {win::DDERR_INVALIDPARAMS, "Invalid Params"},
        {win::DDERR_INCOMPATIBLEPRIMARY, "Incompatible Primary"},
        {win::DDERR_INVALIDCAPS, "Invalid Caps"},
        {win::DDERR_INVALIDOBJECT, "Invalid Object"},
        {win::DDERR_INVALIDPIXELFORMAT, "Invalid Pixel Format"},
        {win::DDERR_NOALPHAHW, "No Alpha HW"},
        {win::DDERR_NOCOOPERATIVELEVELSET, "No Cooperate Level Set"},
        {win::DDERR_NOEXCLUSIVEMODE, "No Exclusive Mode"},
        {win::DDERR_NOFLIPHW, "No Flip HW"},
        {win::DDERR_NOZBUFFERHW, "No Z-Buffer HW"},
        {win::DDERR_OUTOFVIDEOMEMORY, "Out Of Video Memory"},
        {win::DDERR_NODIRECTDRAWHW, "No Direct Draw HW"},
        {win::DDERR_PRIMARYSURFACEALREADYEXISTS, "Primary Surface Already Exists"},
        {win::DDERR_NOEMULATION, "No Emulation"},
        {win::DDERR_GENERIC, nullptr},  // a code outside the table is not logged
    };
    for (const auto& [code, line] : cases) {
        platform::HeadlessPlatform fresh;
        platform::SetHost(&fresh);
        // Both tries are refused with the same code, yet the expected log holds its line only
        // once: the second refusal is not logged.
        fresh.failures[FailPoint::PrimaryFirst] = code;
        fresh.failures[FailPoint::PrimarySecond] = code;
        EXPECT_FALSE(Tavrik.Initialize(1, 720, 720));
        EXPECT_EQ(Tavrik.status, FRONTSURFACE_FAILED);
        const std::string expected =
            "WindowsDX: Initialization started.\n  " +
            (line ? std::string("<WinDX::CreateSurface> ") + line + "\n  " : std::string());
        EXPECT_EQ(Log(), expected);
        Tavrik.CleanUp();  // before the backend that made its objects goes
        // The fresh host is destroyed at the end of this round, so the fixture's host must be in
        // place again before that.
        platform::SetHost(&host);
    }
}

TEST_F(EngineTest, WindowedPrimaryAsksForVideoMemoryFirstAndLogsNothingWhenRefused) {
    host.failures[FailPoint::PrimaryFirst] = win::DDERR_OUTOFVIDEOMEMORY;
    ASSERT_TRUE(Tavrik.Initialize(0, 720, 720));
    // At least two, because the request for the back buffer may follow the two for the primary.
    ASSERT_GE(host.surfaceRequests.size(), 2u);
    EXPECT_TRUE(host.surfaceRequests[0].caps & win::DDSCAPS_VIDEOMEMORY);
    EXPECT_FALSE(host.surfaceRequests[1].caps & win::DDSCAPS_VIDEOMEMORY);
    // The first match is in the front buffer's line, and 18 is the length of the phrase being
    // replaced. Nothing else may differ from a normal start, so the refusal itself leaves no
    // entry.
    EXPECT_EQ(Log(), std::string(kOkLog).replace(std::string(kOkLog).find("is in video memory"),
                                                 18, "NOT IN VIDEO MEMORY"));
}

TEST_F(EngineTest, SecondTryOfTheBackBufferCanSucceed) {
    // Only the first try is refused, and the start must recover from that without a failure
    // status.
    host.failures[FailPoint::BackFirst] = win::DDERR_OUTOFMEMORY;
    EXPECT_TRUE(Tavrik.Initialize(0, 720, 720));
    EXPECT_EQ(Tavrik.status, READY);
}

TEST_F(EngineTest, CleanUpReleasesTheSurfacesAndTheDisplay) {
    ASSERT_TRUE(Tavrik.Initialize(0, 720, 720));
    // The primary and the back buffer.
    EXPECT_EQ(host.liveSurfaces, 2);
    EXPECT_TRUE(Tavrik.CleanUp());
    EXPECT_EQ(host.liveSurfaces, 0);
    EXPECT_TRUE(host.displayReleased);
    EXPECT_EQ(Tavrik.back, nullptr);
    EXPECT_EQ(Tavrik.primary, nullptr);
    EXPECT_EQ(Tavrik.directDraw, nullptr);
    EXPECT_TRUE(Tavrik.CleanUp());  // twice is harmless
}

}  // namespace
