// The menu that opens beside a character that has reached its destination: Attack, Magic,
// Status, Rest. Unavailable items are skipped by the selection.
#pragma once

#include "state_visitor.h"

#include <cstdint>

#include "bitmap_font.h"
#include "image.h"

class AfterMoveMenu {
public:
    // Its fields, for the state hash and snapshots.
    void VisitFields(GameStateVisitor& v) const;
    void Init(int column, int row);
    void SetColumn(int column);
    void SetRow(int row);
    void SetAttackAvailable(bool flag);
    void SetMagicAvailable(bool flag);
    int GetSelection() const { return selection; }
    int Update();
    void Draw(int scrollColumn, int scrollRow);
    // Drawn with its top left corner at screen pixel (sx, sy) (the aids may place it aside).
    void DrawAt(int sx, int sy);
    // Where the game places it on the screen, and its size: clicks are read there.
    void ScreenOrigin(int scrollColumn, int scrollRow, int* sx, int* sy) const;
    int Width() const { return backgroundImage.width > 0 ? backgroundImage.width : 120; }
    // Whether an item can be chosen: Attack and Magic only when offered.
    bool Available(int item) const;
    // The item under screen pixel (x, y) where the menu is drawn, or -1.
    int ItemAt(int x, int y, int scrollColumn, int scrollRow) const;
    // Highlights an item if it can be chosen; an unavailable one leaves the highlight alone.
    void Select(int item);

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
