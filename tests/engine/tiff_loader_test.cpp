// The TIFF reader on crafted files: every sample layout it reads, strips, the user-facing
// boxes and warnings, the broken files that end the process, and the checks that keep a
// crafted file inside the reader's buffers.
#include "tiff_loader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/engine_fixture.h"
#include "engine/tiff_fixtures.h"
#include "pixel_format.h"
#include "support/test_dir.h"

namespace {

using fixtures::kLong;
using fixtures::kShort;
using fixtures::Picture;
using fixtures::TiffBuilder;

// The first line of a fatal report, newline included; MessageAndNote adds the second line, which
// names the file and the cause.
constexpr const char* kCorrupted = "Load:Tiff: File is corrupted, or is not a .TIFF file.\n";
constexpr const char* kUnknownMode = "Load:Tiff: Unknown TIFF mode.\n";

class TiffTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        std::fflush(DebugLog.stream);  // the header, so that new records can be told apart
        // The masks give a 16-bit pixel five bits of red, six of green and five of blue.
        SetPixelFormat(0xF800, 0x07E0, 0x001F);
    }

    // By default each call overwrites the same p.tif, so a file has to be read before the next one
    // is saved. Returning the path lets the call sit inside the call to the reader.
    static std::string Save(const std::vector<uint8_t>& bytes, const std::string& path = "p.tif") {
        fixtures::WriteFile(path, bytes);
        return path;
    }

    // Copies three bytes a pixel, which fits the 24-bit picture that Read leaves. It does not fit
    // the result of Load, which may have turned the pixels into 16-bit ones.
    static std::vector<uint8_t> Rgb(const Image& image) {
        return std::vector<uint8_t>(image.pixels,
                                    image.pixels + size_t{3} * image.width * image.height);
    }
    // Needs an image that has an alpha plane, so tests call it only for pictures with 2 or 4
    // samples.
    static std::vector<uint8_t> Alpha(const Image& image) {
        return std::vector<uint8_t>(image.alpha,
                                    image.alpha + size_t{1} * image.width * image.height);
    }

    // Shared by all reads within one test, so what one read leaves behind is there when the next
    // one starts. Tests also look at its fields after a read.
    TiffLoader loader;
};

// What a picture should read as: each sample's most significant byte, wherever the file's
// order puts it; grey written as red, green and blue; bilevel bits as 0 or 255; WhiteIsZero
// inverted.
struct Expected {
    // Three bytes a pixel and one byte a pixel, row by row from the top; alpha stays empty for
    // pictures with 1 or 3 samples.
    std::vector<uint8_t> rgb, alpha;
};
// Works out the result from the stored rows without the reader. It holds for depths of 1, 8, 16
// and 32 bits only: at 4 bits sampleBytes would be 0 and the sample offsets would mean nothing.
Expected Model(const Picture& p) {
    Expected e;
    const int rowBytes = fixtures::RowBytes(p);
    const int sampleBytes = p.bits / 8;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const uint8_t* row = p.data.data() + static_cast<size_t>(y) * rowBytes;
            auto sample = [&](int k) {
                // For 16-bit RGB, sample 1 of pixel 2 starts at byte (2 * 3 + 1) * 2 = 14.
                // Motorola order has its high byte there, Intel order at byte 15.
                const uint8_t* s = row + (x * p.samples + k) * sampleBytes;
                return p.motorola ? s[0] : s[sampleBytes - 1];
            };
            uint8_t grey;
            if (p.bits == 1) {
                // The leftmost pixel is the highest bit of its byte: pixel 10 is in byte 1,
                // shifted down by 7 - 2 = 5.
                grey = ((row[x / 8] >> (7 - x % 8)) & 1) ? 255 : 0;
            } else if (p.samples >= 3) {
                e.rgb.insert(e.rgb.end(), {sample(0), sample(1), sample(2)});
                if (p.samples == 4) e.alpha.push_back(sample(3));
                continue;
            } else {
                grey = sample(0);
            }
            // Only grey is inverted: RGB pixels have already left through the continue, and the
            // alpha sample below is taken as stored.
            if (p.photometric == 0) grey = static_cast<uint8_t>(255 - grey);
            e.rgb.insert(e.rgb.end(), {grey, grey, grey});
            if (p.samples == 2) e.alpha.push_back(sample(1));
        }
    }
    return e;
}

// The seed depends on width, samples and bits but not on the byte order, so an Intel and a
// Motorola picture of one layout store the same bytes. For 11 pixels of 8-bit RGB it is 77 + 9 + 8
// = 94.
Picture Make(int width, int height, int samples, int bits, bool motorola, int photometric,
             int rowsPerStrip = 0) {
    return fixtures::PatternPicture(width, height, samples, bits, motorola, photometric,
                                    rowsPerStrip,
                                    static_cast<uint32_t>(width * 7 + samples * 3 + bits));
}

