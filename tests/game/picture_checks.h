// Compares the locked back buffer with pictures the test knows were drawn at given places.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "board.h"
#include "image.h"
#include "windx.h"

inline uint16_t ImagePixel(const Image& image, int i, int j) {
    return reinterpret_cast<const uint16_t*>(image.pixels)[j * image.width + i];
}

inline uint16_t FramePixel(int x, int y) {
    return Tavrik.frame[y * Tavrik.width + x];
}

// Every window pixel under the picture placed at (x, y) shows the picture where it is not
// transparent (key 0), else what `under(wx, wy)` says lies beneath. Returns how many window
// pixels the picture covers, so a caller can tell a clipped check from an empty one.
template <typename Under>
int ExpectPictureAt(const Image& image, int x, int y, Under under) {
    int covered = 0, wrong = 0;
    for (int j = 0; j < image.height; ++j) {
        for (int i = 0; i < image.width; ++i) {
            const int wx = x + i, wy = y + j;
            if (wx < 0 || wy < 0 || wx >= SCREEN_SIZE || wy >= SCREEN_SIZE) continue;
            ++covered;
            const uint16_t p = ImagePixel(image, i, j);
            const uint16_t want = p != 0 ? p : under(wx, wy);
            if (FramePixel(wx, wy) != want && wrong++ < 5) {
                ADD_FAILURE() << "pixel (" << wx << ", " << wy << ") is " << FramePixel(wx, wy)
                              << ", picture pixel (" << i << ", " << j << ") wants " << want;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
    return covered;
}

// A picture drawn over the cleared (black) buffer.
inline int ExpectPictureOnBlack(const Image& image, int x, int y) {
    return ExpectPictureAt(image, x, y, [](int, int) -> uint16_t { return 0; });
}

inline int LitPixels() {
    int lit = 0;
    for (int y = 0; y < SCREEN_SIZE; ++y)
        for (int x = 0; x < SCREEN_SIZE; ++x) lit += FramePixel(x, y) != 0;
    return lit;
}

inline int OpaquePixels(const Image& image) {
    int opaque = 0;
    for (int j = 0; j < image.height; ++j)
        for (int i = 0; i < image.width; ++i) opaque += ImagePixel(image, i, j) != 0;
    return opaque;
}

inline void WriteFile(const std::string& name, const std::string& text) {
    std::ofstream(name, std::ios::binary) << text;
}
