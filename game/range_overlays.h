// Markers over the tiles a character may move to, attack or reach with its spell.
#pragma once

#include <cstdint>

#include "image.h"

class MoveOverlay {
public:
    void Init();
    void Draw(const uint8_t* grid, int scrollColumn, int scrollRow);

    Image marker;
};

class AttackOverlay {
public:
    void Init();
    void DrawAttackRange(int column, int row, int range, int scrollColumn, int scrollRow);
    void DrawSpellRadius(int column, int row, int spell, int scrollColumn, int scrollRow);

    Image marker;       // the attack range's, red
    Image spellMarker;  // the spell radius's, yellow
};

extern class MoveOverlay MoveOverlay;
extern class AttackOverlay AttackOverlay;

// The spell radius of a spell code: 3 for 1 and 2, 1 for 3 and above, 0 for 0 and below.
int SpellRadius(int spell);