TEST_F(TiffTest, EverySampleLayoutReadsItsMostSignificantBytes) {
    const struct {
        const char* what;
        int samples, bits, photometric;
    } layouts[] = {
        {"RGB 8", 3, 8, 2},          {"RGBA 8", 4, 8, 2},
        {"RGB 16", 3, 16, 2},        {"RGBA 16", 4, 16, 2},
        {"RGB 32", 3, 32, 2},        {"RGBA 32", 4, 32, 2},
        {"grey 8", 1, 8, 1},         {"grey 16", 1, 16, 1},
        {"grey 32", 1, 32, 1},       {"grey alpha 8", 2, 8, 1},
        {"grey alpha 16", 2, 16, 1}, {"grey 8 white is zero", 1, 8, 0},
        {"bilevel", 1, 1, 1},        {"bilevel white is zero", 1, 1, 0},
    };
    // Both orders get identical stored rows, so at 16 and 32 bits they must read as different
    // pictures. A reader that ignored the header's order would fail one of the two rounds.
    for (bool motorola : {false, true}) {
        for (const auto& l : layouts) {
            SCOPED_TRACE(std::string(l.what) + (motorola ? " Motorola" : " Intel"));
            // A width of 11 makes bilevel rows end inside a byte: each takes 2 bytes with 5 unused
            // bits, and the next row must start on a fresh byte.
            const Picture p = Make(11, 5, l.samples, l.bits, motorola, l.photometric);
            Image image;
            loader.Read(Save(fixtures::BuildPicture(p)).c_str(), &image);
            const bool alpha = l.samples == 2 || l.samples == 4;
            EXPECT_EQ(image.format, alpha ? IMAGE_24BIT | IMAGE_ALPHAPLANE : IMAGE_24BIT);
            // Rgb and Alpha take their lengths from the image, so a wrong size ends the test
            // before the planes are copied.
            ASSERT_EQ(image.width, 11);
            ASSERT_EQ(image.height, 5);
            const Expected e = Model(p);
            EXPECT_EQ(Rgb(image), e.rgb);
            if (alpha) {
                EXPECT_EQ(Alpha(image), e.alpha);
            }
        }
    }
}

TEST_F(TiffTest, SixtyBySixtyPictureLoadsFromTheImagesFolder) {
    ASSERT_EQ(mkdir("images", 0755), 0);
    for (int samples : {3, 4}) {
        Picture p = Make(60, 60, samples, 8, false, 2);
        Save(fixtures::BuildPicture(p), "images/tile.tif");
        Image image;
        // The file was saved with a forward slash and is asked for with a backslash, so the reader
        // has to translate the separator to open it. The name it keeps is still the one it was
        // given.
        loader.Read("images\\tile.tif", &image);
        EXPECT_STREQ(loader.name, "images\\tile.tif");
        EXPECT_EQ(Rgb(image), Model(p).rgb);
        EXPECT_EQ(loader.bytesPerRow, 60 * samples);
        EXPECT_EQ(loader.hasAlpha, samples == 4 ? 1 : 0);
        // Motorola order gives the same bytes.
        p.motorola = true;
        // With 8-bit samples only the header, the directory and the arrays change byte order; the
        // pixel bytes stay the same, so both files must give one picture.
        Save(fixtures::BuildPicture(p), "images/tile.tif");
        Image again;
        loader.Read("images\\tile.tif", &again);
        EXPECT_EQ(Rgb(again), Rgb(image));
        if (samples == 4) {
            EXPECT_EQ(Alpha(again), Alpha(image));
        }
    }
}

