// The screen that explains the controls; shown first and again from the Escape menu.
#pragma once

#include "bitmap_font.h"
#include "image.h"

class HelpScreen {
public:
    void Init();
    void Draw();

    Image backgroundImage;
    BitmapFont font;
};

extern class HelpScreen HelpScreen;
