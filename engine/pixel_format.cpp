/*
 * Splits the three colour masks of the display into the shifts and widths that pixel code uses.
 */
#include "pixel_format.h"

int32_t redMask, greenMask, blueMask;
int32_t redShift, greenShift, blueShift;
int32_t redBits, greenBits, blueBits;

namespace {

// The 5-6-5 green mask 0x07E0 has lowest bit 5 and highest bit 10: shift 5, bits 6.
void Describe(uint32_t mask, int32_t* shift, int32_t* bits) {
    *shift = 0;
    *bits = 0;
    // The searches below need a set bit to stop at.
    if (mask == 0) return;
    int low = 0;
    while (!(mask & (1u << low))) ++low;
    int high = 31;
    while (!(mask & (1u << high))) --high;
    *shift = low;
    *bits = high - low + 1;
}

}  // namespace

void SetPixelFormat(uint32_t red, uint32_t green, uint32_t blue) {
    redMask = static_cast<int32_t>(red);
    greenMask = static_cast<int32_t>(green);
    blueMask = static_cast<int32_t>(blue);
    Describe(red, &redShift, &redBits);
    Describe(green, &greenShift, &greenBits);
    Describe(blue, &blueShift, &blueBits);
}
