// The drawing routines: clipping against the engine's rectangle (checked against a plain
// per-pixel model), the purpose check and its report, and the blending rules on 5-6-5 and
// 5-5-5 displays.
#include "draw_routines.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "engine/engine_fixture.h"
#include "pixel_format.h"

namespace {

// The visible area is 16 by 12, but rows lie 20 apart, so the buffer holds 240 pixels and each row
// ends in four padding columns that a clipped draw must leave alone.
constexpr int kBufferWidth = 16;
constexpr int kBufferHeight = 12;
constexpr int kStride = 20;  // rows wider than the visible width, as a padded surface has
// Cannot be mistaken for a pixel written by Pattern: those values end at width * height, 475 for
// the largest image made with it.
constexpr uint16_t kUntouched = 0xBEEF;

// Points Tavrik at a plain vector instead of a surface made by Initialize, so a test can compare
// the pixels after a draw. Format, clipping edges and status are set again before each test,
// because Tavrik is shared by all of them.
class DrawTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        std::fflush(DebugLog.stream);  // the header, so that new records can be told apart
        Use565();
        InstallDrawRoutines16(&Tavrik.drawSlots);
        buffer.assign(kStride * kBufferHeight, kUntouched);
        Tavrik.frame = buffer.data();
        // width carries the distance between rows, not the visible width; clipRight and
        // clipBottom, both inclusive, mark where the visible part ends.
        Tavrik.width = kStride;
        Tavrik.height = kBufferHeight;
        Tavrik.clipLeft = 0;
        Tavrik.clipTop = 0;
        Tavrik.clipRight = kBufferWidth - 1;
        Tavrik.clipBottom = kBufferHeight - 1;
        Tavrik.status = READY;
    }
    static void Use565() { SetPixelFormat(0xF800, 0x07E0, 0x001F); }
    static void Use555() { SetPixelFormat(0x7C00, 0x03E0, 0x001F); }

    // An image whose pixel values tell their position; every fifth pixel is 0 (the key).
    static void Pattern(Image* image, int width, int height, uint8_t purpose) {
        // In a 5 by 4 image row 1 reads 0, 7, 8, 9, 10: index 5 is a multiple of five, the others
        // hold their index plus one. A drawn pixel therefore shows which image position it came
        // from.
        image->Create(width, height, purpose);
        if (!image->pixels) return;  // purposes outside 1..4 get no buffers
        uint16_t* p = reinterpret_cast<uint16_t*>(image->pixels);
        for (int i = 0; i < width * height; ++i)
            p[i] = i % 5 == 0 ? 0 : static_cast<uint16_t>(i + 1);
    }

    // What drawing at (x, y) must leave: every image pixel whose place is inside the
    // clipping rectangle, and nothing else.
    std::vector<uint16_t> Model(int x, int y, const Image& image, bool keyed) const {
        std::vector<uint16_t> expected(kStride * kBufferHeight, kUntouched);
        const uint16_t* p = reinterpret_cast<const uint16_t*>(image.pixels);
        for (int j = 0; j < image.height; ++j) {
            for (int i = 0; i < image.width; ++i) {
                // Added as long, since a far placement can pass the range of int: x = INT_MAX - 2
                // with i = 4 gives INT_MAX + 2, which must count as off the right side rather than
                // wrap round to the left.
                const long bx = long{x} + i, by = long{y} + j;
                if (bx < Tavrik.clipLeft || bx > Tavrik.clipRight || by < Tavrik.clipTop ||
                    by > Tavrik.clipBottom) {
                    continue;
                }
                const uint16_t s = p[j * image.width + i];
                if (keyed && s == 0) continue;
                expected[by * kStride + bx] = s;
            }
        }
        return expected;
    }

    // Assigning the size the vector already has keeps its storage, so Tavrik.frame stays valid.
    // Growing it here could leave that pointer dangling.
    void Fill(uint16_t value) { buffer.assign(buffer.size(), value); }
    uint16_t& At(int x, int y) { return buffer[y * kStride + x]; }

    std::vector<uint16_t> buffer;
};

struct Placement {
    const char* what;
    int x, y, width, height;
};

