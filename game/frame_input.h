// The input of one frame: everything the game reads from the players in one update step. The
// game is deterministic, so the same inputs on the same frames play the same match; match
// records, replays and network play all stand on this one description of a frame's input.
#pragma once

#include <cstdint>

#include "windx.h"

struct PointerInput {
    uint8_t moved = 0;  // a pointer message arrived since the previous frame
    int16_t x = -1;     // back-buffer pixel under the pointer; -1, -1 when not over the picture
    int16_t y = -1;
    uint8_t left = 0;   // buttons held
    uint8_t right = 0;
};

struct FrameInput {
    uint8_t keys[256] = {};  // the key table the update step reads: 1 while a key is held
    int32_t typedCount = 0;  // characters typed since the previous frame, oldest first
    uint8_t typed[KEY_BUFFER_SIZE] = {};
    PointerInput pointer;
};

// Reads the engine's live keyboard and pointer: the key table, the characters that reached
// the key buffer since the previous frame, and the pointer's state and whether it moved.
void CaptureLiveInput(FrameInput* input);

// Runs one update step of the game with the given input in place of the live one: the key
// table is swapped in for the step (with the pointer's clicks added as keys) and the live
// table put back after it.
void StepGame(const FrameInput& input);

// Adds a recorded frame's typed characters to the engine's key buffer, as typing them did.
void FeedTypedCharacters(const FrameInput& input);

// Called once a frame after the key buffer is drained, so that the next capture sees only
// the characters typed after it.
void NoteKeyBufferDrained();

// What runs a frame's update instead of StepGame(live): a match recorder, a replay or a
// network match installs one. Null (the default) runs StepGame with the live input.
using FrameHook = void (*)(const FrameInput& live);
void SetFrameHook(FrameHook hook);
FrameHook CurrentFrameHook();

// Forgets what the capture and the pointer control know of earlier frames (a new program
// start, or a test).
void ResetFrameInput();
