// One character's portrait and attributes across the top of the window.
#pragma once

#include "state_visitor.h"

#include <cstdint>

#include "bitmap_font.h"
#include "character.h"
#include "image.h"

class AttributePanel {
public:
    // Its fields, for the state hash and snapshots.
    void VisitFields(GameStateVisitor& v) const;
    void Init();
    int Update();
    void Draw(const Character& character);

    int32_t enterArmed = 0;
    int32_t escapeArmed = 0;
    Image backgroundImage;
    BitmapFont font;
};

extern class AttributePanel AttributePanel;