// The edge cases differ by one pixel. Width 5 at x = -4 covers columns -4 to 0, so one column is
// drawn; at x = -5 it covers -5 to -1 and nothing is. At (13, 10) three columns and two rows
// remain.
const Placement kPlacements[] = {
    {"inside", 3, 2, 5, 4},
    {"left part off the buffer", -3, 2, 5, 4},
    {"top part off", 4, -2, 5, 4},
    {"across the right and bottom edges", 13, 10, 5, 4},
    {"larger than the buffer on all four sides", -4, -3, 25, 19},
    {"right edge exactly at clipLeft", -4, 1, 5, 3},
    {"one pixel further left", -5, 1, 5, 3},
    {"bottom edge exactly at clipTop", 2, -3, 3, 4},
    {"just past the bottom right corner", 16, 12, 3, 3},
    {"far outside", INT_MIN + 5, INT_MAX - 5, 5, 4},
    {"far outside the other way", INT_MAX - 2, INT_MIN, 5, 4},
    {"zero width", 3, 3, 0, 4},
    {"zero height", 3, 3, 4, 0},
};

TEST_F(DrawTest, SolidAndMaskedDrawExactlyTheVisiblePart) {
    for (const Placement& c : kPlacements) {
        SCOPED_TRACE(c.what);
        for (bool masked : {false, true}) {
            Image image;
            Pattern(&image, c.width, c.height, masked ? DRAW_MASKED : DRAW_SOLID);
            Fill(kUntouched);
            const int result =
                masked ? Tavrik.DrawMasked(c.x, c.y, &image) : Tavrik.DrawSolid(c.x, c.y, &image);
            // A draw that is clipped away entirely, or has zero width or height, still returns 1;
            // a result of 0 means misuse.
            EXPECT_EQ(result, 1);
            EXPECT_EQ(buffer, Model(c.x, c.y, image, masked)) << (masked ? "masked" : "solid");
        }
    }
    EXPECT_TRUE(host.messageBoxes.empty());
}

// Masked rows go eight pixels at a time, the last eight laid over the row's end; every
// visible width from 1 to 40 (short rows, one group, groups with and without an overlapping
// last one), at every offset into the row, keys exactly the pixels a per-pixel rule keys.
TEST_F(DrawTest, MaskedRowsOfEveryWidthKeyTheSamePixels) {
    // Wider than any placement needs: width 40 at x = 5 ends at column 44. Columns are therefore
    // clipped at the left edge alone, where x = -3 cuts up to three pixels off each row.
    constexpr int kWide = 48;
    std::vector<uint16_t> wide;
    Tavrik.width = kWide;
    Tavrik.clipRight = kWide - 1;
    Tavrik.clipBottom = 1;
    for (int width = 1; width <= 40; ++width) {
        for (int x = -3; x <= 5; ++x) {
            SCOPED_TRACE(testing::Message() << "width " << width << " at " << x);
            Image image;
            Pattern(&image, width, 2, DRAW_MASKED);
            wide.assign(kWide * 2, kUntouched);
            Tavrik.frame = wide.data();
            ASSERT_EQ(Tavrik.DrawMasked(x, 0, &image), 1);
            const uint16_t* p = reinterpret_cast<const uint16_t*>(image.pixels);
            for (int row = 0; row < 2; ++row) {
                for (int bx = 0; bx < kWide; ++bx) {
                    const int i = bx - x;
                    const bool inside = i >= 0 && i < width;
                    const uint16_t s = inside ? p[row * width + i] : 0;
                    // An s of 0 stands for both a place outside the image and a key pixel inside
                    // it; in either case the background must survive.
                    ASSERT_EQ(wide[row * kWide + bx], s ? s : kUntouched) << bx << ", " << row;
                }
            }
        }
    }
}

// The offsets are counted in pixels from the start of the buffer and of the image. At (-3, 2)
// drawing starts two strides down, at 40, and enters the image at column 3, leaving 5 - 3 = 2
// columns.
TEST_F(DrawTest, ClipImageGivesOffsetsAndVisibleSize) {
    Image image;
    image.Create(5, 4, DRAW_SOLID);
    ClipResult clip;
    // Left part off: the first visible pixel is image column 3, at buffer column 0.
    ASSERT_TRUE(ClipImage(-3, 2, &image, &clip));
    EXPECT_EQ(clip.bufferOffset, 2 * kStride);
    EXPECT_EQ(clip.imageOffset, 3);
    EXPECT_EQ(clip.visibleWidth, 2);
    EXPECT_EQ(clip.visibleHeight, 4);
    // Larger on all sides: exactly the clipping rectangle.
    image.Create(25, 19, DRAW_SOLID);
    ASSERT_TRUE(ClipImage(-4, -3, &image, &clip));
    EXPECT_EQ(clip.bufferOffset, 0);
    // Three hidden rows of 25 and four hidden columns: the first pixel read is at 79.
    EXPECT_EQ(clip.imageOffset, 4 + 3 * 25);
    EXPECT_EQ(clip.visibleWidth, kBufferWidth);
    EXPECT_EQ(clip.visibleHeight, kBufferHeight);
    // Width 25 at x = -25 ends at column -1, just outside; at -24 it ends at column 0, so exactly
    // one column shows.
    EXPECT_FALSE(ClipImage(-25, 0, &image, &clip));
    EXPECT_TRUE(ClipImage(-24, 0, &image, &clip));
    EXPECT_EQ(clip.visibleWidth, 1);
}

