// The mouse and gamepads on the SDL backend with SDL's dummy drivers: synthetic mouse events
// become the pointer's messages in picture pixels, handed out like key changes; SDL's virtual
// joysticks, seen through the game controller API, become key messages, several pads sharing
// one seat, plugged in and out while the program runs.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/engine_fixture.h"
#include "platform/sdl/sdl_platform.h"
#include "pointer.h"

using namespace win;

namespace {

struct Seen {
    unsigned message;
    uintptr_t param1;
    int x, y;  // the position a pointer message carries
    bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Seen& s) {
    return out << "{" << std::hex << s.message << std::dec << " " << s.param1 << " " << s.x << ","
               << s.y << "}";
}

Seen Pointed(unsigned message, int x, int y) { return {message, 0, x, y}; }
Seen Key(unsigned message, int vk) { return {message, static_cast<uintptr_t>(vk), 0, 0}; }

class SdlInputTest : public EngineTest {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The dummy window never has the focus, without which SDL holds pad events back.
        setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
        EngineTest::SetUp();
        sdl = std::make_unique<platform::SdlPlatform>();
        platform::SetHost(sdl.get());
        ASSERT_TRUE(Tavrik.Initialize(0, 720, 720)) << Tavrik.status;
        window = static_cast<uint32_t>(Tavrik.window);
        Turns();
    }
    void TearDown() override {
        for (SDL_Joystick* j : opened) SDL_JoystickClose(j);
        EngineTest::TearDown();
        sdl.reset();
    }

    // The messages of each turn of the main loop until it runs out of them.
    std::vector<std::vector<Seen>> Turns() {
        std::vector<std::vector<Seen>> turns;
        platform::Message m;
        for (int idle = 0; idle < 3;) {
            std::vector<Seen> turn;
            while (sdl->PeekMessage(&m)) {
                const bool pointer = m.message >= WM_MOUSEMOVE && m.message <= WM_RBUTTONUP;
                turn.push_back({m.message, m.param1,
                                pointer ? static_cast<int16_t>(m.param2 & 0xFFFF) : 0,
                                pointer ? static_cast<int16_t>((m.param2 >> 16) & 0xFFFF) : 0});
            }
            if (turn.empty()) {
                ++idle;
            } else {
                idle = 0;
                turns.push_back(turn);
            }
        }
        return turns;
    }
    std::vector<Seen> All() {
        std::vector<Seen> all;
        for (const auto& turn : Turns()) all.insert(all.end(), turn.begin(), turn.end());
        return all;
    }

    void Motion(int x, int y, uint32_t buttons = 0) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = window;
        e.motion.x = x;
        e.motion.y = y;
        e.motion.state = buttons;
        sdl->Translate(e);
    }
    void Button(bool down, uint8_t button, int x, int y) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = window;
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
        sdl->Translate(e);
    }

    // A virtual game controller with every button and axis; returns its device index.
    int AttachPad() {
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
        desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
        desc.name = "Test pad";
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(index, 0) << SDL_GetError();
        SDL_Joystick* joystick = SDL_JoystickOpen(index);
        EXPECT_NE(joystick, nullptr) << SDL_GetError();
        opened.push_back(joystick);
        return index;
    }
    SDL_Joystick* Pad(size_t n) { return opened[n]; }

    std::unique_ptr<platform::SdlPlatform> sdl;
    uint32_t window = 0;
    std::vector<SDL_Joystick*> opened;
};

TEST_F(SdlInputTest, MouseEventsBecomePointerMessagesWithButtonsOnePerFrame) {
    Motion(100, 200);
    Button(true, SDL_BUTTON_LEFT, 101, 201);
    Button(false, SDL_BUTTON_LEFT, 101, 201);
    Button(true, SDL_BUTTON_MIDDLE, 101, 201);  // not one of the game's
    Button(true, SDL_BUTTON_RIGHT, 102, 202);
    Motion(719, 719, SDL_BUTTON_RMASK);
    Button(false, SDL_BUTTON_RIGHT, 719, 719);
    const std::vector<std::vector<Seen>> expected = {
        {Pointed(WM_MOUSEMOVE, 100, 200), Pointed(WM_LBUTTONDOWN, 101, 201)},
        {Pointed(WM_LBUTTONUP, 101, 201)},
        {Pointed(WM_RBUTTONDOWN, 102, 202), Pointed(WM_MOUSEMOVE, 719, 719)},
        {Pointed(WM_RBUTTONUP, 719, 719)},
    };
    EXPECT_EQ(Turns(), expected);
}

