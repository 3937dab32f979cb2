// Gamepads as keys: the mapping of buttons and stick to the arrows, Enter and Escape, the
// stick's dead zone and hysteresis, and several pads sharing one seat.
#include "platform/pad_mapping.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win_constants.h"

namespace {

using platform::KeyChanges;
using platform::PadAxis;
using platform::PadButton;
using platform::PadHeldKeys;
using platform::PadSeat;
using platform::PadState;
using namespace win;

// The keys a set holds, as a string of their names in kPadKeys order.
std::string Names(uint8_t set) {
    static const char* const kNames[] = {"L", "U", "R", "D", "Enter", "Esc"};
    std::string out;
    for (int i = 0; i < platform::kPadKeyCount; ++i) {
        if (set >> i & 1u) out += std::string(out.empty() ? "" : " ") + kNames[i];
    }
    return out;
}

std::string Changes(const KeyChanges& changes) {
    std::string out;
    for (int i = 0; i < changes.count; ++i) {
        if (!out.empty()) out += " ";
        out += (changes.changes[i].down ? "+" : "-") + std::to_string(changes.changes[i].key);
    }
    return out;
}

TEST(PadMappingTest, ButtonsAndStickHoldTheirKeys) {
    struct Case {
        const char* what;
        std::vector<PadButton> buttons;
        int leftX, leftY;
        const char* held;
    };
    const Case cases[] = {
        {"nothing", {}, 0, 0, ""},
        {"d-pad left", {PadButton::DpadLeft}, 0, 0, "L"},
        {"d-pad up", {PadButton::DpadUp}, 0, 0, "U"},
        {"d-pad right", {PadButton::DpadRight}, 0, 0, "R"},
        {"d-pad down", {PadButton::DpadDown}, 0, 0, "D"},
        {"south", {PadButton::South}, 0, 0, "Enter"},
        {"east", {PadButton::East}, 0, 0, "Esc"},
        {"start", {PadButton::Start}, 0, 0, "Esc"},
        {"east and start: one Escape", {PadButton::East, PadButton::Start}, 0, 0, "Esc"},
        {"west, north, shoulders, back, guide: nothing",
         {PadButton::West, PadButton::North, PadButton::LeftShoulder, PadButton::RightShoulder,
          PadButton::Back, PadButton::Guide, PadButton::LeftStick},
         0, 0, ""},
        {"stick inside the dead zone", {}, platform::kStickPress, -platform::kStickPress, ""},
        {"stick just past it, right", {}, platform::kStickPress + 1, 0, "R"},
        {"stick full left", {}, -32768, 0, "L"},
        {"stick full up", {}, 0, -32768, "U"},
        {"stick full down", {}, 0, 32767, "D"},
        {"stick diagonal", {}, 30000, 30000, "R D"},
        {"stick and d-pad together", {PadButton::DpadLeft}, 32767, 0, "L R"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PadState pad;
        for (PadButton b : c.buttons) pad.Set(b, true);
        pad.SetAxis(PadAxis::LeftX, static_cast<int16_t>(c.leftX));
        pad.SetAxis(PadAxis::LeftY, static_cast<int16_t>(c.leftY));
        EXPECT_EQ(Names(PadHeldKeys(pad, 0).held), c.held);
    }
}

TEST(PadMappingTest, TheRightStickAndTriggersHoldNothing) {
    PadState pad;
    for (PadAxis axis : {PadAxis::RightX, PadAxis::RightY, PadAxis::LeftTrigger, PadAxis::RightTrigger}) {
        pad.SetAxis(axis, 32767);
    }
    EXPECT_EQ(PadHeldKeys(pad, 0).held, 0);
}

// Past the press threshold the stick holds its arrow; it lets go only inside the release
// threshold, so a stick wavering around the press threshold is one press.
TEST(PadMappingTest, TheStickPressesOnceAndReleasesBackInTheCentre) {
    PadSeat seat;
    PadState pad;
    std::string log;
    for (int x : {10000, 17000, 15000, 16500, 13000, 12000, 17000, -20000, 0}) {
        pad.SetAxis(PadAxis::LeftX, static_cast<int16_t>(x));
        const std::string changes = Changes(seat.Update(0, pad));
        log += std::to_string(x) + ":" + changes + " ";
    }
    EXPECT_EQ(log, "10000: 17000:+39 15000: 16500: 13000: 12000:-39 17000:+39 -20000:-39 +37 0:-37 ");
}

TEST(PadMappingTest, SeveralPadsHoldTheSameKeysUntilTheLastLetsGo) {
    PadSeat seat;
    PadState a, b;
    a.Set(PadButton::South, true);
    EXPECT_EQ(Changes(seat.Update(1, a)), "+13");
    b.Set(PadButton::South, true);
    EXPECT_EQ(Changes(seat.Update(7, b)), "");  // already held by the seat
    a.Set(PadButton::South, false);
    EXPECT_EQ(Changes(seat.Update(1, a)), "");  // pad 7 still holds it
    b.Set(PadButton::South, false);
    b.Set(PadButton::DpadDown, true);
    EXPECT_EQ(Changes(seat.Update(7, b)), "-13 +40");  // releases first
    EXPECT_EQ(seat.Pads(), 2);
    // Unplugging a pad lets go of what only it held.
    a.Set(PadButton::DpadDown, true);
    a.Set(PadButton::East, true);
    EXPECT_EQ(Changes(seat.Update(1, a)), "+27");
    EXPECT_EQ(Changes(seat.Remove(7)), "");
    EXPECT_EQ(Changes(seat.Remove(1)), "-40 -27");
    EXPECT_EQ(seat.Held(), 0);
    EXPECT_EQ(Changes(seat.Remove(3)), "");  // a pad the seat never saw
}

TEST(PadMappingTest, ChangesComeInKeyOrder) {
    PadSeat seat;
    PadState pad;
    for (PadButton b : {PadButton::Start, PadButton::South, PadButton::DpadDown, PadButton::DpadRight,
                        PadButton::DpadUp, PadButton::DpadLeft}) {
        pad.Set(b, true);
    }
    EXPECT_EQ(Changes(seat.Update(0, pad)), "+37 +38 +39 +40 +13 +27");
    EXPECT_EQ(Changes(seat.Update(0, PadState{})), "-37 -38 -39 -40 -13 -27");
}

}  // namespace
