// The SDL backend on SDL's dummy video and audio drivers: the engine starts on it exactly as on
// a desktop, and SDL's events become the window messages the engine expects.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/sdl_fixture.h"
#include "platform/sdl/sdl_platform.h"

using namespace win;

namespace {


// Runs one whole life on this backend: open the window, check the sizes the engine recorded, draw
// and present one frame, clean up. The window size is asked of SDL itself, so it is checked
// independently of the engine's own fields.
TEST_F(SdlBackendTest, StartsA720WindowWithA565BackBuffer) {
    ASSERT_TRUE(Tavrik.Initialize(0, 720, 720)) << Tavrik.status;
    EXPECT_EQ(Tavrik.status, READY);
    EXPECT_EQ(Tavrik.screenDepth, 16);
    int w = 0, h = 0;
    SDL_GetWindowSize(sdl->Window(Tavrik.window), &w, &h);
    EXPECT_EQ(w, 720);
    EXPECT_EQ(h, 720);
    EXPECT_EQ(Tavrik.width, 720);
    // 720 pixels of two bytes each give 1440 bytes a row, with no padding at the end.
    EXPECT_EQ(Tavrik.pitchBytes, 1440);
    const std::string log = Log();
    // The searched text spans two whole log lines and the indent of a third, so it also fixes
    // their order and that nothing is logged between them.
    EXPECT_NE(log.find("  WinDX:: Back Buffer NOT A FLIP (BACK) BUFFER.\n"
                       "  WindowsDX: Initialization finished OK.\n  "),
              std::string::npos)
        << log;
    // The frame may be written only between LockBuffer and UnlockBuffer, and is presented after
    // the unlock.
    ASSERT_TRUE(Tavrik.LockBuffer());
    Tavrik.ClearBuffer();
    Tavrik.frame[0] = 0xFFFF;
    Tavrik.UnlockBuffer();
    EXPECT_TRUE(Tavrik.ViewUpdate());
    EXPECT_TRUE(Tavrik.CleanUp());
}

TEST_F(SdlBackendTest, KeyEventsBecomeKeyMessagesAndControlCharacters) {
    ASSERT_TRUE(Tavrik.Initialize(0, 720, 720));
    // Opening the window may leave messages of its own waiting; they are thrown away so that the
    // indexes below count this test's events alone.
    Drain();
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.windowID = static_cast<uint32_t>(Tavrik.window);
    event.key.keysym.sym = SDLK_ESCAPE;
    sdl->Translate(event);
    event.key.keysym.sym = SDLK_LEFT;
    // The one event structure is reused, so fields not set again carry over: the key-up below is
    // still for the left arrow.
    event.key.repeat = 1;  // held keys repeat their key-down
    sdl->Translate(event);
    event.type = SDL_KEYUP;
    sdl->Translate(event);
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = SDLK_x;
    event.key.keysym.mod = KMOD_LALT;  // a system key: not a plain key-down
    sdl->Translate(event);

    // Drain gives up only after two empty peeks in a row, so the single empty peek that ends a
    // frame between two key changes does not cut the list short.
    const auto messages = Drain();
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[0].message, WM_KEYDOWN);
    EXPECT_EQ(messages[0].param1, static_cast<uintptr_t>(VK_ESCAPE));
    EXPECT_EQ(messages[1].message, WM_KEYDOWN);
    EXPECT_EQ(messages[1].param1, static_cast<uintptr_t>(VK_LEFT));
    EXPECT_EQ(messages[2].message, WM_KEYUP);
    EXPECT_EQ(messages[3].message, WM_SYSKEYDOWN);

    // Translation adds the character of Enter, Escape, Backspace and Tab.
    sdl->TranslateMessage(messages[0]);
    // The character is queued as a message of its own instead of replacing the key-down; 27 is the
    // control code of Escape.
    const auto extra = Drain();
    ASSERT_EQ(extra.size(), 1u);
    EXPECT_EQ(extra[0].message, WM_CHAR);
    EXPECT_EQ(extra[0].param1, 27u);
    // An arrow key has no character, so translating it queues nothing.
    sdl->TranslateMessage(messages[1]);
    EXPECT_TRUE(Drain().empty());
}

