// One character's portrait and attributes across the top of the window.
#pragma once

#include <cstdint>

#include "bitmap_font.h"
#include "character.h"
#include "image.h"
#include "state_visitor.h"

class AttributePanel {
  public:
    // Its fields, for the state hash and snapshots.
    void VisitFields(GameStateVisitor& v) const;
    void Init();
    int Update();
    // Across the top of the window, or with its top edge at `top` (the aids move it aside).
    void Draw(const Character& character, int top = 0);
    static int Height();

    int32_t enterArmed = 0;
    int32_t escapeArmed = 0;
    Image backgroundImage;
    BitmapFont font;
};

extern class AttributePanel AttributePanel;
