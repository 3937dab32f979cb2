// The game's pixel font: 5 x 7 letters (plus two rows of descenders) designed here, rendered
// into the 15 x 20 glyph cells, the bold damage numerals, banner lettering and review labels.
#pragma once

#include <string>

#include "canvas.h"
#include "picture.h"
#include "shading.h"

constexpr int kGlyphColumns = 5;
constexpr int kGlyphRows = 9;  // rows 7 and 8 hold descenders

// The bitmap of a character as rows of '#' and '.', or nullptr when the font has none.
const char* const* GlyphBitmap(char c);

// A mask of `text` drawn with each bitmap pixel smoothed up to `scale` (1, 2 or 4) pixels.
Mask TextMask(const std::string& text, int x, int y, int scale, int canvasWidth, int canvasHeight,
              int advance);

// Small dark labels for review sheets: 1 pixel per font pixel, 6 pixels per character.
void DrawLabel(Canvas& canvas, int x, int y, const std::string& text, Color c);

void AddFontPictures(PictureList& out);