TEST_F(SdlBackendTest, KeyChangesArriveOnePerFrameInOrder) {
    ASSERT_TRUE(Tavrik.Initialize(0, 720, 720));
    Drain();
    // What xdotool sends for "Down Down Return": six changes in one batch, with a move of the
    // window in between that need not wait.
    SDL_Event event{};
    event.key.windowID = static_cast<uint32_t>(Tavrik.window);
    for (int32_t sym : {SDLK_DOWN, SDLK_DOWN, SDLK_RETURN}) {
        event.key.keysym.sym = sym;
        event.type = SDL_KEYDOWN;
        sdl->Translate(event);
        event.type = SDL_KEYUP;
        sdl->Translate(event);
    }
    // Translated last, after all six key changes, yet expected in the first turn: only key changes
    // are held back for later frames.
    SDL_Event moved{};
    moved.type = SDL_WINDOWEVENT;
    moved.window.windowID = static_cast<uint32_t>(Tavrik.window);
    moved.window.event = SDL_WINDOWEVENT_MOVED;
    sdl->Translate(moved);

    // Each turn of the loop: the messages it gets, until the frame.
    std::vector<std::vector<unsigned>> turns;
    platform::Message m;
    // Six turns for the six key changes, and a seventh to show that nothing is left over.
    for (int frame = 0; frame < 7; ++frame) {
        turns.emplace_back();
        while (sdl->PeekMessage(&m)) {
            turns.back().push_back(m.message);
            // Translating inside the loop queues the character of Return at once, so it arrives in
            // the same turn as its key-down. The two Down presses add none.
            sdl->TranslateMessage(m);
        }
    }
    const std::vector<std::vector<unsigned>> expected = {
        {WM_KEYDOWN, WM_MOVE}, {WM_KEYUP}, {WM_KEYDOWN}, {WM_KEYUP},
        {WM_KEYDOWN, WM_CHAR}, {WM_KEYUP}, {},
    };
    EXPECT_EQ(turns, expected);
}

TEST_F(SdlBackendTest, TextInputBecomesCharacterMessagesOfTheLowByte) {
    ASSERT_TRUE(Tavrik.Initialize(0, 720, 720));
    Drain();
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = static_cast<uint32_t>(Tavrik.window);
    // Three bytes of UTF-8 make two messages: C3 A9 decodes to (3 << 6) + 0x29 = 0xE9, one
    // character whose code fits in a byte.
    std::strcpy(event.text.text, "a\xC3\xA9");  // "a" and U+00E9
    sdl->Translate(event);
    const auto messages = Drain();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].param1, static_cast<uintptr_t>('a'));
    EXPECT_EQ(messages[1].param1, 0xE9u);
}

TEST_F(SdlBackendTest, QuitEventClosesTheWindowAndEndsTheProgramWithZero) {
    int frames = 0;
    standIn.draw = [&] {
        if (++frames == 3) {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            // Pushed onto SDL's own queue, not handed to Translate, so the running main loop has
            // to fetch it. The count of 3 below shows that no further frame is drawn after it.
            SDL_PushEvent(&quit);
        }
    };
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(Tavrik.back, nullptr);  // CleanUp ran
}

TEST_F(SdlBackendTest, FocusAndMoveEventsBecomeTheirMessages) {
    ASSERT_TRUE(Tavrik.Initialize(0, 720, 720));
    Drain();
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = static_cast<uint32_t>(Tavrik.window);
    event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    // One SDL event becomes two messages, the loss of focus first and then the deactivation, whose
    // parameter 0 means inactive.
    sdl->Translate(event);
    event.window.event = SDL_WINDOWEVENT_MOVED;
    event.window.data1 = 100;
    event.window.data2 = 40;
    sdl->Translate(event);
    const auto messages = Drain();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].message, WM_KILLFOCUS);
    EXPECT_EQ(messages[1].message, WM_ACTIVATEAPP);
    EXPECT_EQ(messages[1].param1, 0u);
    EXPECT_EQ(messages[2].message, WM_MOVE);
    // The position is packed as on Windows, x in the low 16 bits and y in the high: 40 * 65536 +
    // 100 = 2621540.
    EXPECT_EQ(messages[2].param2, (40 << 16) | 100);
}

TEST_F(SdlBackendTest, RendererResetLosesThePrimaryUntilViewUpdateRestoresIt) {
    ASSERT_TRUE(Tavrik.Initialize(0, 720, 720));
    Drain();
    SDL_Event reset{};
    reset.type = SDL_RENDER_TARGETS_RESET;
    sdl->Translate(reset);
    EXPECT_EQ(Tavrik.primary->IsLost(), DDERR_SURFACELOST);
    // Presenting directly does not restore a lost surface; it keeps failing until ViewUpdate has
    // run.
    EXPECT_EQ(Tavrik.primary->BltFast(0, 0, Tavrik.back, 0), DDERR_SURFACELOST);
    testing::internal::CaptureStderr();  // the lost-surface box has no display here
    EXPECT_TRUE(Tavrik.ViewUpdate());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(Tavrik.primary->IsLost(), DD_OK);
    EXPECT_EQ(Tavrik.primary->BltFast(0, 0, Tavrik.back, 0), DD_OK);
    EXPECT_TRUE(Tavrik.CleanUp());
}

// Destroying the window first and releasing its surfaces later is a legal order: the picture
// refuses to present instead of reaching into the freed window.
TEST_F(SdlBackendTest, SurfacesOutliveTheirWindowSafely) {
    ASSERT_TRUE(Tavrik.Initialize(0, 720, 720));
    ASSERT_TRUE(sdl->DestroyWindow(Tavrik.window));
    EXPECT_EQ(sdl->Window(Tavrik.window), nullptr);
    // Only failure is required here, not a particular error code.
    EXPECT_NE(Tavrik.primary->BltFast(0, 0, Tavrik.back, 0), DD_OK);
    platform::SurfaceDesc desc{};
    EXPECT_EQ(Tavrik.primary->GetDesc(&desc), DD_OK);
    // The description can still be asked for, but without a window its width is 0.
    EXPECT_EQ(desc.width, 0);
    EXPECT_TRUE(Tavrik.CleanUp());
}

