// Placing the 720 x 720 picture in windows of other sizes, and finding the picture pixel under
// a window pixel: inside, on the black bars, on the picture's edges and outside the window.
#include "platform/letterbox.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::PlacePicture;
using platform::Placement;
using platform::ScaleMode;
using platform::WindowToPicture;

TEST(LetterboxTest, PlacesThePictureCentredWithBars) {
    struct Case {
        int windowWidth, windowHeight;
        ScaleMode mode;
        Placement expected;
    };
    const Case cases[] = {
        {720, 720, ScaleMode::Fit, {0, 0, 720, 720}},
        {1440, 720, ScaleMode::Fit, {360, 0, 720, 720}},     // bars left and right
        {1280, 1024, ScaleMode::Fit, {128, 0, 1024, 1024}},
        {800, 1000, ScaleMode::Fit, {0, 100, 800, 800}},     // bars above and below
        {360, 360, ScaleMode::Fit, {0, 0, 360, 360}},        // smaller than the picture
        {1001, 700, ScaleMode::Fit, {150, 0, 700, 700}},     // odd bar: the extra pixel right
        {1, 1, ScaleMode::Fit, {0, 0, 1, 1}},
        {1920, 1080, ScaleMode::Integer, {600, 180, 720, 720}},
        {1920, 1440, ScaleMode::Integer, {240, 0, 1440, 1440}},
        {2000, 2000, ScaleMode::Integer, {280, 280, 1440, 1440}},
        {2200, 2200, ScaleMode::Integer, {20, 20, 2160, 2160}},
        {700, 900, ScaleMode::Integer, {0, 100, 700, 700}},  // not even 1x: fitted instead
        {0, 720, ScaleMode::Fit, {0, 0, 0, 0}},               // a minimised window
        {720, -5, ScaleMode::Integer, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.windowWidth) + "x" + std::to_string(c.windowHeight));
        const Placement p = PlacePicture(c.windowWidth, c.windowHeight, 720, 720, c.mode);
        EXPECT_EQ(p.x, c.expected.x);
        EXPECT_EQ(p.y, c.expected.y);
        EXPECT_EQ(p.width, c.expected.width);
        EXPECT_EQ(p.height, c.expected.height);
    }
}

TEST(LetterboxTest, MapsWindowPixelsToPicturePixelsAndRefusesTheBars) {
    struct Case {
        int windowWidth, windowHeight;
        ScaleMode mode;
        int x, y;
        bool inside;
        int pictureX, pictureY;
    };
    const Case cases[] = {
        {720, 720, ScaleMode::Fit, 0, 0, true, 0, 0},
        {720, 720, ScaleMode::Fit, 719, 719, true, 719, 719},
        {720, 720, ScaleMode::Fit, 720, 100, false, 0, 0},    // just outside
        {720, 720, ScaleMode::Fit, -1, 100, false, 0, 0},
        {1440, 720, ScaleMode::Fit, 359, 300, false, 0, 0},   // last pixel of the left bar
        {1440, 720, ScaleMode::Fit, 360, 300, true, 0, 300},  // first of the picture
        {1440, 720, ScaleMode::Fit, 1079, 300, true, 719, 300},
        {1440, 720, ScaleMode::Fit, 1080, 300, false, 0, 0},  // first of the right bar
        {800, 1000, ScaleMode::Fit, 400, 99, false, 0, 0},    // top bar
        {800, 1000, ScaleMode::Fit, 400, 100, true, 360, 0},
        {800, 1000, ScaleMode::Fit, 799, 899, true, 719, 719},
        {800, 1000, ScaleMode::Fit, 400, 900, false, 0, 0},   // bottom bar
        {1440, 1440, ScaleMode::Fit, 1, 1, true, 0, 0},       // 2x: two window pixels each
        {1440, 1440, ScaleMode::Fit, 2, 3, true, 1, 1},
        {360, 360, ScaleMode::Fit, 359, 1, true, 718, 2},     // half size: every other one
        {1920, 1080, ScaleMode::Integer, 600, 180, true, 0, 0},
        {1920, 1080, ScaleMode::Integer, 599, 500, false, 0, 0},
        {1920, 1080, ScaleMode::Integer, 1319, 899, true, 719, 719},
        {1920, 1080, ScaleMode::Integer, 1320, 899, false, 0, 0},
        {1920, 1080, ScaleMode::Integer, 900, 179, false, 0, 0},
        {0, 0, ScaleMode::Fit, 0, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.windowWidth) + "x" + std::to_string(c.windowHeight) + " at " +
                     std::to_string(c.x) + "," + std::to_string(c.y));
        const Placement p = PlacePicture(c.windowWidth, c.windowHeight, 720, 720, c.mode);
        int px = -7, py = -7;
        ASSERT_EQ(WindowToPicture(p, 720, 720, c.x, c.y, &px, &py), c.inside);
        if (!c.inside) {
            EXPECT_EQ(px, -7);  // left alone
            continue;
        }
        EXPECT_EQ(px, c.pictureX);
        EXPECT_EQ(py, c.pictureY);
    }
}

// Every window pixel over the picture lands on a picture pixel, and every picture pixel is
// reachable, whatever the scale: a player can point at every tile edge.
TEST(LetterboxTest, EveryPicturePixelIsReachableAtAnyScale) {
    for (int size : {500, 720, 1000, 1441}) {
        const Placement p = PlacePicture(size + 300, size, 720, 720, ScaleMode::Fit);
        std::vector<bool> seen(720, false);
        for (int x = p.x; x < p.x + p.width; ++x) {
            int px = 0, py = 0;
            ASSERT_TRUE(WindowToPicture(p, 720, 720, x, p.y, &px, &py));
            ASSERT_GE(px, 0);
            ASSERT_LT(px, 720);
            seen[px] = true;
        }
        if (size >= 720) {
            for (int i = 0; i < 720; ++i) EXPECT_TRUE(seen[i]) << size << " " << i;
        }
    }
}

}  // namespace

namespace {

// The first window's scale: the largest whole multiple up to the one asked for that fits the
// screen's usable area, never below the picture's own size.
TEST(LetterboxTest, TheFirstWindowKeepsTheLargestWholeScaleThatFits) {
    const struct {
        int requested, areaWidth, areaHeight, expected;
    } cases[] = {
        {8, 1280, 1024 - 30, 1},  // the reported case: 5,760 pixels on a 1280 x 1024 screen
        {8, 3840, 2160 - 40, 2},
        {8, 7680, 4320 - 40, 5},
        {3, 7680, 4320, 3},       // what was asked for, where it fits
        {2, 1440, 1440, 2},       // exactly the area
        {2, 1440, 1439, 1},       // a pixel short
        {1, 640, 480, 1},         // a small screen still gets the picture at its size
        {4, 0, 0, 1},             // no usable area known
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::ScaleThatFits(c.requested, 720, 720, c.areaWidth, c.areaHeight),
                  c.expected)
            << c.requested << " in " << c.areaWidth << " x " << c.areaHeight;
    }
}

}  // namespace
