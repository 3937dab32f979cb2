// Renders the font designs into the game's glyph and numeral pictures.
#include "font.h"

#include <utility>
#include <vector>

namespace {

using Grid = std::vector<std::vector<uint8_t>>;

// Scale2x: doubles a bitmap and rounds its diagonal steps, so enlarged letters keep smooth
// curves instead of showing stairs.
Grid Scale2x(const Grid& g) {
    // An empty grid gives width 0 instead of reading a row that isn't there.
    const int h = static_cast<int>(g.size()), w = h ? static_cast<int>(g[0].size()) : 0;
    // Everything beyond the border counts as blank, so strokes touching the edge are rounded like
    // the others.
    auto at = [&](int x, int y) { return (x < 0 || y < 0 || x >= w || y >= h) ? 0 : g[y][x]; };
    Grid out(h * 2, std::vector<uint8_t>(w * 2, 0));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The neighbours are a above, b right, c left and d below.
            const uint8_t p = at(x, y), a = at(x, y - 1), b = at(x + 1, y), c = at(x - 1, y),
                          d = at(x, y + 1);
            // Each quarter copies its two adjacent neighbours when they agree and the opposite
            // ones differ. A blank pixel with ink above and to the left, and none right or below,
            // gets its upper left quarter filled, which softens the step.
            out[2 * y][2 * x] = (c == a && c != d && a != b) ? a : p;
            out[2 * y][2 * x + 1] = (a == b && a != c && b != d) ? b : p;
            out[2 * y + 1][2 * x] = (d == c && d != b && c != a) ? c : p;
            out[2 * y + 1][2 * x + 1] = (b == d && b != a && d != c) ? d : p;
        }
    return out;
}

// Each character owns advance columns, so advance must be at least kGlyphColumns: with less, the
// last letter would write past the end of its row. A value of 5 packs letters tight, 6 leaves a
// blank column.
Grid TextGrid(const std::string& text, int advance) {
    Grid g(kGlyphRows, std::vector<uint8_t>(text.size() * advance, 0));
    for (size_t i = 0; i < text.size(); ++i) {
        const char* const* rows = GlyphBitmap(text[i]);
        // A character without a bitmap still takes up its columns, as a gap.
        if (!rows) continue;
        for (int y = 0; y < kGlyphRows; ++y)
            for (int x = 0; x < kGlyphColumns; ++x)
                if (rows[y][x] == '#') g[y][i * advance + x] = 1;
    }
    return g;
}

// White letters shading to a cool grey at the bottom, with a one-pixel black outline: readable
// over grass, water and the dark panel alike.
Canvas Glyph(char c) {
    Canvas cell(15, 20);
    // Doubling turns 5 x 9 into 10 x 18; placed at 2, 1 it covers columns 2 to 11 and rows 1 to
    // 18, which leaves room around it for the outline.
    const Mask mask = TextMask(std::string(1, c), 2, 1, 2, 15, 20, kGlyphColumns);
    Paint(cell, mask, [](int, int y) {
        return y < 9 ? Rgb(255, 255, 255) : (y < 13 ? Rgb(236, 240, 248) : Rgb(206, 214, 232));
    });
    cell.Outline(Rgb(8, 8, 16));
    return cell;
}

// Damage figures: thick strokes in a hot yellow-to-orange gradient with a dark brown rim.
Canvas Numeral(int digit) {
    Canvas cell(15, 20);
    Mask mask = TextMask(std::string(1, static_cast<char>('0' + digit)), 1, 2, 2, 15, 20,
                         kGlyphColumns);
    Mask bold = mask;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 15; ++x)
            if (mask.Has(x - 1, y)) bold.Put(x, y);
    Paint(cell, bold, [&](int x, int y) {
        // True where the stroke ends to the right or below; those pixels get the darker colour of
        // each band, as if lit from the upper left.
        const bool rimRight = !bold.Has(x + 1, y) || !bold.Has(x, y + 1);
        if (y < 6) return rimRight ? Rgb(250, 210, 60) : Rgb(255, 250, 150);
        if (y < 11) return rimRight ? Rgb(240, 160, 30) : Rgb(255, 214, 50);
        return rimRight ? Rgb(200, 70, 10) : Rgb(250, 140, 25);
    });
    cell.Outline(Rgb(48, 12, 4));
    return cell;
}

}  // namespace

Mask TextMask(const std::string& text, int x0, int y0, int scale, int canvasWidth,
              int canvasHeight, int advance) {
    Grid g = TextGrid(text, advance);
    // Each pass doubles the size, so scale 4 takes two passes and 1 none. Only powers of two come
    // out as asked: 3 would run one pass and give 2.
    for (int s = scale; s > 1; s /= 2) g = Scale2x(g);
    Mask mask(canvasWidth, canvasHeight);
    for (size_t y = 0; y < g.size(); ++y)
        for (size_t x = 0; x < g[y].size(); ++x)
            if (g[y][x]) mask.Put(x0 + static_cast<int>(x), y0 + static_cast<int>(y));
    return mask;
}

// Draws straight onto the canvas, without mask or smoothing. ContactSheet reserves the same 6
// pixels per character, so the two must change together.
void DrawLabel(Canvas& canvas, int x, int y, const std::string& text, Color c) {
    for (size_t i = 0; i < text.size(); ++i) {
        const char* const* rows = GlyphBitmap(text[i]);
        if (!rows) continue;
        for (int gy = 0; gy < kGlyphRows; ++gy)
            for (int gx = 0; gx < kGlyphColumns; ++gx)
                if (rows[gy][gx] == '#') canvas.Set(x + static_cast<int>(i) * 6 + gx, y + gy, c);
    }
}

// Punctuation gets a word for its file name, since signs such as / and ? can't stand in one
// everywhere. Capitals are doubled, AA.tif beside a.tif, so the two stay apart even where file
// names ignore case.
void AddFontPictures(PictureList& out) {
    const std::pair<char, const char*> named[] = {
        {' ', "space"},    {'.', "period"},  {',', "comma"},  {'!', "bang"},
        {'?', "question"}, {'$', "dollar"},  {'(', "parenl"}, {')', "parenr"},
        {'"', "quote"},    {'-', "hyphen"},  {':', "colon"},  {'%', "percent"},
        {'/', "slash"},    {'`', "apos"},
    };
    for (const auto& [c, name] : named) out.push_back({std::string("font/") + name + ".tif", Glyph(c), true});
    for (char c = 'A'; c <= 'Z'; ++c)
        out.push_back({std::string("font/") + c + c + ".tif", Glyph(c), true});
    for (char c = 'a'; c <= 'z'; ++c) out.push_back({std::string("font/") + c + ".tif", Glyph(c), true});
    // Each digit comes in two styles: font/7.tif is the white text glyph, font/77.tif the damage
    // figure.
    for (int d = 0; d <= 9; ++d) {
        const std::string digit(1, static_cast<char>('0' + d));
        out.push_back({"font/" + digit + ".tif", Glyph(digit[0]), true});
        out.push_back({"font/" + digit + digit + ".tif", Numeral(d), true});
    }
}
