// The result screen over the battlefield once a match is decided: who won and on which turn,
// the characters each side has left, the damage each side dealt and took, and the keys. It
// reads Enter (play the scenario again) and Escape (the menu) as the other readers do.
#pragma once

#include "state_visitor.h"

#include <cstdint>

#include "bitmap_font.h"
#include "image.h"

class ResultScreen {
  public:
    // Its fields, for the state hash and snapshots.
    void VisitFields(GameStateVisitor& v) const;
    // Loads the font and makes the panel's pictures; needs the display's pixel format.
    void Init();
    // 13 for Enter, 27 for Escape (the later one when both are new), 0 for neither.
    int Update();
    // Draws the panel for the decided match (battle_result.h) and the rosters as they are.
    void Draw();

    int32_t enterArmed = 0;
    int32_t escapeArmed = 0;
    Image frameImage;       // the gold edge all round
    Image bodyImage;        // the dark panel
    Image headerImages[3];  // the title band: Friendly won, Enemy won, drawn
    Image trimImage;        // a gold rule under the title and above the keys
    BitmapFont font;
};

extern class ResultScreen ResultScreen;