TEST_F(TiffTest, StripsFillTheirRows) {
    const struct {
        const char* what;
        int height, rowsPerStrip;
        int strips;
    } cases[] = {
        {"three strips", 60, 20, 3},
        {"short last strip", 50, 20, 3},
        {"one strip", 60, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Picture p = Make(5, c.height, 3, 8, false, 2, c.rowsPerStrip);
        Image image;
        loader.Read(Save(fixtures::BuildPicture(p)).c_str(), &image);
        // The count rounds up, so 50 rows in strips of 20 make 3 strips with 10 rows in the last.
        // Zero is turned into the full height by BuildPicture, which makes a single strip.
        EXPECT_EQ(loader.stripCount, c.strips);
        EXPECT_EQ(Rgb(image), Model(p).rgb);
    }
}

// A picture of 5 rows in one strip whose RowsPerStrip is given raw, or left out.
std::vector<uint8_t> OneStrip(const Picture& p, bool withRowsPerStrip, uint32_t rowsPerStrip) {
    TiffBuilder b;
    // Appended first, so the pixels start at offset 8 and the BitsPerSample array follows them.
    const uint32_t data = b.Append(p.data);
    b.Tag(256, kShort, 1, static_cast<uint32_t>(p.width));
    b.Tag(257, kShort, 1, static_cast<uint32_t>(p.height));
    // No SamplesPerPixel or Compression tag is written here, so the three values of this array are
    // what tells the reader that the picture is RGB.
    b.TagShorts(258, {8, 8, 8});
    b.Tag(262, kShort, 1, 2);
    b.Tag(273, kLong, 1, data);
    if (withRowsPerStrip) b.Tag(278, kLong, 1, rowsPerStrip);
    return b.Build();
}

// Each value would upset a plain rounding-up division. Zero divides by zero, and with 2^32 - 1 the
// 32-bit sum 5 + (2^32 - 1) - 1 wraps to 3, which gives 0 strips. The reader has to settle on the
// height instead.
TEST_F(TiffTest, OddRowsPerStripMeanOneStripOfEveryRow) {
    const Picture p = Make(4, 5, 3, 8, false, 2);
    const struct {
        const char* what;
        bool present;
        uint32_t value;
    } cases[] = {
        {"zero", true, 0},
        {"2^31", true, 0x80000000u},
        {"2^32 - 1", true, 0xFFFFFFFFu},
        {"more than the height", true, 9},
        {"no tag", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Image image;
        loader.Read(Save(OneStrip(p, c.present, c.value)).c_str(), &image);
        EXPECT_EQ(loader.stripCount, 1);
        // The field must hold the corrected value, 5, and not the number from the file.
        EXPECT_EQ(loader.rowsPerStrip, 5);
        EXPECT_EQ(Rgb(image), Model(p).rgb);
    }
}

TEST_F(TiffTest, TagsAreTakenInAnyOrder) {
    // RowsPerStrip before ImageLength would give no strips if read strictly in file order.
    const Picture p = Make(3, 6, 3, 8, true, 2, 2);
    TiffBuilder b(true);
    std::vector<uint32_t> offsets;
    for (int strip = 0; strip < 3; ++strip) {
        // A row is 3 * 3 = 9 bytes and a strip two rows, 18 bytes, so the strips land at offsets
        // 8, 26 and 44.
        offsets.push_back(b.Append(
            std::vector<uint8_t>(p.data.begin() + strip * 18, p.data.begin() + strip * 18 + 18)));
    }
    b.TagLongs(273, offsets);
    // A Motorola SHORT sits in the first two bytes of its field, 00 02 00 00. Read as a LONG it
    // would be 131072 rows per strip, and the picture would have one strip instead of three.
    b.Tag(278, kShort, 1, 2);
    b.Tag(262, kShort, 1, 2);
    b.TagShorts(258, {8, 8, 8});
    b.Tag(257, kShort, 1, 6);
    b.Tag(256, kShort, 1, 3);
    Image image;
    loader.Read(Save(b.Build()).c_str(), &image);
    EXPECT_EQ(loader.stripCount, 3);
    EXPECT_EQ(Rgb(image), Model(p).rgb);
}

TEST_F(TiffTest, SeveralStripsWithShortOffsets) {
    const Picture p = Make(2, 6, 3, 8, false, 2, 2);
    TiffBuilder b;
    std::vector<uint16_t> offsets;
    for (int strip = 0; strip < 3; ++strip) {
        // Each strip is two rows of 6 bytes, so the offsets are 8, 20 and 32, small enough for 16
        // bits.
        offsets.push_back(static_cast<uint16_t>(b.Append(
            std::vector<uint8_t>(p.data.begin() + strip * 12, p.data.begin() + strip * 12 + 12))));
    }
    b.Tag(256, kShort, 1, 2);
    b.Tag(257, kShort, 1, 6);
    b.TagShorts(258, {8, 8, 8});
    b.Tag(262, kShort, 1, 2);
    // Three SHORTs need six bytes and do not fit in the entry, so the reader has to follow an
    // offset to an array of two-byte offsets. BuildPicture writes only LONG offsets and never
    // covers this.
    b.TagShorts(273, offsets);
    b.Tag(278, kShort, 1, 2);
    Image image;
    loader.Read(Save(b.Build()).c_str(), &image);
    EXPECT_EQ(Rgb(image), Model(p).rgb);
}

TEST_F(TiffTest, RowsLongerThanTheRowBufferAreReadWhole) {
    const struct {
        int width, samples, bits;
    } cases[] = {{4000, 3, 8}, {700, 4, 32}, {9000, 2, 16}};
    for (const auto& c : cases) {
        const Picture p = Make(c.width, 3, c.samples, c.bits, false, c.samples >= 3 ? 2 : 1);
        // The rows are 12000, 11200 and 36000 bytes. If the buffer grew past them, the test would
        // still pass without ever reading a row in pieces, so the sizes are checked first.
        ASSERT_GT(fixtures::RowBytes(p), TIFF_ROW_BUFFER_SIZE);
        Image image;
        loader.Read(Save(fixtures::BuildPicture(p)).c_str(), &image);
        const Expected e = Model(p);
        EXPECT_EQ(Rgb(image), e.rgb) << c.width;
        // Even sample counts are the layouts with alpha, 4 for RGB and 2 for grey.
        if (c.samples % 2 == 0) {
            EXPECT_EQ(Alpha(image), e.alpha) << c.width;
        }
    }
}

// The file ends inside the strip data: the row read short converts what it got over the
// previous row's bytes, and rows after it convert the buffer unchanged.
TEST_F(TiffTest, TruncatedStripsConvertWhatTheRowBufferHolds) {
    const Picture p = Make(4, 4, 3, 8, false, 2);
    const int cut = 18;  // one and a half rows of 12 bytes
    // The strip offset is a single LONG stored inside its entry, so its value does not change the
    // file's length. That lets the first build measure the file and the second one point at its
    // end.
    auto build = [&](uint32_t dataOffset) {
        TiffBuilder b;
        b.Tag(256, kShort, 1, 4);
        b.Tag(257, kShort, 1, 4);
        b.TagShorts(258, {8, 8, 8});
        b.Tag(262, kShort, 1, 2);
        b.Tag(273, kLong, 1, dataOffset);
        return b.Build();
    };
    // The header, 6 bytes of BitsPerSample and a directory of five entries make 8 + 6 + 66 = 80
    // bytes, so the pixels go to offset 80.
    std::vector<uint8_t> file = build(0);
    file = build(static_cast<uint32_t>(file.size()));  // the pixel data goes last
    file.insert(file.end(), p.data.begin(), p.data.begin() + cut);

    std::vector<uint8_t> expected(p.data.begin(), p.data.begin() + 12);
    std::vector<uint8_t> buffer = expected;
    // Row 1 gets only bytes 12 to 17. They replace the first half of the buffer, and the second
    // half keeps bytes 6 to 11 of row 0.
    std::copy(p.data.begin() + 12, p.data.begin() + cut, buffer.begin());
    // Rows 2 and 3 read nothing, so they repeat row 1's mixed buffer.
    for (int row = 1; row < 4; ++row) expected.insert(expected.end(), buffer.begin(), buffer.end());

    Image image;
    loader.Read(Save(file).c_str(), &image);
    EXPECT_EQ(Rgb(image), expected);

    // A strip that starts past the end reads nothing: the buffer was cleared for this load.
    Image past;
    loader.Read(Save(build(100000)).c_str(), &past);
    // The same loader has just read a picture with other bytes, so 4 * 4 * 3 zeros show that
    // nothing was carried over from it.
    EXPECT_EQ(Rgb(past), std::vector<uint8_t>(48, 0));
}

// Rows past the end, in pictures whose rows take several reads and whose later strips start
// past the end: each piece converts the row buffer as the reads left it. A simulation of
// that rule, piece by piece, is the model.
TEST_F(TiffTest, RowsPastTheEndOfTheFileConvertTheRowBufferAsLeft) {
    // A piece holds whole pixels only: 3333 * 3 = 9999 bytes, then 667 * 3 = 2001 for the rest of
    // the row.
    const int width = 4000, height = 6;  // rows of 12000 bytes: pieces of 3333 and 667 pixels
    const int rowBytes = width * 3;
    // The first strip's 24000 bytes are complete. The second has 5000 bytes, which run out within
    // the first piece of its first row.
    const std::vector<uint8_t> pixels = fixtures::PatternBytes(size_t{2} * rowBytes + 5000, 3);
    auto build = [&](uint32_t dataOffset) {
        TiffBuilder b;
        b.Tag(256, kShort, 1, width);
        b.Tag(257, kShort, 1, height);
        b.TagShorts(258, {8, 8, 8});
        b.Tag(262, kShort, 1, 2);
        // Strips of two rows; the third starts past the end of the file.
        b.TagLongs(273, {dataOffset, dataOffset + 2 * rowBytes, 900000});
        b.Tag(278, kShort, 1, 2);
        return b.Build();
    };
    std::vector<uint8_t> file = build(0);
    // The offsets array always has three LONGs, so the length is the same whatever they hold, and
    // the size of this trial build is where the pixels will start.
    const uint32_t dataOffset = static_cast<uint32_t>(file.size());
    file = build(dataOffset);
    file.insert(file.end(), pixels.begin(), pixels.end());

    // Declared outside the loops because the buffer lives on across pieces, rows and strips; it
    // starts as zeros, as the reader's does for each load.
    std::vector<uint8_t> expected, buffer(TIFF_ROW_BUFFER_SIZE, 0);
    const uint32_t stripOffsets[3] = {dataOffset, dataOffset + 2 * rowBytes, 900000};
    for (uint32_t offset : stripOffsets) {
        // Each strip starts reading at its own offset, while the buffer is not reset with it.
        size_t position = offset;
        for (int row = 0; row < 2; ++row) {
            for (int x = 0; x < width; x += 3333) {
                const size_t bytes = size_t{3} * std::min(3333, width - x);
                // Every piece fills the buffer from its start, and at the end of the file the
                // remaining bytes keep their old values. The whole piece is converted either way.
                for (size_t i = 0; i < bytes && position < file.size(); ++i)
                    buffer[i] = file[position++];
                expected.insert(expected.end(), buffer.begin(),
                                buffer.begin() + static_cast<long>(bytes));
            }
        }
    }
    Image image;
    loader.Read(Save(file).c_str(), &image);
    EXPECT_EQ(Rgb(image), expected);

    // A bilevel picture of the largest size from a file of a few bytes: every row converts
    // the cleared buffer, 0 inverted to white.
    TiffBuilder b;
    // 2048 * 2048 is 4194304, exactly the most pixels the reader takes. With no BitsPerSample tag
    // it has to assume one bit per pixel.
    b.Tag(256, kShort, 1, 2048);
    b.Tag(257, kShort, 1, 2048);
    b.Tag(262, kShort, 1, 0);
    b.Tag(273, kLong, 1, 900000);
    Image large;
    loader.Read(Save(b.Build()).c_str(), &large);
    ASSERT_EQ(large.width, 2048);
    EXPECT_EQ(Rgb(large), std::vector<uint8_t>(size_t{3} * 2048 * 2048, 255));
}

TEST_F(TiffTest, UnconvertedDepthsLeaveABlackPictureOfTheirSize) {
    // Six pixels of three 4-bit samples make rows of 9 bytes. The reader accepts the file and sets
    // up the image, but converts no pixels, so all 6 * 2 * 3 bytes stay 0.
    const Picture p = Make(6, 2, 3, 4, false, 2);
    Image image;
    loader.Read(Save(fixtures::BuildPicture(p)).c_str(), &image);
    EXPECT_EQ(image.format, IMAGE_24BIT);
    EXPECT_EQ(image.width, 6);
    EXPECT_EQ(Rgb(image), std::vector<uint8_t>(36, 0));
}

TEST_F(TiffTest, PalettePicturesLeaveTheImageAsItWas) {
    Image image;
    image.Create(2, 2, DRAW_SOLID);
    // The file is 4 x 4, so an unchanged pointer and a width of 2 together show that the image was
    // not created anew. The loader's mode shows that the file itself was read.
    uint8_t* const pixels = image.pixels;
    Picture p = Make(4, 4, 1, 8, false, 3);
    loader.Load(Save(fixtures::BuildPicture(p)).c_str(), &image, DRAW_SOLID);
    EXPECT_EQ(loader.mode, TIFF_PALETTE);
    EXPECT_EQ(image.pixels, pixels);
    EXPECT_EQ(image.width, 2);
}

TEST_F(TiffTest, MissingFilesShowTheBoxAndLeaveTheImage) {
    const std::string tooLong = std::string(96, 'x') + ".tif";  // 100 characters
    // A readable picture waits under the first 99 characters of the long name. A reader that cut
    // the name and opened the result would load it, and the checks below would fail.
    Save(fixtures::BuildPicture(Make(2, 2, 3, 8, false, 2)), tooLong.substr(0, 99));
    for (const std::string& name : {std::string("images\\missing.tif"), tooLong}) {
        SCOPED_TRACE(name.size());
        host.messageBoxes.clear();
        // The log and the list of boxes run on between rounds, so each round checks only what it
        // added itself.
        const size_t logBefore = Log().size();
        Image image;
        image.Create(3, 1, DRAW_SOLID);
        uint8_t* const pixels = image.pixels;
        testing::internal::CaptureStderr();
        loader.Load(name.c_str(), &image, DRAW_MASKED);
        // The note gives the path as it was looked up, with a forward slash, while the box below
        // repeats the name as the caller wrote it.
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  TestDirectory() + "/" + (name.size() < 100 ? "images/missing.tif" : name) +
                      (name.size() < 100
                           ? ": No such file or directory\n"
                           : ": the name has 100 characters or more; at most 99 are read\n"));
        EXPECT_EQ(Log().substr(logBefore), "File::Open: File does not exist for read.\n  ");
        ASSERT_EQ(host.messageBoxes.size(), 1u);
        EXPECT_EQ(host.messageBoxes[0].owner, 0u);
        EXPECT_EQ(host.messageBoxes[0].caption, "Tavrik Error");
        EXPECT_EQ(host.messageBoxes[0].text,
                  ".TIF File Not Found: " + name +
                      "\n\nMake sure paths and names of TIF images are correct. If you started "
                      "the game outside of Visual C++, make sure the executable is in the "
                      "correct location to find images.");
        EXPECT_EQ(image.pixels, pixels);
        EXPECT_EQ(image.width, 3);
        EXPECT_EQ(image.purpose, DRAW_MASKED);  // the purpose is still applied
        // The name field keeps at most 99 characters; for the short name substr returns it whole.
        EXPECT_EQ(std::string(loader.name), name.substr(0, 99));
    }
}

TEST_F(TiffTest, CompressedPicturesShowTheBoxThenLoadTheirRawBytes) {
    Picture p = Make(3, 2, 3, 8, false, 2);
    // Only the tag claims compression. BuildPicture stores the rows as they are, so reading them
    // raw gives back p.data exactly.
    p.compression = 5;
    Image image;
    testing::internal::CaptureStderr();
    loader.Read(Save(fixtures::BuildPicture(p)).c_str(), &image);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              TestDirectory() +
                  "/p.tif: Compression is 5, not 1 (none); the strips are read as "
                  "they are\n");
    // The box is a notice and not a stop: the read goes on and fills the image.
    ASSERT_EQ(host.messageBoxes.size(), 1u);
    EXPECT_EQ(host.messageBoxes[0].caption, "Tavrik Error");
    EXPECT_EQ(host.messageBoxes[0].text,
              "TIF Load Error: LZW Compression not supported.\n\nTavrik does not support LZW "
              "compressed TIF images. Save your TIF image again and be sure that the LZW "
              "compression option is turned off.\n");
    EXPECT_EQ(Rgb(image), p.data);
}

