// The image record: allocation and ownership, blank images, and the load-time conversions
// for each purpose on 5-6-5 and 5-5-5 displays.
#include "image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "pixel_format.h"

namespace {

// One display layout: a bit mask per component, and the largest value each component holds at that
// depth. Green is the only component that differs in range, 63 on 5-6-5 and 31 on 5-5-5, so
// expectations take it from greenMax.
struct Format {
    const char* name;
    uint32_t red, green, blue;
    int redMax, greenMax, blueMax;
};
constexpr Format k565{"5-6-5", 0xF800, 0x07E0, 0x001F, 31, 63, 31};
constexpr Format k555{"5-5-5", 0x7C00, 0x03E0, 0x001F, 31, 31, 31};

// The display format is shared by all images and stays in force until the next call, so a test
// that converts pixels sets it first and does not depend on which test ran before.
void Use(const Format& f) {
    SetPixelFormat(f.red, f.green, f.blue);
}

// Packs components already reduced to display depth; nothing is clamped, so a value above its
// maximum would spill into the neighbouring component. Blue needs no shift because both layouts
// start it at bit 0. On 5-6-5 the shifts are 11 and 5, so (1, 1, 1) gives 0x0800 | 0x0020 | 1 =
// 0x0821.
uint16_t Pixel(const Format& f, int r, int g, int b) {
    auto shift = [](uint32_t mask) {
        // Counts the zero bits below the mask, so the mask must have a bit set or the loop finds
        // no end.
        int s = 0;
        while (!(mask & (1u << s))) ++s;
        return s;
    };
    return static_cast<uint16_t>((r << shift(f.red)) | (g << shift(f.green)) | b);
}

// A 24-bit image as the reader leaves it, with an alpha plane when alphas are given.
void Make24(Image* image, const std::vector<uint8_t>& rgb, const std::vector<uint8_t>& alphas) {
    const int count = static_cast<int>(rgb.size() / 3);
    // The image is one row high. The plane flag, not the alpha pointer, marks file alphas as
    // present, since Allocate gives every non-zero format a plane. When alphas are given there
    // must be one per pixel.
    image->Allocate(count, 1, alphas.empty() ? IMAGE_24BIT : IMAGE_24BIT | IMAGE_ALPHAPLANE);
    std::memcpy(image->pixels, rgb.data(), rgb.size());
    if (!alphas.empty()) std::memcpy(image->alpha, alphas.data(), alphas.size());
}

// Valid only once the pixels are 16-bit; the index runs on from row to row without padding.
uint16_t At(const Image& image, int i) {
    return reinterpret_cast<const uint16_t*>(image.pixels)[i];
}

TEST(ImageTest, ConstructedAndReleasedImagesAreEmpty) {
    Image image;
    EXPECT_EQ(image.pixels, nullptr);
    EXPECT_EQ(image.alpha, nullptr);
    EXPECT_EQ(image.width, 0);
    EXPECT_EQ(image.format, 0);
    Use(k565);
    image.Create(4, 3, DRAW_MASKED);
    image.Release();
    EXPECT_EQ(image.pixels, nullptr);
    EXPECT_EQ(image.alpha, nullptr);
    EXPECT_EQ(image.width, 0);
    EXPECT_EQ(image.height, 0);
    EXPECT_EQ(image.format, 0);
    EXPECT_EQ(image.purpose, DRAW_MASKED);  // kept
}

TEST(ImageTest, AllocateReplacesBuffersAndKeepsAlphaOnlyForFormatZero) {
    Image image;
    image.Allocate(5, 2, IMAGE_24BIT);
    ASSERT_NE(image.pixels, nullptr);
    ASSERT_NE(image.alpha, nullptr);  // every non-zero format gets an alpha plane
    EXPECT_EQ(BytesPerPixel(image.format), 3);
    image.Allocate(7, 3, IMAGE_16BIT | IMAGE_ALPHAPLANE);
    EXPECT_EQ(image.width, 7);
    EXPECT_EQ(image.format, IMAGE_16BIT | IMAGE_ALPHAPLANE);
    // Kept to show that format 0 leaves the very same plane in place, although the image's size
    // changes from 7 x 3 to 2 x 2.
    uint8_t* const alpha = image.alpha;
    image.Allocate(2, 2, 0);
    EXPECT_EQ(image.pixels, nullptr);  // no bytes per pixel
    EXPECT_EQ(image.alpha, alpha);
    EXPECT_EQ(image.format, 0);
    // With both depth bits set, the 16-bit one wins.
    EXPECT_EQ(BytesPerPixel(IMAGE_16BIT | IMAGE_24BIT), 2);
    EXPECT_EQ(BytesPerPixel(IMAGE_ALPHAPLANE), 0);
}

TEST(ImageTest, CreateMakesBlackImagesOfItsPurpose) {
    Use(k565);
    Image solid;
    solid.Create(100, 20, DRAW_SOLID);
    EXPECT_EQ(solid.format, IMAGE_16BIT);
    EXPECT_EQ(solid.purpose, DRAW_SOLID);
    EXPECT_NE(solid.alpha, nullptr);
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(At(solid, i), 0) << i;

    Image masked;
    masked.Create(3, 3, DRAW_MASKED);
    EXPECT_EQ(masked.format, IMAGE_16BIT | IMAGE_ALPHAPLANE);

    // Values that are no drawing purpose are still recorded, but get no buffers.
    for (uint8_t purpose : {uint8_t{0}, uint8_t{5}}) {
        Image odd;
        odd.Create(10, 10, purpose);
        EXPECT_EQ(odd.pixels, nullptr);
        EXPECT_EQ(odd.alpha, nullptr);
        EXPECT_EQ(odd.purpose, purpose);
    }
}

TEST(ImageTest, FillPlacesComponentsUnscaled) {
    for (const Format& f : {k565, k555}) {
        SCOPED_TRACE(f.name);
        Use(f);
        Image image;
        image.Create(3, 2, DRAW_SOLID);
        // Fill takes display-depth values, not 0 to 255: green is 60 on 5-6-5, giving 0xF787, and
        // 28 on 5-5-5, giving 0x7B87.
        image.Fill(30, f.greenMax - 3, 7);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(At(image, i), Pixel(f, 30, f.greenMax - 3, 7));
    }
}

TEST(ImageTest, ConversionKeepsTheTopBitsOfEachComponent) {
    Use(k565);
    Image image;
    Make24(&image, {7, 3, 7, 8, 4, 8, 255, 255, 255, 0x80, 0x40, 0x20}, {});
    image.ApplyPurpose(DRAW_SOLID);
    EXPECT_EQ(image.format, IMAGE_16BIT);
    EXPECT_EQ(At(image, 0), 0);       // below one step of every component
    EXPECT_EQ(At(image, 1), 0x0821);  // one step of each
    EXPECT_EQ(At(image, 2), 0xFFFF);
    EXPECT_EQ(At(image, 3), Pixel(k565, 0x80 >> 3, 0x40 >> 2, 0x20 >> 3));

    Use(k555);
    // Here green drops three bits like the others, so 7 becomes 0, where 5-6-5 would keep 7 >> 2 =
    // 1.
    Make24(&image, {255, 255, 255, 8, 8, 8, 7, 7, 7, 0x80, 0x40, 0x20}, {});
    image.ApplyPurpose(DRAW_SOLID);
    EXPECT_EQ(At(image, 0), 0x7FFF);
    EXPECT_EQ(At(image, 1), Pixel(k555, 1, 1, 1));
    EXPECT_EQ(At(image, 2), 0);
    EXPECT_EQ(At(image, 3), Pixel(k555, 0x80 >> 3, 0x40 >> 3, 0x20 >> 3));
}

TEST(ImageTest, ColorKeyFromTheFileAlpha) {
    Use(k565);
    Image image;
    // Transparent white, opaque black, barely opaque red, opaque grey.
    Make24(&image, {255, 255, 255, 0, 0, 0, 255, 0, 0, 8, 4, 8}, {0, 255, 1, 200});
    image.ApplyPurpose(DRAW_MASKED);
    EXPECT_EQ(image.format, IMAGE_16BIT | IMAGE_COLORKEY);
    EXPECT_EQ(image.alpha, nullptr);
    EXPECT_EQ(At(image, 0), 0);
    EXPECT_EQ(At(image, 1), 1);  // opaque black moves to the smallest non-zero value
    // Alpha only decides between transparent and opaque here: 1 is enough, and the colour is not
    // dimmed by it.
    EXPECT_EQ(At(image, 2), 0xF800);
    EXPECT_EQ(At(image, 3), 0x0821);
}

TEST(ImageTest, WithoutFileAlphaBlackIsTheKey) {
    Use(k565);
    Image image;
    Make24(&image, {7, 3, 7, 8, 4, 8}, {});
    image.ApplyPurpose(DRAW_MASKED);
    // No colour-key flag is set, and the plane from Allocate remains. A nearly black pixel such as
    // (7, 3, 7) reduces to 0 and so becomes the key too.
    EXPECT_EQ(image.format, IMAGE_16BIT);
    EXPECT_NE(image.alpha, nullptr);
    EXPECT_EQ(At(image, 0), 0);
    EXPECT_EQ(At(image, 1), 0x0821);
}

TEST(ImageTest, FileAlphaIsPremultipliedAndStoredInverted) {
    for (uint8_t purpose : {DRAW_ALPHA, DRAW_ADDITIVE}) {
        for (const Format& f : {k565, k555}) {
            SCOPED_TRACE(f.name);
            Use(f);
            Image image;
            Make24(&image, {255, 255, 255, 255, 255, 255, 255, 255, 255}, {255, 0, 128});
            image.ApplyPurpose(purpose);
            EXPECT_EQ(image.format, IMAGE_16BIT | IMAGE_ALPHAPLANE);
            // The component is reduced to display depth before it is scaled. Scaling first would
            // give (255 * 255) >> 8 = 254, then 254 >> 3 = 31 instead of 30.
            auto scaled = [](int c, int a) { return (c * a) >> 8; };
            // Full opacity still loses a little: (31 * 255) >> 8 is 30.
            EXPECT_EQ(At(image, 0), Pixel(f, 30, scaled(f.greenMax, 255), 30));
            EXPECT_EQ(image.alpha[0], 0);
            EXPECT_EQ(At(image, 1), 0);
            EXPECT_EQ(image.alpha[1], 255);
            EXPECT_EQ(At(image, 2), Pixel(f, 15, scaled(f.greenMax, 128), 15));
            // The plane holds 255 - alpha, so 128 is stored as 127 and 0 means fully opaque.
            EXPECT_EQ(image.alpha[2], 127);
        }
    }
}

TEST(ImageTest, BrightnessBecomesOpacityWithoutFileAlpha) {
    Use(k565);
    Image image;
    Make24(&image, {255, 255, 255, 0, 0, 0}, {});
    image.ApplyPurpose(DRAW_ALPHA);
    EXPECT_EQ(image.format, IMAGE_16BIT | IMAGE_ALPHAPLANE);
    // The 125 is the sum of the reduced components, 31 + 63 + 31, so even white stays short of
    // full opacity. The colour is then scaled by it: (31 * 166) >> 8 = 20 and (63 * 166) >> 8 =
    // 40.
    EXPECT_EQ(At(image, 0), Pixel(k565, 20, 40, 20));  // a = 4 * 125 / 3 = 166
    EXPECT_EQ(image.alpha[0], 89);
    EXPECT_EQ(At(image, 1), 0);
    EXPECT_EQ(image.alpha[1], 255);

    Use(k555);
    Make24(&image, {255, 255, 255}, {});
    image.ApplyPurpose(DRAW_ADDITIVE);
    const int a = 124;  // the largest on 5-5-5: 4 * 93 / 3
    // Multiplication binds tighter than the shift: 31 * 124 = 3844, and 3844 >> 8 = 15.
    EXPECT_EQ(At(image, 0), Pixel(k555, 31 * a >> 8, 31 * a >> 8, 31 * a >> 8));
    EXPECT_EQ(image.alpha[0], 255 - a);
}

TEST(ImageTest, EmptyImagesOnlyChangePurposeAndFormat) {
    Use(k565);
    Image image;
    image.ApplyPurpose(DRAW_MASKED);
    EXPECT_EQ(image.format, IMAGE_16BIT);
    EXPECT_EQ(image.purpose, DRAW_MASKED);
    EXPECT_EQ(image.pixels, nullptr);
    EXPECT_EQ(image.alpha, nullptr);

    Image blended;
    blended.ApplyPurpose(DRAW_ALPHA);
    // The format flags describe the layout only; they do not prove that a buffer exists, as the
    // null pixels show.
    EXPECT_EQ(blended.format, IMAGE_16BIT | IMAGE_ALPHAPLANE);
    EXPECT_EQ(blended.pixels, nullptr);

    // Converting a 16-bit image again only replaces the depth bit.
    Image solid;
    solid.Create(2, 2, DRAW_SOLID);
    // An unchanged address shows that the pixels were neither converted nor reallocated.
    uint8_t* const pixels = solid.pixels;
    solid.ConvertFormat(IMAGE_16BIT);
    EXPECT_EQ(solid.pixels, pixels);
    EXPECT_EQ(solid.format, IMAGE_16BIT);
}

}  // namespace
