// The display's pixel format, set once when the display starts and read by the image
// conversions and the blending routines. Both 5-6-5 and 5-5-5 displays are served.
#pragma once

#include <cstdint>

extern int32_t redMask, greenMask, blueMask;
extern int32_t redShift, greenShift, blueShift;
extern int32_t redBits, greenBits, blueBits;

// Sets all nine from the three masks (shift = zero bits below the lowest set bit, bits = span
// from the lowest to the highest set bit).
void SetPixelFormat(uint32_t red, uint32_t green, uint32_t blue);