TEST_F(TiffTest, FurtherImagesAreWarnedAboutAndSkipped) {
    const Picture p = Make(2, 2, 3, 8, false, 2);
    // Zero ends the chain of directories and must stay silent. Offset 8 is where the pixel data
    // starts, so it holds no directory; the reader only reports the number and does not follow it.
    for (uint32_t next : {0u, 8u}) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        Image image;
        loader.Read(Save(fixtures::BuildPicture(p, next)).c_str(), &image);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  next ? "Load:Tiff: (Warning only) File contains multiple tiff images - reading "
                         "only first.\n"
                       : "");
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  next ? TestDirectory() +
                             "/p.tif: a further image (directory at offset 8) is "
                             "not read\n"
                       : "");
        EXPECT_EQ(Rgb(image), p.data);
    }
}

TEST_F(TiffTest, LoadPreparesThePictureForItsPurpose) {
    const struct {
        uint8_t purpose;
        bool fileAlpha;
        uint8_t format;
        bool alphaPlane;
    } cases[] = {
        {DRAW_SOLID, false, IMAGE_16BIT, true},
        {DRAW_SOLID, true, IMAGE_16BIT | IMAGE_ALPHAPLANE, true},
        {DRAW_MASKED, false, IMAGE_16BIT, true},
        {DRAW_MASKED, true, IMAGE_16BIT | IMAGE_COLORKEY, false},
        {DRAW_ALPHA, false, IMAGE_16BIT | IMAGE_ALPHAPLANE, true},
        {DRAW_ADDITIVE, true, IMAGE_16BIT | IMAGE_ALPHAPLANE, true},
    };
    for (const auto& c : cases) {
        // The trace number joins both inputs: the purpose times ten, plus 1 when the file has
        // alpha.
        SCOPED_TRACE(int{c.purpose} * 10 + c.fileAlpha);
        Image image;
        loader.Load(
            Save(fixtures::BuildPicture(Make(3, 3, c.fileAlpha ? 4 : 3, 8, false, 2))).c_str(),
            &image, c.purpose);
        EXPECT_EQ(image.purpose, c.purpose);
        EXPECT_EQ(image.format, c.format);
        // The pointer is checked apart from the format, because a plane can exist without
        // IMAGE_ALPHAPLANE being set, as for DRAW_SOLID without file alpha. Only DRAW_MASKED with
        // file alpha ends without a plane, having a colour key instead.
        EXPECT_EQ(image.alpha != nullptr, c.alphaPlane);
        EXPECT_EQ(image.width, 3);
    }
}