TEST_F(DrawTest, MaskedSkipsOnlyPureBlack) {
    Image image;
    image.Create(3, 1, DRAW_MASKED);
    const uint16_t pixels[3] = {0x0000, 0x0001, 0xFFFF};
    std::memcpy(image.pixels, pixels, sizeof pixels);
    Fill(0x1234);
    EXPECT_EQ(Tavrik.DrawMasked(0, 0, &image), 1);
    EXPECT_EQ(At(0, 0), 0x1234);
    EXPECT_EQ(At(1, 0), 0x0001);
    EXPECT_EQ(At(2, 0), 0xFFFF);
}

// Each routine is tried with the five purposes that are not its own and once with a null image,
// which makes 24 reports in all. Repeats are not held back: every call must show its box.
TEST_F(DrawTest, MisusedImagesAreReportedOnEveryCall) {
    const std::string report =
        "Unable to start Tavrik.\n\nError: IMAGEUSE_FAILED (Image used incorrectly)\n\nPurpose of "
        "image on load does not match its use. Images loaded with DRAW_ALPHA must be drawn with "
        "DrawAlpha. Images loaded with DRAW_MASKED must be drawn with DrawMasked. Etc.";
    using Draw = int (WinDX::*)(int, int, Image*);
    const struct {
        Draw draw;
        uint8_t own;
    } routines[] = {{&WinDX::DrawSolid, DRAW_SOLID},
                    {&WinDX::DrawMasked, DRAW_MASKED},
                    {&WinDX::DrawAlpha, DRAW_ALPHA},
                    {&WinDX::DrawAdditive, DRAW_ADDITIVE}};
    size_t reports = 0;
    for (const auto& r : routines) {
        for (uint8_t purpose : {0, 1, 2, 3, 4, 5}) {
            if (purpose == r.own) continue;
            Image image;
            Pattern(&image, 4, 4, purpose);
            // Put back to READY first, so that the check after the call proves this call set the
            // error, not an earlier one.
            Tavrik.status = READY;
            const size_t logBefore = Log().size();
            EXPECT_EQ((Tavrik.*r.draw)(1, 1, &image), 0);
            EXPECT_EQ(Tavrik.status, IMAGEUSE_FAILED);
            EXPECT_EQ(Log().substr(logBefore),
                      "Tavrik Error: IMAGEUSE_FAILED (Image used incorrectly)\n  ");
            ++reports;
        }
        EXPECT_EQ((Tavrik.*r.draw)(1, 1, nullptr), 0);
        ++reports;
    }
    EXPECT_EQ(buffer, std::vector<uint16_t>(buffer.size(), kUntouched));  // nothing drawn
    ASSERT_EQ(host.messageBoxes.size(), reports);
    for (const auto& box : host.messageBoxes) {
        EXPECT_EQ(box.owner, 0u);
        EXPECT_EQ(box.caption, "Tavrik");
        EXPECT_EQ(box.text, report);
    }
}

// The purpose matches here, so this is no misuse: a missing pixel or alpha buffer makes the draw
// do nothing, yet return 1 and report nothing.
TEST_F(DrawTest, ImagesWithoutTheirBuffersDrawNothing) {
    Image empty;
    empty.purpose = DRAW_SOLID;
    EXPECT_EQ(Tavrik.DrawSolid(0, 0, &empty), 1);
    Image noAlpha;
    Pattern(&noAlpha, 2, 2, DRAW_MASKED);
    noAlpha.purpose = DRAW_ALPHA;
    std::free(noAlpha.alpha);
    noAlpha.alpha = nullptr;
    EXPECT_EQ(Tavrik.DrawAlpha(0, 0, &noAlpha), 1);
    noAlpha.purpose = DRAW_ADDITIVE;
    EXPECT_EQ(Tavrik.DrawAdditive(0, 0, &noAlpha), 1);
    EXPECT_EQ(buffer, std::vector<uint16_t>(buffer.size(), kUntouched));
    EXPECT_TRUE(host.messageBoxes.empty());
}