// Message boxes are shown by a separate helper program that learns of its surroundings through
// environment variables. The fixture clears those variables for each test and puts the earlier
// values back afterwards.
class SdlMessageBoxTest : public SdlBackendTest {
protected:
    void SetUp() override {
        SdlBackendTest::SetUp();
        // No display: a box cannot be shown, whatever machine runs the tests.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "VALDREN_TEST_BOX_STAYS"}) {
            // The value is copied into a string before unsetenv, which may invalidate the pointer
            // getenv returned.
            if (const char* value = getenv(name)) saved.emplace_back(name, value);
            unsetenv(name);
        }
        platform::SdlPlatform::UseMessageBoxHelper(MESSAGE_BOX_HELPER);
    }
    void TearDown() override {
        // The helper's path is set on the class, not on one backend object, so it would carry over
        // into later tests unless cleared.
        platform::SdlPlatform::UseMessageBoxHelper(nullptr);
        // Removed first, since a test may have set it; the loop then restores the value from
        // before the test, if there was one.
        unsetenv("VALDREN_TEST_BOX_STAYS");
        for (const auto& [name, value] : saved) setenv(name.c_str(), value.c_str(), 1);
        SdlBackendTest::TearDown();
    }
    std::vector<std::pair<std::string, std::string>> saved;
};

TEST_F(SdlMessageBoxTest, ABoxThatCannotBeShownReturnsWithTheMessageOnStandardError) {
    testing::internal::CaptureStderr();
    // The box counts as answered with 1, the OK button, even though nobody saw it, so callers need
    // no separate path for a missing display.
    EXPECT_EQ(sdl->MessageBox(0, "Something is wrong.", "Tavrik Error", 0), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Tavrik Error: Something is wrong.\n");
}

TEST_F(SdlMessageBoxTest, ACloseRequestTakesTheBoxAwayAndClosesTheWindow) {
    ASSERT_TRUE(Tavrik.Initialize(0, 720, 720));
    Drain();
    setenv("VALDREN_TEST_BOX_STAYS", "1", 1);  // the helper waits for an answer forever
    SDL_Event quit{};
    quit.type = SDL_QUIT;  // what SIGTERM and SIGINT become
    // Queued before the box opens, so MessageBox must notice it while waiting for the helper;
    // otherwise the call would never return.
    SDL_PushEvent(&quit);
    EXPECT_EQ(sdl->MessageBox(Tavrik.window, "Waiting.", "Tavrik Error", 0), 1);
    const auto messages = Drain();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, WM_CLOSE);
    EXPECT_EQ(messages[0].window, Tavrik.window);
    // The program is ending: a later box is not waited for.
    testing::internal::CaptureStderr();
    // The variable that makes the helper wait is still set, so returning at all shows that this
    // box was not waited for.
    EXPECT_EQ(sdl->MessageBox(0, "Later.", "Tavrik Error", 0), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Tavrik Error: Later.\n");
    EXPECT_TRUE(Tavrik.CleanUp());
}

TEST(SdlKeys, VirtualKeyCodes) {
    const std::pair<int32_t, int> cases[] = {
        {SDLK_RETURN, VK_RETURN}, {SDLK_KP_ENTER, VK_RETURN}, {SDLK_ESCAPE, VK_ESCAPE},
        {SDLK_LEFT, 0x25},        {SDLK_UP, 0x26},            {SDLK_RIGHT, 0x27},
        {SDLK_DOWN, 0x28},        {SDLK_a, 'A'},              {SDLK_z, 'Z'},
        {SDLK_0, '0'},            {SDLK_F10, VK_F10},         {SDLK_PERIOD, 0xBE},
        {SDLK_SPACE, VK_SPACE},   {SDLK_UNKNOWN, 0},          {SDLK_F12, 0x7B},
        {SDLK_KP_0, 0x60},        {SDLK_KP_5, 0x65},          {SDLK_KP_9, 0x69},
        {SDLK_RCTRL, VK_CONTROL}, {SDLK_QUOTE, 0xDE},         {SDLK_KP_DIVIDE, 0x6F},
    };
    // Letters map from SDL's lower case to the upper-case code, 0x61 to 0x41 for A. Keypad digits
    // are 0x60 plus the digit, distinct from the top row, while both Enter keys share one code. A
    // key with no counterpart gives 0.
    for (const auto& [sdlKey, vk] : cases) {
        EXPECT_EQ(platform::SdlPlatform::VirtualKey(sdlKey), vk) << sdlKey;
    }
}

}  // namespace