// The reader's messages go to standard output; a death test's matcher reads the child's
// standard error, so the child joins the two before reading.
void ReadJoiningOutputs(const std::string& path) {
    // Text still buffered for standard output has to leave before the descriptor is replaced, or
    // it would turn up in the standard error that the matcher compares.
    std::fflush(stdout);
    dup2(STDERR_FILENO, STDOUT_FILENO);
    TiffLoader loader;
    Image image;
    // If this returns, the death test fails, since the child was expected to exit inside the read.
    loader.Read(path.c_str(), &image);
}

// A 2 x 2 8-bit RGB picture in one strip. `edit` runs first and may add tags; the standard
// tags it names in `skip` are left out.
std::vector<uint8_t> Small(std::initializer_list<uint16_t> skip,
                           const std::function<void(TiffBuilder&)>& edit = nullptr) {
    TiffBuilder b;
    const uint32_t data = b.Append(fixtures::PatternBytes(12, 5));
    // Runs after the pixels are appended, so they stay at offset 8, and before the standard tags,
    // so its entries come first. A tag that it replaces must also be in skip, or the directory
    // would hold both.
    if (edit) edit(b);
    auto wanted = [&](uint16_t tag) {
        return std::find(skip.begin(), skip.end(), tag) == skip.end();
    };
    if (wanted(256)) b.Tag(256, kShort, 1, 2);
    if (wanted(257)) b.Tag(257, kShort, 1, 2);
    if (wanted(258)) b.TagShorts(258, {8, 8, 8});
    if (wanted(262)) b.Tag(262, kShort, 1, 2);
    if (wanted(273)) b.Tag(273, kLong, 1, data);
    if (wanted(278)) b.Tag(278, kShort, 1, 2);
    return b.Build();
}