// Uses the shifts for the current pixel format, so call it after Use565 or Use555. Nothing is
// masked: a component too large for its field runs into the next one, as green 32 would in 5-5-5.
uint16_t Rgb(int r, int g, int b) {
    return static_cast<uint16_t>((r << redShift) | (g << greenShift) | (b << blueShift));
}

TEST_F(DrawTest, AlphaKeepsTheStoredShareOfTheBuffer) {
    for (bool is565 : {true, false}) {
        SCOPED_TRACE(is565 ? "5-6-5" : "5-5-5");
        is565 ? Use565() : Use555();
        const int greenMax = is565 ? 63 : 31;
        Image image;
        image.Create(3, 1, DRAW_ALPHA);
        const uint16_t s = Rgb(1, 2, 3);
        uint16_t* p = reinterpret_cast<uint16_t*>(image.pixels);
        p[0] = p[1] = p[2] = s;
        image.alpha[0] = 255;
        image.alpha[1] = 0;
        image.alpha[2] = 128;
        // With a white buffer each share is easy to read: 255 leaves the buffer as it was and adds
        // no S, 0 leaves S alone, and 128 gives 31 / 2 + 1 = 16 for red.
        Fill(Rgb(31, greenMax, 31));
        EXPECT_EQ(Tavrik.DrawAlpha(0, 0, &image), 1);
        EXPECT_EQ(At(0, 0), Rgb(31, greenMax, 31));
        EXPECT_EQ(At(1, 0), s);
        // Each component halved, rounded down, then S added.
        EXPECT_EQ(At(2, 0), Rgb(15 + 1, greenMax / 2 + 2, 15 + 3));
    }
}

TEST_F(DrawTest, AdditiveAddsEachComponentUpToItsMaximum) {
    for (bool is565 : {true, false}) {
        SCOPED_TRACE(is565 ? "5-6-5" : "5-5-5");
        is565 ? Use565() : Use555();
        // g + g fits the green field while 2g + 2g does not: 32 + 32 = 64 must stop at 63 in
        // 5-6-5, and 16 + 16 = 32 at 31 in 5-5-5. Red and blue do the same with 8 and 16. Without
        // the limit the sum would carry out of its field.
        const int g = is565 ? 16 : 8;
        const int greenMax = is565 ? 63 : 31;
        const uint16_t white = Rgb(31, greenMax, 31);
        Image image;
        image.Create(5, 1, DRAW_ADDITIVE);
        uint16_t* p = reinterpret_cast<uint16_t*>(image.pixels);
        p[0] = Rgb(8, g, 8);
        p[1] = Rgb(16, 2 * g, 16);
        p[2] = Rgb(8, g, 8);
        p[3] = 0;
        p[4] = Rgb(8, g, 8);
        std::memset(image.alpha, 0, 5);
        image.alpha[4] = 255;  // no opacity at all: adds nothing
        At(0, 0) = Rgb(8, g, 8);
        At(1, 0) = Rgb(16, 2 * g, 16);
        At(2, 0) = white;
        At(3, 0) = 0x1234;
        At(4, 0) = 0x1234;
        EXPECT_EQ(Tavrik.DrawAdditive(0, 0, &image), 1);
        EXPECT_EQ(At(0, 0), Rgb(16, 2 * g, 16));
        EXPECT_EQ(At(1, 0), white);
        EXPECT_EQ(At(2, 0), white);
        EXPECT_EQ(At(3, 0), 0x1234);
        EXPECT_EQ(At(4, 0), 0x1234);
    }
}

TEST_F(DrawTest, SetPixelWritesFiveBitsEachWithoutClipping) {
    EXPECT_EQ(Tavrik.drawSlots.setPixel(2, 3, 31, 1, 4), 1);
    // 1024 and 32 put red at bit 10 and green at bit 5: 31744 + 32 + 4 = 31780. Rgb would not give
    // this value, as it follows the 5-6-5 format that SetUp chose.
    EXPECT_EQ(At(2, 3), 31 * 1024 + 1 * 32 + 4);
    // Padding columns past clipRight can be reached: the caller owns the bounds.
    EXPECT_EQ(Tavrik.drawSlots.setPixel(kStride - 1, 0, 0, 0, 1), 1);
    EXPECT_EQ(At(kStride - 1, 0), 1);
}

}  // namespace
