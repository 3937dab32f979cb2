// The input of one frame: everything the game's rules read from the players in one update
// step. The game is deterministic, so the same inputs on the same frames play the same match;
// match records, replays, network play and the computer player all stand on this one
// description of a frame's input. Characters typed into the engine's key buffer are not part of
// it: nothing in the game reads them.
#pragma once

#include <cstdint>

#include "windx.h"

struct PointerInput {
    uint8_t moved = 0;  // a pointer message arrived since the previous frame
    int16_t x = -1;     // back-buffer pixel under the pointer; -1, -1 when not over the picture
    int16_t y = -1;
    uint8_t left = 0;   // buttons held
    uint8_t right = 0;
    bool operator==(const PointerInput&) const = default;
};

struct FrameInput {
    uint8_t keys[256] = {};  // the key table the update step reads: 1 while a key is held
    PointerInput pointer;
    bool operator==(const FrameInput&) const = default;
};

// Reads the engine's live keyboard and pointer: the key table (1 for every held key) and the
// pointer's state and whether it moved since the previous capture.
void CaptureLiveInput(FrameInput* input);

// Runs one update step of the game with the given input: the only place that hands the rules
// a key table and a pointer. The key table is swapped in for the step (with the pointer's clicks
// added as keys) and the live table put back after it.
void StepFrame(const FrameInput& input);

// Forgets what the capture and the pointer control know of earlier frames (a new program
// start, or a test).
void ResetFrameInput();