// `cause` is what the line after the message names; "{size}" in it stands for the file's size.
struct BrokenCase {
    const char* what;
    std::vector<uint8_t> file;
    // Points to one of the two fixed first lines, kCorrupted or kUnknownMode.
    const char* message;
    std::string cause;
};

std::string CauseOf(const BrokenCase& c) {
    std::string cause = c.cause;
    const size_t at = cause.find("{size}");
    // The size is known only once the file has been built, so it is filled in here. The 6 is the
    // length of "{size}"; a cause without that mark comes back unchanged.
    if (at != std::string::npos) cause.replace(at, 6, std::to_string(c.file.size()));
    return cause;
}

std::vector<BrokenCase> BrokenFiles() {
    // Here the change comes after the tags, unlike in Small, because these cases alter the header
    // or the place of the directory and not a single tag.
    auto withBuilder = [](auto change) {
        TiffBuilder b;
        b.Append(fixtures::PatternBytes(12, 5));
        b.Tag(256, kShort, 1, 2);
        b.Tag(257, kShort, 1, 2);
        b.TagShorts(258, {8, 8, 8});
        // The offset can be written as 8 because the pattern bytes were the first thing appended.
        b.Tag(273, kLong, 1, 8);
        change(b);
        return b.Build();
    };
    // Apart from the fault under test the built files are readable, so the cause must name that
    // fault. In the PNG case the first bytes are not II, so the version bytes N and G are read in
    // Motorola order: 0x4E47 is 20039.
    return {
        {"version 43", withBuilder([](TiffBuilder& b) { b.versionOverride = 43; }), kCorrupted,
         "version is 43, not 42"},
        {"header cut short",
         {0x49, 0x49, 42, 0, 8},
         kCorrupted,
         "5 bytes, shorter than the 8-byte header"},
        {"a PNG file",
         {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A},
         kCorrupted,
         "starts with 0x89 0x50, not II or MM, and its version is 20039, not 42"},
        {"empty file", {}, kCorrupted, "0 bytes, shorter than the 8-byte header"},
        {"directory past the end", withBuilder([](TiffBuilder& b) { b.directoryOverride = 5000; }),
         kCorrupted, "the first directory at offset 5000 lies outside the file of {size} bytes"},
        {"entries past the end", withBuilder([](TiffBuilder& b) {
             // The 12 pixel bytes and 6 bytes of BitsPerSample put these two at offset 8 + 18 =
             // 26. Read there as an Intel entry count, FF 7F is 32767.
             b.directoryOverride = b.Append({0xFF, 0x7F});
         }),
         kCorrupted,
         "the directory at offset 26 has 32767 entries, which run past the end of the file of "
         "{size} bytes"},
        {"BitsPerSample array past the end",
         Small({258}, [](TiffBuilder& b) { b.Tag(258, kShort, 3, 4000); }), kCorrupted,
         "BitsPerSample's array at offset 4000 lies outside the file of {size} bytes"},
        {"StripOffsets array past the end",
         Small({273, 278},
               [](TiffBuilder& b) {
                   // Two offsets agree with two strips of one row each, so the count check passes
                   // and only the array's place is wrong.
                   b.Tag(273, kLong, 2, 4000);
                   b.Tag(278, kShort, 1, 1);
               }),
         kCorrupted, "StripOffsets' array at offset 4000 lies outside the file of {size} bytes"},
        {"no StripOffsets", Small({273}), kCorrupted, "no StripOffsets"},
        {"StripOffsets count disagrees with the strips",
         Small({273},
               [](TiffBuilder& b) {
                   // Both offsets point at real rows, but the standard RowsPerStrip of 2 makes one
                   // strip of the two rows, so the count is what fails.
                   b.TagLongs(273, {8, 14});
               }),
         kCorrupted, "StripOffsets has 2 values for 1 strip (ImageLength 2, RowsPerStrip 2)"},
        {"no width", Small({256}), kCorrupted, "no ImageWidth"},
        {"zero width", Small({256}, [](TiffBuilder& b) { b.Tag(256, kLong, 1, 0); }), kCorrupted,
         "ImageWidth is 0; 1 to 16384 are read"},
        {"negative height", Small({257}, [](TiffBuilder& b) { b.Tag(257, kLong, 1, 0x80000000u); }),
         kCorrupted, "ImageLength is 2147483648; 1 to 16384 are read"},
        {"wider than 16384",
         Small({256, 257},
               [](TiffBuilder& b) {
                   // The height is 1, so the pixel count stays far below its limit and only the
                   // width is at fault.
                   b.Tag(256, kLong, 1, 16385);
                   b.Tag(257, kLong, 1, 1);
               }),
         kCorrupted, "ImageWidth is 16385; 1 to 16384 are read"},
        {"more than 2^22 pixels",
         Small({256, 257},
               [](TiffBuilder& b) {
                   // Each side is within 16384, but the product is 4196352, 2048 pixels over the
                   // limit.
                   b.Tag(256, kLong, 1, 2049);
                   b.Tag(257, kLong, 1, 2048);
               }),
         kCorrupted, "ImageWidth x ImageLength is 2049 x 2048, more than 4194304 pixels"},
        // Found by the fuzzer: 335 bytes claiming a 10752 x 1280 bilevel picture (its width
        // from an entry of type 0), which then took seconds of conversions.
        {"tiny file claiming a large bilevel picture",
         [] {
             TiffBuilder b(true);
             b.Tag(256, kShort, 1, 64);
             b.Tag(257, kShort, 1, 1280);
             b.Tag(258, kShort, 1, 1);
             b.Tag(262, kShort, 1, 0);
             b.Tag(273, kShort, 1, 1);
             // A second ImageWidth entry replaces the 64 given above, although its type and count
             // are 0. The product is then 10752 * 1280 = 13762560 pixels, which has to be refused
             // before any row is converted.
             b.Tag(256, 0, 0, 10752);
             return b.Build();
         }(),
         kCorrupted, "ImageWidth x ImageLength is 10752 x 1280, more than 4194304 pixels"},
        {"BitsPerSample count 5",
         Small({258},
               [](TiffBuilder& b) {
                   b.TagShorts(258, {8, 8, 8, 8, 8});
               }),
         kUnknownMode, "BitsPerSample has 5 values; 1 to 4 are read"},
        {"BitsPerSample count 0", Small({258}, [](TiffBuilder& b) { b.Tag(258, kShort, 0, 0); }),
         kUnknownMode, "BitsPerSample has 0 values; 1 to 4 are read"},
        {"sample sizes disagree",
         Small({258},
               [](TiffBuilder& b) {
                   // Three values are a valid count, so the check that all samples have one size
                   // is the one reached.
                   b.TagShorts(258, {8, 8, 16});
               }),
         kUnknownMode, "BitsPerSample gives samples of different sizes (8, 8, 16)"},
        {"alpha sample without ExtraSamples",
         Small({258},
               [](TiffBuilder& b) {
                   // Four samples need ExtraSamples to say that the fourth is there; the next case
                   // is the reverse, the tag with only three samples.
                   b.TagShorts(258, {8, 8, 8, 8});
               }),
         kUnknownMode, "BitsPerSample gives 4 samples but there is no ExtraSamples"},
        {"ExtraSamples without an alpha sample",
         Small({}, [](TiffBuilder& b) { b.Tag(338, kShort, 1, 1); }), kUnknownMode,
         "ExtraSamples is given but BitsPerSample gives 3 samples"},
        {"separate planes", Small({}, [](TiffBuilder& b) { b.Tag(284, kShort, 1, 2); }),
         kUnknownMode, "PlanarConfiguration is 2 (separate planes); only 1 (chunky) is read"},
    };
}

