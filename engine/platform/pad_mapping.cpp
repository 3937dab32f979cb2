/*
 * Turns gamepad states into key presses and releases. PadHeldKeys reduces one pad to a set of key
 * bits, and PadSeat keeps the latest set for each pad, merges them and reports how the merged set
 * differs from the previous one. Each pad's stored stick bits feed its next update, so states must
 * be passed in the order they occur.
 */
#include "platform/pad_mapping.h"

#include "platform/win_constants.h"

namespace platform {

const int kPadKeys[kPadKeyCount] = {win::VK_LEFT, win::VK_UP,     win::VK_RIGHT,
                                    win::VK_DOWN, win::VK_RETURN, win::VK_ESCAPE};

namespace {

// Bit i must stand for kPadKeys[i], because Recombine turns bit positions into key codes by index.
enum KeyBit : uint8_t {
    LEFT = 1u << 0,
    UP = 1u << 1,
    RIGHT = 1u << 2,
    DOWN = 1u << 3,
    ENTER = 1u << 4,
    ESCAPE = 1u << 5,
};

struct ButtonRule {
    PadButton button;
    uint8_t key;
};
constexpr ButtonRule kButtonRules[] = {
    {PadButton::DpadLeft, LEFT}, {PadButton::DpadUp, UP},  {PadButton::DpadRight, RIGHT},
    {PadButton::DpadDown, DOWN}, {PadButton::South, ENTER}, {PadButton::East, ESCAPE},
    {PadButton::Start, ESCAPE},
};

// One direction of the left stick: the axis and which side of the centre holds the key.
struct StickRule {
    PadAxis axis;
    int sign;
    uint8_t key;
};
constexpr StickRule kStickRules[] = {
    {PadAxis::LeftX, -1, LEFT},
    {PadAxis::LeftY, -1, UP},
    {PadAxis::LeftX, +1, RIGHT},
    {PadAxis::LeftY, +1, DOWN},
};

}  // namespace

void PadState::Set(PadButton button, bool down) {
    const uint32_t bit = 1u << static_cast<int>(button);
    buttons = down ? buttons | bit : buttons & ~bit;
}

PadKeys PadHeldKeys(const PadState& pad, uint8_t stickBefore) {
    PadKeys keys;
    for (const StickRule& rule : kStickRules) {
        const int toward = rule.sign * pad.Axis(rule.axis);
        // A held direction gets the lower threshold. LeftX at -17000 presses Left, -13000 keeps it
        // held, and -12288 releases it.
        const int threshold = (stickBefore & rule.key) ? kStickRelease : kStickPress;
        if (toward > threshold) keys.stick |= rule.key;
    }
    keys.held = keys.stick;
    for (const ButtonRule& rule : kButtonRules) {
        if (pad.Held(rule.button)) keys.held |= rule.key;
    }
    return keys;
}

KeyChanges PadSeat::Update(int32_t pad, const PadState& state) {
    // A new pad gets an empty entry here, so its stick starts with the press threshold.
    PadKeys& keys = pads_[pad];
    keys = PadHeldKeys(state, keys.stick);
    return Recombine();
}

KeyChanges PadSeat::Remove(int32_t pad) {
    pads_.erase(pad);
    return Recombine();
}

KeyChanges PadSeat::Recombine() {
    uint8_t now = 0;
    for (const auto& entry : pads_) now |= entry.second.held;
    KeyChanges out;
    // Going from Left to Right reports Left up, then Right down. A key can change in only one of
    // the two passes, so count never exceeds kPadKeyCount.
    for (const bool down : {false, true}) {
        for (int i = 0; i < kPadKeyCount; ++i) {
            const bool was = held_ >> i & 1u;
            const bool is = now >> i & 1u;
            if (was != is && is == down) out.changes[out.count++] = {kPadKeys[i], down};
        }
    }
    // Stored only after both passes, which compare against the old set.
    held_ = now;
    return out;
}

}  // namespace platform