TEST_F(SdlInputTest, PositionsAreInPicturePixelsAndTheBarsAreOffThePicture) {
    // A 720 x 360 picture fitted into the 720 x 720 window: bars of 180 above and below.
    sdl->Input().SetPicture(720, 360, platform::ScaleMode::Fit);
    Motion(10, 179);
    Motion(10, 180);
    Motion(719, 539);
    Motion(719, 540);
    Motion(-3, 300);  // outside the window
    // A 360 x 360 picture is drawn twice as large.
    sdl->Input().SetPicture(360, 360, platform::ScaleMode::Fit);
    Motion(301, 599);
    const std::vector<Seen> expected = {
        Pointed(WM_MOUSEMOVE, -1, -1), Pointed(WM_MOUSEMOVE, 10, 0),
        Pointed(WM_MOUSEMOVE, 719, 359), Pointed(WM_MOUSEMOVE, -1, -1),
        Pointed(WM_MOUSEMOVE, -1, -1), Pointed(WM_MOUSEMOVE, 150, 299),
    };
    EXPECT_EQ(All(), expected);
}

TEST_F(SdlInputTest, APointerRestingWhereItWasWhenTheWindowOpenedIsNotMotion) {
    int wx = 0, wy = 0;
    SDL_GetWindowPosition(sdl->Window(Tavrik.window), &wx, &wy);
    sdl->Input().NoteRestingPointer(wx + 300, wy + 400);
    Motion(300, 400);  // the window appeared under it
    Motion(300, 400);
    EXPECT_TRUE(All().empty());
    Motion(301, 400);
    Motion(300, 400);  // moved away and back: the player's
    const std::vector<Seen> expected = {Pointed(WM_MOUSEMOVE, 301, 400),
                                        Pointed(WM_MOUSEMOVE, 300, 400)};
    EXPECT_EQ(All(), expected);
}

TEST_F(SdlInputTest, LeavingTheWindowAndMissedReleases) {
    SDL_Event leave{};
    leave.type = SDL_WINDOWEVENT;
    leave.window.windowID = window;
    leave.window.event = SDL_WINDOWEVENT_LEAVE;
    Button(true, SDL_BUTTON_LEFT, 50, 60);
    sdl->Translate(leave);
    Motion(70, 80);  // back, the button no longer held: its release happened outside
    Button(false, SDL_BUTTON_LEFT, 70, 80);  // a release of nothing
    Button(true, SDL_BUTTON_RIGHT, 70, 80);
    Button(true, SDL_BUTTON_RIGHT, 71, 80);  // pressed again: the release in between was missed
    const std::vector<Seen> expected = {
        Pointed(WM_LBUTTONDOWN, 50, 60), Pointed(WM_MOUSEMOVE, -1, -1),
        Pointed(WM_LBUTTONUP, 70, 80),   Pointed(WM_MOUSEMOVE, 70, 80),
        Pointed(WM_RBUTTONDOWN, 70, 80), Pointed(WM_RBUTTONUP, 71, 80),
        Pointed(WM_RBUTTONDOWN, 71, 80),
    };
    EXPECT_EQ(All(), expected);
}

TEST_F(SdlInputTest, PointerMessagesReachThePointerRecord) {
    Pointer = PointerState{};
    Motion(200, 300);
    Button(true, SDL_BUTTON_LEFT, 200, 300);
    platform::Message m;
    while (sdl->PeekMessage(&m)) sdl->DispatchMessage(m);
    EXPECT_EQ(Pointer.x, 200);
    EXPECT_EQ(Pointer.y, 300);
    EXPECT_EQ(Pointer.left, 1);
    EXPECT_EQ(Pointer.events, 2u);
}

