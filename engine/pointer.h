// The pointer (a mouse): where it is over the picture and which of its buttons are held, as
// the window procedure last heard. The engine only keeps the record; the game decides what
// the pointer does.
#pragma once

#include <cstdint>

struct PointerState {
    int32_t x = -1;  // back-buffer pixel under the pointer; -1, -1 when it is not over the picture
    int32_t y = -1;
    uint8_t left = 0;   // 1 while the left button is held
    uint8_t right = 0;  // 1 while the right button is held
    uint32_t events = 0;  // pointer messages received, so a reader can tell motion from rest
};

// Plain data, constant-initialised: it takes no part in the ordered construction of the
// program's global objects.
extern PointerState Pointer;

// Packs a position as the pointer messages carry it (x low, y high, 16 bits each, signed).
constexpr intptr_t PointerPosition(int x, int y) {
    return static_cast<intptr_t>((static_cast<uint32_t>(static_cast<uint16_t>(x))) |
                                 (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16));
}
