// What a character class looks like, and the side colours that tell Friendly from Enemy.
#pragma once

#include "canvas.h"
#include "shading.h"

enum class Build { Armored, Light, Robed };
enum class Headgear { Helm, OpenHelm, HornHelm, Hood, WizardHat, Circlet, Bandana, FeatherCap };
enum class Weapon { Sword, Axe, Spear, Bow, Crossbow, Staff };
enum class ShieldKind { None, Round, Kite };
enum class Facing { Down, Left, Up };

struct SideColors {
    Ramp cloth;    // tunic, robe, plume and shield field: blue for Friendly, red for Enemy
    Ramp trim;     // edging and emblems
    Ramp metal;    // armour and blades
    Ramp leather;  // belts, boots, bows, shafts
    bool enemy;
};

struct Look {
    const char* base;  // picture base name
    Build build;
    Headgear head;
    Weapon weapon;
    ShieldKind shield;
    bool cape;
    bool whiteRobe;  // the healer's robe is white, edged in the side colour
    bool darkRobe;   // the warlock's robe is near black, edged in the side colour
    bool beard;
    Color hair;
    Color skin;
    Color orb;  // staff orb: the colour of the caster's spell
    SideColors side;
};

// 60 x 60 sprite, feet near the bottom, lit from the upper left and outlined.
Canvas DrawSprite(const Look& look, Facing facing);
// 160 x 180 opaque bust for the attribute panel.
Canvas DrawPortrait(const Look& look);
// The greyed picture of a character that has acted this turn.
Canvas Greyed(const Canvas& sprite);