TEST_F(SdlInputTest, AVirtualPadDrivesTheKeysThroughTheControllerMapping) {
    AttachPad();
    All();  // the pad is announced and opened
    ASSERT_EQ(sdl->Input().OpenPads(), 1);
    SDL_JoystickSetVirtualButton(Pad(0), SDL_CONTROLLER_BUTTON_A, 1);
    EXPECT_EQ(All(), std::vector<Seen>{Key(WM_KEYDOWN, VK_RETURN)});
    SDL_JoystickSetVirtualButton(Pad(0), SDL_CONTROLLER_BUTTON_A, 0);
    SDL_JoystickSetVirtualButton(Pad(0), SDL_CONTROLLER_BUTTON_START, 1);
    SDL_JoystickSetVirtualButton(Pad(0), SDL_CONTROLLER_BUTTON_DPAD_UP, 1);
    // One key change a frame, in the order SDL reports the buttons.
    const std::vector<std::vector<Seen>> expected = {
        {Key(WM_KEYUP, VK_RETURN)}, {Key(WM_KEYDOWN, VK_ESCAPE)}, {Key(WM_KEYDOWN, VK_UP)}};
    EXPECT_EQ(Turns(), expected);
    SDL_JoystickSetVirtualButton(Pad(0), SDL_CONTROLLER_BUTTON_START, 0);
    SDL_JoystickSetVirtualButton(Pad(0), SDL_CONTROLLER_BUTTON_DPAD_UP, 0);
    All();
    // The left stick: one press past half way, released back near the centre.
    SDL_JoystickSetVirtualAxis(Pad(0), SDL_CONTROLLER_AXIS_LEFTX, 30000);
    EXPECT_EQ(All(), std::vector<Seen>{Key(WM_KEYDOWN, VK_RIGHT)});
    SDL_JoystickSetVirtualAxis(Pad(0), SDL_CONTROLLER_AXIS_LEFTX, 14000);
    EXPECT_TRUE(All().empty());
    SDL_JoystickSetVirtualAxis(Pad(0), SDL_CONTROLLER_AXIS_LEFTX, 2000);
    EXPECT_EQ(All(), std::vector<Seen>{Key(WM_KEYUP, VK_RIGHT)});
    SDL_JoystickSetVirtualAxis(Pad(0), SDL_CONTROLLER_AXIS_LEFTY, 32767);
    EXPECT_EQ(All(), std::vector<Seen>{Key(WM_KEYDOWN, VK_DOWN)});
}

TEST_F(SdlInputTest, PadsPluggedInAndOutShareOneSeat) {
    AttachPad();
    AttachPad();
    All();
    ASSERT_EQ(sdl->Input().OpenPads(), 2);
    SDL_JoystickSetVirtualButton(Pad(0), SDL_CONTROLLER_BUTTON_B, 1);
    SDL_JoystickSetVirtualButton(Pad(1), SDL_CONTROLLER_BUTTON_B, 1);
    EXPECT_EQ(All(), std::vector<Seen>{Key(WM_KEYDOWN, VK_ESCAPE)});
    SDL_JoystickSetVirtualButton(Pad(0), SDL_CONTROLLER_BUTTON_B, 0);
    EXPECT_TRUE(All().empty());  // the other pad still holds it
    // Unplugging the pad that holds it lets it go.
    SDL_JoystickClose(Pad(1));
    opened.pop_back();
    ASSERT_EQ(SDL_JoystickDetachVirtual(1), 0) << SDL_GetError();
    EXPECT_EQ(All(), std::vector<Seen>{Key(WM_KEYUP, VK_ESCAPE)});
    EXPECT_EQ(sdl->Input().OpenPads(), 1);
    // A pad plugged in while the program runs plays at once.
    AttachPad();
    All();
    EXPECT_EQ(sdl->Input().OpenPads(), 2);
    SDL_JoystickSetVirtualButton(Pad(1), SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1);
    EXPECT_EQ(All(), std::vector<Seen>{Key(WM_KEYDOWN, VK_LEFT)});
}

}  // namespace
