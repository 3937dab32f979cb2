#include "bitmap_font.h"

#include <array>
#include <cstdio>

#include "tiff_loader.h"
#include "windx.h"

namespace {

// The glyphs in index order, as runs of consecutive characters that share a naming rule: a
// named picture, or the character itself written `repeat` times (capitals twice, "AA.tif").
struct GlyphRun {
    char first;
    int count;
    const char* name;
    int repeat;
};

constexpr GlyphRun kGlyphRuns[] = {
    {' ', 1, "space", 0},  {'A', 26, nullptr, 2},   {'.', 1, "period", 0},  {',', 1, "comma", 0},
    {'!', 1, "bang", 0},   {'?', 1, "question", 0}, {'a', 26, nullptr, 1},  {'$', 1, "dollar", 0},
    {'(', 1, "parenl", 0}, {')', 1, "parenr", 0},   {'0', 10, nullptr, 1},  {'"', 1, "quote", 0},
    {'-', 1, "hyphen", 0}, {':', 1, "colon", 0},    {'%', 1, "percent", 0}, {'/', 1, "slash", 0},
    {'`', 1, "apos", 0},
};

constexpr int CountGlyphs() {
    int count = 0;
    for (const GlyphRun& run : kGlyphRuns) count += run.count;
    return count;
}
static_assert(CountGlyphs() == GLYPH_COUNT, "the runs must name every glyph once");

// Glyph index by character code; -1 for the characters the font has no picture for,
// the plain apostrophe among them (the texts write theirs with the grave accent).
constexpr std::array<int8_t, 256> BuildGlyphTable() {
    std::array<int8_t, 256> table{};
    for (int8_t& entry : table) entry = -1;
    int index = 0;
    for (const GlyphRun& run : kGlyphRuns) {
        for (int k = 0; k < run.count; ++k) {
            table[static_cast<unsigned char>(run.first + k)] = static_cast<int8_t>(index++);
        }
    }
    return table;
}

constexpr std::array<int8_t, 256> kGlyphTable = BuildGlyphTable();

constexpr int kNameSize = 40;

void GlyphFileName(const GlyphRun& run, int k, char (&file)[kNameSize]) {
    if (run.name) {
        std::snprintf(file, sizeof file, "images\\font\\%s.tif", run.name);
        return;
    }
    const char c = static_cast<char>(run.first + k);
    if (run.repeat == 2) {
        std::snprintf(file, sizeof file, "images\\font\\%c%c.tif", c, c);
    } else {
        std::snprintf(file, sizeof file, "images\\font\\%c.tif", c);
    }
}

}  // namespace

int GlyphIndex(char c) {
    return kGlyphTable[static_cast<unsigned char>(c)];
}

void BitmapFont::Load() {
    TiffLoader loader;
    char file[kNameSize];
    int index = 0;
    for (const GlyphRun& run : kGlyphRuns) {
        for (int k = 0; k < run.count; ++k) {
            GlyphFileName(run, k, file);
            loader.Load(file, &glyphs[index++], DRAW_MASKED);
        }
    }
    for (int d = 0; d < 10; ++d) {
        std::snprintf(file, sizeof file, "images\\font\\%d%d.tif", d, d);
        loader.Load(file, &numerals[d], DRAW_MASKED);
    }
}

// Wraps by character, not by word: texts that want a break between words carry spaces.
void BitmapFont::DrawText(const char* text, int x, int y, int rightEdge) {
    if (!text) return;
    int penX = x;
    int lineOffset = 0;
    for (const char* c = text; *c; ++c) {
        const int index = GlyphIndex(*c);
        if (index >= 0) Tavrik.DrawMasked(penX, y + lineOffset, &glyphs[index]);
        penX += GLYPH_ADVANCE;
        if (penX >= rightEdge) {
            penX = x;
            lineOffset += LINE_HEIGHT;
        }
    }
}

// Only ever given the decimal form of a non-negative number; any other character is skipped
// like a character without a glyph, keeping its gap, rather than indexing past the numerals.
void BitmapFont::DrawNumber(const char* digits, int x, int y) {
    if (!digits) return;
    int penX = x;
    for (const char* c = digits; *c; ++c) {
        const unsigned digit = static_cast<unsigned>(*c - '0');
        if (digit < 10) Tavrik.DrawMasked(penX, y, &numerals[digit]);
        penX += GLYPH_ADVANCE;
    }
}
