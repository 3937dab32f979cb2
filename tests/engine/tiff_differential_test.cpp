// Pictures written by libtiff in every layout the reader supports load to the bytes libtiff
// reads back from them: its decoded samples cut to their most significant byte, and for the
// 8-bit and bilevel layouts its own RGBA conversion as well.
#ifdef VALDREN_HAVE_LIBTIFF

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/engine_fixture.h"
#include "engine/tiff_fixtures.h"
#include "tiff_loader.h"

namespace {

// Writes small pictures with libtiff and checks that the engine's loader gets the same pixels from
// them as libtiff does. Each layout in the table is written in both byte orders and with two strip
// sizes, and each file is then read by TiffLoader and by libtiff's scanline calls. For 8-bit and
// bilevel layouts libtiff's RGBA conversion gives a third reading. All readers return the same
// Pixels form, so the results can be compared directly.
struct Layout {
    const char* what;
    int samples, bits, photometric;
};

// The number of samples also decides about alpha: with 2 or 4 samples the last one is alpha, and
// the code below tests for just those counts.
constexpr Layout kLayouts[] = {
    {"RGB 8", 3, 8, PHOTOMETRIC_RGB},
    {"RGB 16", 3, 16, PHOTOMETRIC_RGB},
    {"RGB 32", 3, 32, PHOTOMETRIC_RGB},
    {"RGBA 8", 4, 8, PHOTOMETRIC_RGB},
    {"RGBA 16", 4, 16, PHOTOMETRIC_RGB},
    {"RGBA 32", 4, 32, PHOTOMETRIC_RGB},
    {"grey 8", 1, 8, PHOTOMETRIC_MINISBLACK},
    {"grey 16", 1, 16, PHOTOMETRIC_MINISBLACK},
    {"grey 32", 1, 32, PHOTOMETRIC_MINISBLACK},
    {"grey 8 white is zero", 1, 8, PHOTOMETRIC_MINISWHITE},
    {"grey alpha 8", 2, 8, PHOTOMETRIC_MINISBLACK},
    {"grey alpha 16", 2, 16, PHOTOMETRIC_MINISBLACK},
    {"grey alpha 32", 2, 32, PHOTOMETRIC_MINISBLACK},
    {"bilevel", 1, 1, PHOTOMETRIC_MINISBLACK},
    {"bilevel white is zero", 1, 1, PHOTOMETRIC_MINISWHITE},
};

constexpr int kWidth = 13;  // not a whole number of bilevel bytes
constexpr int kHeight = 11;

// Rounds up to whole bytes, which matters for the bilevel rows: 13 bits give (13 + 7) / 8 = 2
// bytes. An RGB 16 row has 624 bits, exactly 78 bytes.
int RowBytes(const Layout& l) {
    return (kWidth * l.samples * l.bits + 7) / 8;
}

void WriteWithLibtiff(const std::string& path, const Layout& l, bool bigEndian, int rowsPerStrip) {
    // The second letter of the mode sets the file's byte order, b for big-endian and l for
    // little-endian, whatever the machine's own order is.
    TIFF* tif = TIFFOpen(path.c_str(), bigEndian ? "wb" : "wl");
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kWidth);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kHeight);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, l.bits);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, l.samples);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, l.photometric);
    // Samples of one pixel lie side by side; the index computed in ReadScanlines relies on this.
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
    if (l.samples == 2 || l.samples == 4) {
        // Associated alpha, so that libtiff's RGBA conversion passes colour through unchanged.
        const uint16_t extra[] = {EXTRASAMPLE_ASSOCALPHA};
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    for (int row = 0; row < kHeight; ++row) {
        // Native-order samples; libtiff stores them in the file's order.
        std::vector<uint8_t> line = fixtures::PatternBytes(static_cast<size_t>(RowBytes(l)),
                                                           static_cast<uint32_t>(row + 1));
        ASSERT_EQ(TIFFWriteScanline(tif, line.data(), static_cast<uint32_t>(row), 0), 1);
    }
    TIFFClose(tif);
}

// Three colour bytes and one alpha byte per pixel, rows from the top down. Alpha stays empty for
// layouts without it, so those compare equal as empty vectors.
struct Pixels {
    std::vector<uint8_t> rgb, alpha;
};