// The message as it always was, then a line naming the file and what in it is wrong.
std::string MessageAndNote(const char* message, const std::string& file, const std::string& cause) {
    return message + TestDirectory() + "/" + file + ": " + cause + "\n";
}

TEST_F(TiffTest, BrokenFilesEndTheProcessWithTheirMessage) {
    for (const BrokenCase& c : BrokenFiles()) {
        SCOPED_TRACE(c.what);
        const std::string path = Save(c.file);
        // Each read ends a child process, so the loop carries on in the parent. Eq compares the
        // whole of the child's output, which means an extra warning fails the case as much as a
        // missing line.
        EXPECT_EXIT(ReadJoiningOutputs(path), testing::ExitedWithCode(255),
                    testing::Eq(MessageAndNote(c.message, path, CauseOf(c))));
    }
}

// Such a name reads as a broken picture, as a directory or a device always did, and a named
// pipe no longer makes the game wait for a writer; the alarm ends a read that would hang.
TEST_F(TiffTest, NamesOfAnythingButARegularFileAreBrokenPictures) {
    ASSERT_EQ(mkdir("folder.tif", 0755), 0);
    ASSERT_EQ(mkfifo("pipe.tif", 0644), 0);
    // The link itself is not a device, so the expected cause shows that the reader judges what the
    // name leads to.
    ASSERT_EQ(symlink("/dev/zero", "zero.tif"), 0);
    const std::pair<const char*, const char*> cases[] = {
        {"folder.tif", "not a regular file (a directory)"},
        {"pipe.tif", "not a regular file (a named pipe)"},
        {"zero.tif", "not a regular file (a character device)"},
    };
    for (const auto& [file, cause] : cases) {
        SCOPED_TRACE(file);
        // If the alarm fires, the child dies from a signal and not with code 255, so a hanging
        // read is reported as a failure.
        EXPECT_EXIT(
            {
                alarm(5);
                ReadJoiningOutputs(file);
            },
            testing::ExitedWithCode(255), testing::Eq(MessageAndNote(kCorrupted, file, cause)));
    }
}

