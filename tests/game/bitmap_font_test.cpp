// The bitmap font: which picture each character selects, the 15-pixel advance, the wrap by
// character at the right edge, and the numerals.
#include "bitmap_font.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "interface_support.h"
#include "tiff_loader.h"

namespace {

// GoogleTest builds a new fixture for each test, so every test here draws with its own freshly
// loaded font.
class BitmapFontTest : public InterfaceTest {
  protected:
    void SetUp() override {
        InterfaceTest::SetUp();
        font.Load();
    }

    BitmapFont font;
};

// Two pictures without pixels do not count as the same, so a file that fails to load on both sides
// cannot pass. The sizes are compared first because they fix how many bytes memcmp may read, at
// two bytes per pixel. The purpose is not compared.
bool SamePicture(const Image& a, const Image& b) {
    return a.pixels && b.pixels && a.width == b.width && a.height == b.height &&
           std::memcmp(a.pixels, b.pixels, 2 * a.width * a.height) == 0;
}

TEST_F(BitmapFontTest, LoadsEveryPictureByItsIndex) {
    EXPECT_TRUE(host.messageBoxes.empty()) << "a font picture is missing";
    struct Case {
        int index;
        const char* file;
    };
    // The first and last of every run of the glyph table.
    const Case glyphs[] = {
        {0, "space"},   {1, "AA"},        {26, "ZZ"},      {27, "period"}, {28, "comma"},
        {29, "bang"},   {30, "question"}, {31, "a"},       {56, "z"},      {57, "dollar"},
        {58, "parenl"}, {59, "parenr"},   {60, "0"},       {69, "9"},      {70, "quote"},
        {71, "hyphen"}, {72, "colon"},    {73, "percent"}, {74, "slash"},  {75, "apos"},
    };
    // The expected pictures are loaded separately from the font, by file name, so a glyph stored
    // under a wrong index shows up as a difference.
    TiffLoader loader;
    for (const Case& c : glyphs) {
        Image expected;
        loader.Load(("images\\font\\" + std::string(c.file) + ".tif").c_str(), &expected,
                    DRAW_MASKED);
        EXPECT_TRUE(SamePicture(font.glyphs[c.index], expected)) << c.file;
        EXPECT_EQ(font.glyphs[c.index].purpose, DRAW_MASKED) << c.file;
    }
    const Case numerals[] = {{0, "00"}, {5, "55"}, {9, "99"}};
    for (const Case& c : numerals) {
        Image expected;
        loader.Load(("images\\font\\" + std::string(c.file) + ".tif").c_str(), &expected,
                    DRAW_MASKED);
        EXPECT_TRUE(SamePicture(font.numerals[c.index], expected)) << c.file;
    }
}

// Letters and digits are counted from the start of their run: 'M' is 1 + 12 = 13 and 'z' is 31 +
// 25 = 56. A character without a picture gives -1, including codes above 127, which are negative
// where char is signed.
TEST(GlyphIndex, SelectsThePictureOfEachCharacter) {
    struct Case {
        char c;
        int index;
    };
    const Case cases[] = {
        {' ', 0},  {'A', 1},   {'M', 13},    {'Z', 26},
        {'.', 27}, {',', 28},  {'!', 29},    {'?', 30},
        {'a', 31}, {'b', 32},  {'z', 56},    {'$', 57},
        {'(', 58}, {')', 59},  {'0', 60},    {'9', 69},
        {'"', 70}, {'-', 71},  {':', 72},    {'%', 73},
        {'/', 74}, {'`', 75},  {'\'', -1},   {'@', -1},
        {'_', -1}, {'\n', -1}, {'\x7f', -1}, {static_cast<char>(0xE9), -1},
    };
    for (const Case& c : cases) EXPECT_EQ(GlyphIndex(c.c), c.index) << "code " << int(c.c);
}

TEST_F(BitmapFontTest, DrawsEachCharacterFifteenPixelsOnFromTheLast) {
    DrawFrame([&] { font.DrawText("Ab 9", 0, 0, 720); });
    ExpectedFrame expected;
    expected.Masked(font.glyphs[1], 0, 0);
    // The space takes part like the others: it has a picture of its own, at index 0, and moves the
    // next character on by 15.
    expected.Masked(font.glyphs[32], 15, 0);
    expected.Masked(font.glyphs[0], 30, 0);
    expected.Masked(font.glyphs[69], 45, 0);
    EXPECT_TRUE(expected.MatchesBuffer());
}

TEST_F(BitmapFontTest, WrapsByCharacterAtTheRightEdge) {
    struct Case {
        int x;
        int length;
        int perLine;  // characters on each line
    };
    // A line holds (720 - x) / 15 characters: 48 from 0, 28 from 300 and 1 from 705. The text of
    // 48 fills its line exactly and must not wrap; the 49th character does.
    const Case cases[] = {{0, 49, 48}, {0, 48, 48}, {300, 30, 28}, {705, 3, 1}};
    const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (const Case& c : cases) {
        const std::string text = letters.substr(0, c.length);
        DrawFrame([&] { font.DrawText(text.c_str(), c.x, 100, 720); });
        ExpectedFrame expected;
        for (int i = 0; i < c.length; ++i) {
            // Wrapped lines start again at the text's own x, not at 0, and lie 20 pixels apart.
            // From x = 300, character 28 is drawn at (300, 120).
            expected.Glyph(font, text[i], c.x + 15 * (i % c.perLine), 100 + 20 * (i / c.perLine));
        }
        EXPECT_TRUE(expected.MatchesBuffer()) << "x " << c.x << ", " << c.length << " characters";
    }
}

TEST_F(BitmapFontTest, PlainApostropheKeepsItsGapAndGraveAccentDrawsApos) {
    // The plain apostrophe has no glyph, so nothing is drawn at 15, but the second 'n' still lands
    // at 30.
    DrawFrame([&] { font.DrawText("n'n", 0, 0, 720); });
    ExpectedFrame plain;
    plain.Masked(font.glyphs[GlyphIndex('n')], 0, 0);
    plain.Masked(font.glyphs[GlyphIndex('n')], 30, 0);
    EXPECT_TRUE(plain.MatchesBuffer());

    DrawFrame([&] { font.DrawText("n`n", 0, 0, 720); });
    ExpectedFrame grave;
    grave.Masked(font.glyphs[GlyphIndex('n')], 0, 0);
    grave.Masked(font.glyphs[75], 15, 0);
    grave.Masked(font.glyphs[GlyphIndex('n')], 30, 0);
    EXPECT_TRUE(grave.MatchesBuffer());
}

TEST_F(BitmapFontTest, NumbersUseTheNumeralsOnOneLine) {
    DrawFrame([&] { font.DrawNumber("120", 100, 50); });
    ExpectedFrame figure;
    figure.Masked(font.numerals[1], 100, 50);
    figure.Masked(font.numerals[2], 115, 50);
    figure.Masked(font.numerals[0], 130, 50);
    EXPECT_TRUE(figure.MatchesBuffer());

    // Past the window's edge the string does not wrap; the routines clip it.
    const char* longFigure = "12345678901234567890123456789012345678901234567890";
    // Fifty digits need 750 pixels, so the last two start at 720 and 735, outside the 720-pixel
    // window.
    DrawFrame([&] { font.DrawNumber(longFigure, 0, 200); });
    ExpectedFrame line;
    for (int i = 0; longFigure[i]; ++i)
        line.Masked(font.numerals[longFigure[i] - '0'], 15 * i, 200);
    EXPECT_TRUE(line.MatchesBuffer());
}

TEST_F(BitmapFontTest, NumberSkipsOtherCharactersButKeepsTheirGap) {
    // ':' and '/' sit just past '9' and before '0': neither may reach outside the numerals.
    DrawFrame([&] { font.DrawNumber("1-:/A2", 0, 0); });
    ExpectedFrame expected;
    expected.Masked(font.numerals[1], 0, 0);
    // The '2' is the sixth character, so it lands at 5 * 15 = 75 although the four between were
    // skipped. Taken as digits, ':' would give index 10 and '/' would give -1.
    expected.Masked(font.numerals[2], 75, 0);
    EXPECT_TRUE(expected.MatchesBuffer());
}

}  // namespace
