// The menu that opens beside a character that has reached its destination: Attack, Magic,
// Status, Rest. Unavailable items are skipped by the selection.
#pragma once

#include <cstdint>

#include "bitmap_font.h"
#include "image.h"

class AfterMoveMenu {
public:
    void Init(int column, int row);
    void SetColumn(int column);
    void SetRow(int row);
    void SetAttackAvailable(bool flag);
    void SetMagicAvailable(bool flag);
    int GetSelection() const { return selection; }
    int Update();
    void Draw(int scrollColumn, int scrollRow);

    int32_t upArmed = 0, downArmed = 0, enterArmed = 0, escapeArmed = 0;
    uint8_t attackAvailable = 0;
    uint8_t magicAvailable = 0;
    int32_t column = 0, row = 0;
    int32_t pixelX = 0;
    int32_t pixelY = 0;
    int32_t selection = 0;
    char itemText[4][7] = {};
    Image backgroundImage, selectionImage, unavailableImage;
    BitmapFont font;
};

extern class AfterMoveMenu AfterMoveMenu;
