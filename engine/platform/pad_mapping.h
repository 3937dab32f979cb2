// Gamepads as keys: the d-pad and the left stick are the arrows, the South button Enter, the
// East button and Start Escape. Several pads share one seat: a key is held while any pad holds
// it. Pure and platform-independent; a backend feeds it pad states and posts the key changes
// it returns as key messages, so the game sees a pad exactly as it sees the keyboard.
#pragma once

#include <cstdint>
#include <map>

namespace platform {

// Buttons by position, as the game controller convention names them.
enum class PadButton : uint8_t {
    South, East, West, North, Back, Guide, Start, LeftStick, RightStick, LeftShoulder,
    RightShoulder, DpadUp, DpadDown, DpadLeft, DpadRight,
    Count
};

enum class PadAxis : uint8_t { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

// Stick positions run from -32768 to 32767, right and down positive. Past kStickPress the
// stick holds its arrow; it lets go only once back inside kStickRelease, so a stick resting
// near the threshold does not chatter into repeated presses.
constexpr int kStickPress = 16384;
constexpr int kStickRelease = 12288;

struct PadState {
    uint32_t buttons = 0;  // bit PadButton
    int16_t axes[static_cast<int>(PadAxis::Count)] = {};

    bool Held(PadButton button) const { return buttons >> static_cast<int>(button) & 1u; }
    void Set(PadButton button, bool down);
    int16_t Axis(PadAxis axis) const { return axes[static_cast<int>(axis)]; }
    void SetAxis(PadAxis axis, int16_t value) { axes[static_cast<int>(axis)] = value; }
};

// The keys a pad can hold, in the order their changes are reported.
constexpr int kPadKeyCount = 6;
extern const int kPadKeys[kPadKeyCount];  // Left, Up, Right, Down, Enter, Escape

// Sets of kPadKeys, bit i for kPadKeys[i].
struct PadKeys {
    uint8_t stick = 0;  // the keys the stick alone holds, which its hysteresis remembers
    uint8_t held = 0;   // all the keys the pad holds: stick, d-pad and buttons
};

// The keys a pad in this state holds; stickBefore is what the stick held until now.
PadKeys PadHeldKeys(const PadState& pad, uint8_t stickBefore);

struct KeyChange {
    int key = 0;  // virtual-key code
    bool down = false;
};

struct KeyChanges {
    KeyChange changes[kPadKeyCount];
    int count = 0;
};

// All connected pads together: one shared seat.
class PadSeat {
public:
    // A pad (any id the backend uses) reached a new state. Returns the changes of the seat's
    // held keys, releases before presses, each group in kPadKeys order.
    KeyChanges Update(int32_t pad, const PadState& state);
    // A pad went away: whatever only it held is released.
    KeyChanges Remove(int32_t pad);
    // Keys the seat holds now, as a kPadKeys set.
    uint8_t Held() const { return held_; }
    int Pads() const { return static_cast<int>(pads_.size()); }

private:
    KeyChanges Recombine();

    std::map<int32_t, PadKeys> pads_;
    uint8_t held_ = 0;
};

}  // namespace platform