// libtiff's decoded samples, each cut to its most significant byte.
Pixels ReadScanlines(const std::string& path, const Layout& l) {
    Pixels p;
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    // A file that cannot be opened gives empty pixels, and a failed row below gives too few; the
    // size check in the test catches both.
    if (!tif) return p;
    std::vector<uint8_t> line(static_cast<size_t>(TIFFScanlineSize(tif)));
    for (int row = 0; row < kHeight; ++row) {
        if (TIFFReadScanline(tif, line.data(), static_cast<uint32_t>(row), 0) != 1) break;
        auto sample = [&](int x, int k) -> uint8_t {
            // Position of the sample within the row, counted in samples. For bilevel rows that is
            // also the bit number.
            const int i = x * l.samples + k;
            uint16_t s16;
            uint32_t s32;
            switch (l.bits) {
                case 1:
                    // The leftmost pixel is in the highest bit: pixel 9 is in byte 1, shifted down
                    // by 6.
                    return ((line[i / 8] >> (7 - i % 8)) & 1) ? 255 : 0;
                case 16:
                    std::memcpy(&s16, line.data() + 2 * i, 2);
                    // libtiff has already put the sample into the machine's own order, so the
                    // shift finds the most significant byte for either file order: 0xABCD gives
                    // 0xAB.
                    return static_cast<uint8_t>(s16 >> 8);
                case 32:
                    std::memcpy(&s32, line.data() + 4 * i, 4);
                    return static_cast<uint8_t>(s32 >> 24);
                default:
                    return line[static_cast<size_t>(i)];
            }
        };
        for (int x = 0; x < kWidth; ++x) {
            if (l.samples >= 3) {
                p.rgb.insert(p.rgb.end(), {sample(x, 0), sample(x, 1), sample(x, 2)});
            } else {
                uint8_t grey = sample(x, 0);
                // Scanlines hold the values as stored, where 0 means white, so they are inverted
                // here to make 0 black.
                if (l.photometric == PHOTOMETRIC_MINISWHITE)
                    grey = static_cast<uint8_t>(255 - grey);
                p.rgb.insert(p.rgb.end(), {grey, grey, grey});
            }
            if (l.samples == 2 || l.samples == 4) p.alpha.push_back(sample(x, l.samples - 1));
        }
    }
    TIFFClose(tif);
    return p;
}

// libtiff's own conversion to 8-bit RGBA, top row first.
Pixels ReadRgba(const std::string& path, bool withAlpha) {
    Pixels p;
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif) return p;
    std::vector<uint32_t> raster(kWidth * kHeight);
    // The orientation is given because libtiff's plain RGBA call puts the bottom row first, which
    // would not line up with the other readers.
    if (TIFFReadRGBAImageOriented(tif, kWidth, kHeight, raster.data(), ORIENTATION_TOPLEFT, 0)) {
        for (uint32_t v : raster) {
            p.rgb.insert(p.rgb.end(),
                         {static_cast<uint8_t>(TIFFGetR(v)), static_cast<uint8_t>(TIFFGetG(v)),
                          static_cast<uint8_t>(TIFFGetB(v))});
            if (withAlpha) p.alpha.push_back(static_cast<uint8_t>(TIFFGetA(v)));
        }
    }
    TIFFClose(tif);
    return p;
}

Pixels ReadOurs(const std::string& path, bool withAlpha) {
    TiffLoader loader;
    Image image;
    loader.Read(path.c_str(), &image);
    Pixels p;
    // Starting with a size_t makes the whole product that wide. Here it is 13 * 11 = 143 pixels,
    // so 429 colour bytes.
    const size_t count = size_t{1} * image.width * image.height;
    // A picture that did not load stays empty and fails the comparison in the test, so the result
    // of Read is not needed.
    if (!image.pixels) return p;
    p.rgb.assign(image.pixels, image.pixels + 3 * count);
    if (withAlpha) p.alpha.assign(image.alpha, image.alpha + count);
    return p;
}

class TiffDifferentialTest : public EngineTest {};

TEST_F(TiffDifferentialTest, EveryLayoutReadsAsLibtiffReadsIt) {
    int files = 0;
    for (const Layout& l : kLayouts) {
        for (bool bigEndian : {false, true}) {
            // One strip, and strips of 4 rows with a short last strip of 3.
            for (int rowsPerStrip : {kHeight, 4}) {
                SCOPED_TRACE(std::string(l.what) + (bigEndian ? ", Motorola" : ", Intel") +
                             ", rows per strip " + std::to_string(rowsPerStrip));
                // The counter gives each combination its own file: 15 layouts, 2 byte orders and 2
                // strip sizes make 60.
                const std::string path = "libtiff" + std::to_string(files++) + ".tif";
                WriteWithLibtiff(path, l, bigEndian, rowsPerStrip);
                const bool withAlpha = l.samples == 2 || l.samples == 4;
                const Pixels ours = ReadOurs(path, withAlpha);
                const Pixels theirs = ReadScanlines(path, l);
                // Without this, two failed reads would both be empty and pass as equal.
                ASSERT_EQ(theirs.rgb.size(), size_t{3} * kWidth * kHeight);
                EXPECT_EQ(ours.rgb, theirs.rgb);
                EXPECT_EQ(ours.alpha, theirs.alpha);
                // Deeper samples are left out because the RGBA conversion need not cut them to
                // their top byte as the loader does.
                if (l.bits == 8 || l.bits == 1) {
                    const Pixels rgba = ReadRgba(path, withAlpha);
                    ASSERT_FALSE(rgba.rgb.empty());
                    EXPECT_EQ(ours.rgb, rgba.rgb);
                    EXPECT_EQ(ours.alpha, rgba.alpha);
                }
            }
        }
    }
}

}  // namespace

#endif  // VALDREN_HAVE_LIBTIFF
