// The program's window icon: kValdrenIconSize squared pixels, 0xAARRGGBB, row by row.
#pragma once

#include <cstdint>

extern const int kValdrenIconSize;
extern const uint32_t kValdrenIcon[];
