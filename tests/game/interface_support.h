// Support for the interface objects' tests: the engine started on the in-memory backend, keys
// held by hand, and a frame composed by hand from the game's own pictures at the positions the
// layout prescribes, compared pixel by pixel with what the object drew.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "bitmap_font.h"
#include "game_fixture.h"
#include "image.h"
#include "windx.h"

class InterfaceTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        ASSERT_TRUE(Tavrik.Initialize(0, 720, 720));
    }

    // The keys down for the next read; every other key is up.
    static void HoldOnly(std::initializer_list<int> keys) {
        std::memset(Tavrik.keyState, 0, sizeof Tavrik.keyState);
        for (int key : keys) Tavrik.keyState[key] = 1;
    }
};

class ExpectedFrame {
  public:
    static constexpr int kSize = 720;

    ExpectedFrame() : pixels_(kSize * kSize, 0) {}

    void Solid(const Image& image, int x, int y) { Put(image, x, y, false); }
    void Masked(const Image& image, int x, int y) { Put(image, x, y, true); }

    // A glyph by character, as the font shows it; characters without one leave nothing.
    void Glyph(const BitmapFont& font, char c, int x, int y) {
        const int index = GlyphIndex(c);
        if (index >= 0) Masked(font.glyphs[index], x, y);
    }

    // One line of text, 15 pixels per character; the caller splits wrapped texts itself.
    void Text(const BitmapFont& font, const char* text, int x, int y) {
        for (int i = 0; text[i]; ++i) Glyph(font, text[i], x + 15 * i, y);
    }

    // The back buffer against this frame: every pixel of the window.
    ::testing::AssertionResult MatchesBuffer() const {
        int mismatches = 0;
        int firstX = -1, firstY = -1;
        int left = kSize, top = kSize, right = -1, bottom = -1;
        uint16_t got = 0, want = 0;
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                const uint16_t drawn = Tavrik.frame[y * Tavrik.width + x];
                if (drawn == pixels_[y * kSize + x]) continue;
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
                if (mismatches++ == 0) {
                    firstX = x, firstY = y, got = drawn, want = pixels_[y * kSize + x];
                }
            }
        }
        if (mismatches == 0) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << mismatches << " pixels differ; first at (" << firstX << ", " << firstY
               << "): drawn " << got << ", expected " << want << "; all within (" << left << ", "
               << top << ")-(" << right << ", " << bottom << ")";
    }

  private:
    void Put(const Image& image, int x, int y, bool masked) {
        EXPECT_TRUE(image.pixels) << "picture not loaded";
        if (!image.pixels) return;
        for (int row = 0; row < image.height; ++row) {
            for (int col = 0; col < image.width; ++col) {
                const int sx = x + col, sy = y + row;
                if (sx < 0 || sy < 0 || sx >= kSize || sy >= kSize) continue;
                uint16_t p;
                std::memcpy(&p, image.pixels + 2 * (row * image.width + col), 2);
                if (masked && p == 0) continue;
                pixels_[sy * kSize + sx] = p;
            }
        }
    }

    std::vector<uint16_t> pixels_;
};
