// The one encoding of a frame's input, used by match records and network messages alike: the
// changes from the previous frame's input, as operations, each at most once and in this order:
//
//   OP_KEYS     varint count (1..256), then count pairs (u8 key, u8 held 0/1), each key once
//   OP_TYPED    varint count (1..KEY_BUFFER_SIZE), then that many characters: written by
//               records of earlier releases, read and skipped (nothing in the game reads them)
//   OP_POINTER  u8 moved, i16 x, i16 y, u8 left, u8 right (each flag 0/1; x and y inside the
//               picture, or both -1 when the pointer is not over it)
//
// The operations run to the end of their span (a record entry's body, a network message).
#pragma once

#include <cstdint>
#include <string>

#include "byte_io.h"
#include "frame_input.h"

enum InputOp : uint8_t { OP_KEYS = 1, OP_TYPED = 2, OP_POINTER = 3 };

// Appends the operations that turn `before` into `now`; false (nothing appended) when the two
// are the same.
bool PutInputChanges(const FrameInput& before, const FrameInput& now, std::string* out);

// Reads operations to the end of the reader's bytes and applies them to *input. On a value out
// of range, an operation out of order or repeated, or bytes cut short, the reader fails with the
// reason and *input is left as it was. *hadOps tells whether any operation was there.
void ReadInputChanges(bytes::Reader& in, FrameInput* input, bool* hadOps);
