/*
 * Computes where a picture lies in a window and maps window pixels back into it. PlacePicture
 * picks a whole-number or proportional size and centres it; WindowToPicture takes that Placement
 * and inverts the scaling. ScaleThatFits stands apart and uses only its arguments. Nothing here
 * keeps state.
 */
#include "platform/letterbox.h"

#include <cstdint>

namespace platform {

namespace {

// Centred in the window; the odd pixel of a bar goes to the right or bottom one.
Placement Centred(int windowWidth, int windowHeight, int width, int height) {
    return {(windowWidth - width) / 2, (windowHeight - height) / 2, width, height};
}

// Cross-multiplying compares the proportions without fractions. A 1920 x 1080 window and a 720 x
// 720 picture give across 1382400 and down 777600, so height decides: width 777600 / 720 = 1080,
// placed at x 420.
Placement Fit(int windowWidth, int windowHeight, int pictureWidth, int pictureHeight) {
    // Compare the proportions in 64 bits: the narrower side decides the scale.
    const int64_t across = static_cast<int64_t>(windowWidth) * pictureHeight;
    const int64_t down = static_cast<int64_t>(windowHeight) * pictureWidth;
    if (across <= down) {
        const int height = static_cast<int>(across / pictureWidth);
        return Centred(windowWidth, windowHeight, windowWidth, height);
    }
    const int width = static_cast<int>(down / pictureHeight);
    return Centred(windowWidth, windowHeight, width, windowHeight);
}

}  // namespace

Placement PlacePicture(int windowWidth, int windowHeight, int pictureWidth, int pictureHeight,
                       ScaleMode mode) {
    if (windowWidth <= 0 || windowHeight <= 0 || pictureWidth <= 0 || pictureHeight <= 0) return {};
    if (mode == ScaleMode::Integer) {
        const int across = windowWidth / pictureWidth;
        const int down = windowHeight / pictureHeight;
        // The smaller multiple fits both ways: 1920 / 720 = 2 and 1080 / 720 = 1 give 1. A factor
        // of 0 falls through to Fit.
        const int factor = across < down ? across : down;
        if (factor >= 1) {
            return Centred(windowWidth, windowHeight, pictureWidth * factor, pictureHeight * factor);
        }
    }
    return Fit(windowWidth, windowHeight, pictureWidth, pictureHeight);
}

bool WindowToPicture(const Placement& placed, int pictureWidth, int pictureHeight, int x, int y,
                     int* pictureX, int* pictureY) {
    const int64_t dx = static_cast<int64_t>(x) - placed.x;
    const int64_t dy = static_cast<int64_t>(y) - placed.y;
    // Rejecting an empty placement also prevents a division by zero below. With dx below
    // placed.width the result stays below pictureWidth: 1079 * 720 / 1080 is 719.
    if (placed.width <= 0 || placed.height <= 0 || dx < 0 || dy < 0 || dx >= placed.width ||
        dy >= placed.height) {
        return false;
    }
    *pictureX = static_cast<int>(dx * pictureWidth / placed.width);
    *pictureY = static_cast<int>(dy * pictureHeight / placed.height);
    return true;
}

int ScaleThatFits(int requested, int pictureWidth, int pictureHeight, int areaWidth,
                  int areaHeight) {
    int scale = requested;
    // Asking for 3 with a 720 x 720 picture in 1920 x 1080 steps down to 1, since 1440 is still
    // too tall.
    while (scale > 1 && (static_cast<int64_t>(pictureWidth) * scale > areaWidth ||
                         static_cast<int64_t>(pictureHeight) * scale > areaHeight)) {
        --scale;
    }
    return scale < 1 ? 1 : scale;
}

}  // namespace platform
