// How the pointer plays: over the map it moves the cursor to the tile under it (and scrolls the
// view while it rests on an edge tile where the map goes on), over a menu it highlights the
// item under it; a left click is Enter there, a right click Escape. The pointer is read once
// a frame, before the update step, so the keyboard's readers take a click as one key press.
#pragma once

#include <cstdint>

#include "frame_input.h"

// Frames the pointer rests on an edge tile before the view scrolls by one more tile.
constexpr int POINTER_EDGE_FRAMES = 20;

// What the pointer control remembers between frames. It is part of the game's state: it decides
// what the pointer does on the frames to come.
struct PointerMemory {
    int16_t x = -1, y = -1;  // where the previous frame saw the pointer
    uint8_t left = 0, right = 0;
    // A click is held as its key until its button is released: the readers take it once.
    uint8_t enter = 0, escape = 0;
    // The tile the pointer last put the cursor on; -1 before it ever did.
    int32_t column = -1, row = -1;
    int32_t edgeFrames = 0;  // frames rested on an edge tile while the pointer has the cursor
};
const PointerMemory& PointerControlMemory();

// Acts on one frame's pointer for the state now current, and adds the Enter or Escape that a
// held click stands for to the frame's key table (256 entries).
void ApplyPointer(const PointerInput& pointer, uint8_t* keys);

// Forgets the pointer's earlier frames (a new program start, or a test).
void ResetPointerControl();
