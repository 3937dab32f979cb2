// The menu Escape opens over the map: End Turn, Summary (never selectable), Next Map, Help.
// Over the result screen of a decided match it opens without End Turn: there is no turn to end.
#pragma once

#include "state_visitor.h"

#include <cstdint>

#include "bitmap_font.h"
#include "image.h"

class EscapeMenu {
public:
    // Its fields, for the state hash and snapshots.
    void VisitFields(GameStateVisitor& v) const;
    void Init();
    void ResetSelection() { ResetSelection(true); }
    // Opens the menu with End Turn offered or not; the highlight starts on the first item
    // that can be chosen.
    void ResetSelection(bool offerEndTurn) {
        endTurnOffered = offerEndTurn ? 1 : 0;
        selection = offerEndTurn ? 0 : 2;
    }
    int GetSelection() const { return selection; }
    int Update();
    void Draw();
    // Summary is shown but can never be chosen; End Turn only while it is offered.
    bool Available(int item) const {
        return (item == 0 && endTurnOffered) || item == 2 || item == 3;
    }
    // The item under screen pixel (x, y), or -1.
    int ItemAt(int x, int y) const;
    // Highlights an item if it can be chosen.
    void Select(int item) {
        if (Available(item)) selection = item;
    }

    int32_t upArmed = 0, downArmed = 0, enterArmed = 0, escapeArmed = 0;
    int32_t selection = 0;
    int32_t endTurnOffered = 1;
    char itemText[4][9] = {};
    Image backgroundImage, selectionImage, unavailableImage;
    BitmapFont font;
};

extern class EscapeMenu EscapeMenu;