// The fuzz target reads many broken files in one process through a handler that returns.
struct Reported {
    // Strings of its own, so a record stays valid after the handler has returned.
    std::string message, file, cause;
};
// The handler gets nothing but the failure, so it leaves its records here; the test clears the
// list before it starts.
std::vector<Reported> g_reported;
void Record(const TiffFailure& failure) {
    g_reported.push_back({failure.message, failure.file, failure.cause});
}

TEST_F(TiffTest, AReturningFatalHandlerGetsTheMessageAndTheReadReturns) {
    g_reported.clear();
    const TiffFatalHandler previous = SetTiffFatalHandler(Record);
    // Kept for the whole test, because the checks below pair each report with its case by index.
    const std::vector<BrokenCase> cases = BrokenFiles();
    for (const BrokenCase& c : cases) {
        Image image;
        // One loader takes all the broken files in turn, so whatever a failed read leaves in it
        // must not change the next report.
        loader.Read(Save(c.file).c_str(), &image);
    }
    // Put back before the first ASSERT, which would leave the test early and keep Record installed
    // for later tests.
    SetTiffFatalHandler(previous);
    // Exactly one report a file: a read that went on after the handler returned and failed again
    // would raise the count. It also guards the indexing below.
    ASSERT_EQ(g_reported.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(g_reported[i].message, cases[i].message);
        // The handler gets the name as it was passed to Read, without the directory that the
        // printed note puts before it.
        EXPECT_EQ(g_reported[i].file, "p.tif");
        EXPECT_EQ(g_reported[i].cause, CauseOf(cases[i]));
    }
}

}  // namespace
