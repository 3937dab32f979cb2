#pragma once

#include "canvas.h"
#include "picture.h"

// Every picture on a grey checkerboard with its name, plus 3 x 3 repeats of the tiles that must
// join seamlessly. Colours are cut to the game's 16-bit precision so the sheet shows what the
// game will show.
Canvas ContactSheet(const PictureList& pictures);

// What the game's 16-bit display keeps of a colour.
Color As565(Color c);
