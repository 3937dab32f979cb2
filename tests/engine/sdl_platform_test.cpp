// The SDL backend on SDL's dummy video and audio drivers: the engine starts on it exactly as on
// a desktop, and SDL's events become the window messages the engine expects.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "engine/engine_fixture.h"
#include "platform/sdl_platform.h"

using namespace win;

namespace {

class SdlBackendTest : public EngineTest {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        EngineTest::SetUp();
        sdl = std::make_unique<platform::SdlPlatform>();
        platform::SetHost(sdl.get());
    }
    void TearDown() override {
        EngineTest::TearDown();
        sdl.reset();
    }

    std::vector<platform::Message> Drain() {
        std::vector<platform::Message> out;
        platform::Message m;
        while (sdl->PeekMessage(&m)) out.push_back(m);
        return out;
    }

    std::unique_ptr<platform::SdlPlatform> sdl;
};

TEST_F(SdlBackendTest, StartsA720WindowWithA565BackBuffer) {
    ASSERT_TRUE(Tavrik.Initialize(0, 720, 720)) << Tavrik.status;
    EXPECT_EQ(Tavrik.status, READY);
    EXPECT_EQ(Tavrik.screenDepth, 16);
    int w = 0, h = 0;
    SDL_GetWindowSize(sdl->Window(Tavrik.window), &w, &h);
    EXPECT_EQ(w, 720);
    EXPECT_EQ(h, 720);
    EXPECT_EQ(Tavrik.width, 720);
    EXPECT_EQ(Tavrik.pitchBytes, 1440);
    const std::string log = Log();
    EXPECT_NE(log.find("  WinDX:: Back Buffer NOT A FLIP (BACK) BUFFER.\n"
                       "  WindowsDX: Initialization finished OK.\n  "),
              std::string::npos)
        << log;
    ASSERT_TRUE(Tavrik.LockBuffer());
    Tavrik.ClearBuffer();
    Tavrik.frame[0] = 0xFFFF;
    Tavrik.UnlockBuffer();
    EXPECT_TRUE(Tavrik.ViewUpdate());
    EXPECT_TRUE(Tavrik.CleanUp());
}

TEST_F(SdlBackendTest, KeyEventsBecomeKeyMessagesAndControlCharacters) {
    ASSERT_TRUE(Tavrik.Initialize(0, 720, 720));
    Drain();
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.windowID = static_cast<uint32_t>(Tavrik.window);
    event.key.keysym.sym = SDLK_ESCAPE;
    sdl->Translate(event);
    event.key.keysym.sym = SDLK_LEFT;
    event.key.repeat = 1;  // held keys repeat their key-down
    sdl->Translate(event);
    event.type = SDL_KEYUP;
    sdl->Translate(event);
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = SDLK_x;
    event.key.keysym.mod = KMOD_LALT;  // a system key: not a plain key-down
    sdl->Translate(event);

    // A key-up waits for a frame after its key-down; Drain stops at that frame.
    auto messages = Drain();
    for (const auto& m : Drain()) messages.push_back(m);
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[0].message, WM_KEYDOWN);
    EXPECT_EQ(messages[0].param1, static_cast<uintptr_t>(VK_ESCAPE));
    EXPECT_EQ(messages[1].message, WM_KEYDOWN);
    EXPECT_EQ(messages[1].param1, static_cast<uintptr_t>(VK_LEFT));
    EXPECT_EQ(messages[2].message, WM_SYSKEYDOWN);
    EXPECT_EQ(messages[3].message, WM_KEYUP);

    // Translation adds the character of Enter, Escape, Backspace and Tab.
    sdl->TranslateMessage(messages[0]);
    const auto extra = Drain();
    ASSERT_EQ(extra.size(), 1u);
    EXPECT_EQ(extra[0].message, WM_CHAR);
    EXPECT_EQ(extra[0].param1, 27u);
    sdl->TranslateMessage(messages[1]);
    EXPECT_TRUE(Drain().empty());
}

TEST_F(SdlBackendTest, QuickTapIsSeenByAFrameBeforeItsKeyUp) {
    ASSERT_TRUE(Tavrik.Initialize(0, 720, 720));
    Drain();
    SDL_Event event{};
    event.key.windowID = static_cast<uint32_t>(Tavrik.window);
    event.key.keysym.sym = SDLK_RETURN;
    event.type = SDL_KEYDOWN;
    sdl->Translate(event);
    event.type = SDL_KEYUP;
    sdl->Translate(event);
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = SDLK_UP;
    sdl->Translate(event);

    platform::Message m;
    ASSERT_TRUE(sdl->PeekMessage(&m));
    EXPECT_EQ(m.message, WM_KEYDOWN);
    EXPECT_EQ(m.param1, static_cast<uintptr_t>(VK_RETURN));
    ASSERT_TRUE(sdl->PeekMessage(&m));  // later messages are not held up
    EXPECT_EQ(m.param1, static_cast<uintptr_t>(VK_UP));
    EXPECT_FALSE(sdl->PeekMessage(&m));  // a frame runs with Enter down
    ASSERT_TRUE(sdl->PeekMessage(&m));
    EXPECT_EQ(m.message, WM_KEYUP);
    EXPECT_EQ(m.param1, static_cast<uintptr_t>(VK_RETURN));
    EXPECT_FALSE(sdl->PeekMessage(&m));
}

TEST_F(SdlBackendTest, TextInputBecomesCharacterMessagesOfTheLowByte) {
    ASSERT_TRUE(Tavrik.Initialize(0, 720, 720));
    Drain();
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = static_cast<uint32_t>(Tavrik.window);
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
    EXPECT_EQ(messages[2].param2, (40 << 16) | 100);
}

TEST(SdlKeys, VirtualKeyCodes) {
    const std::pair<int32_t, int> cases[] = {
        {SDLK_RETURN, VK_RETURN}, {SDLK_KP_ENTER, VK_RETURN}, {SDLK_ESCAPE, VK_ESCAPE},
        {SDLK_LEFT, 0x25},        {SDLK_UP, 0x26},            {SDLK_RIGHT, 0x27},
        {SDLK_DOWN, 0x28},        {SDLK_a, 'A'},              {SDLK_z, 'Z'},
        {SDLK_0, '0'},            {SDLK_F10, VK_F10},         {SDLK_PERIOD, 0xBE},
        {SDLK_SPACE, VK_SPACE},   {SDLK_UNKNOWN, 0},
    };
    for (const auto& [sdlKey, vk] : cases) {
        EXPECT_EQ(platform::SdlPlatform::VirtualKey(sdlKey), vk) << sdlKey;
    }
}

}  // namespace
