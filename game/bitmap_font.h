// Text drawn from pictures: one picture per character in a monospaced grid of 15 x 20 pixels.
#pragma once

#include "image.h"

constexpr int GLYPH_COUNT = 76;
constexpr int GLYPH_ADVANCE = 15;
constexpr int LINE_HEIGHT = 20;

class BitmapFont {
public:
    void Load();
    void DrawText(const char* text, int x, int y, int rightEdge);
    void DrawNumber(const char* digits, int x, int y);

    Image glyphs[GLYPH_COUNT];
    Image numerals[10];
};

// The glyph index of a character, or -1 when it has none.
int GlyphIndex(char c);
