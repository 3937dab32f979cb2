// The player's aids: one layer drawn over the game's own picture (hit points on the map, the
// forecast of a blow or spell, the reach of the other side, whose turn it is). They read the
// game and never write it: the match, its state hash, its records and replays are the same
// with them shown or hidden, and with them off not a pixel of the picture changes.
#pragma once

#include <cstdint>
#include <string>

#include "side.h"

class Character;

// Shown or hidden, for the whole program (the settings, an option or the aids key decide).
void SetAidsShown(bool shown);
bool AidsShown();
// The danger zone of the other side (every tile one of its characters can attack next turn),
// switched by a key of its own while the aids are shown.
void SetDangerZoneShown(bool shown);
bool DangerZoneShown();

// What the forecast panel shows while an attack or spell target is chosen: the rules' own
// outcome of the order Enter would give now. `shown` is false where no panel is drawn (no
// opponent under the cursor, or one out of the action's reach).
struct ShownForecast {
    bool shown = false;
    bool spell = false;
    Side side = FRIENDLY;  // of the actor
    int actor = -1;
    int target = -1;  // on the other side's roster
    int32_t damage = 0;
    int32_t targetHpBefore = 0;
    int32_t targetHpAfter = 0;
    bool targetFalls = false;
    bool countered = false;
    int32_t counterDamage = 0;
    int32_t actorHpBefore = 0;
    int32_t actorHpAfter = 0;
    bool actorFalls = false;
};
ShownForecast ForecastUnderCursor();

// The turn line: the side to move, the turn and how many of its characters have still to act,
// or that End Turn is next. Empty where the line is not shown (help screen, a panel, a menu
// of the map, turn banner, result).
std::string TurnLine();

// The layers, each drawn only while the aids are shown: the reach and the danger zone over the
// tiles (under the characters), the hit-point bars over the characters (under the menus and
// panels), and the panels of their own (forecast, turn line) over everything but the notices.
void DrawAidsOnTiles();
void DrawAidsOnCharacters();
void DrawAidsPanels();

// Where the after-move menu is drawn: where the game places it (its column and row, hashed and
// read by the pointer), or, with the aids shown and an opponent under that place, on the other
// side of the character or above or below it, wherever fewer characters are covered.
void MenuOrigin(int* sx, int* sy);
// A pointer position of the live input over a menu drawn aside is moved to the same point of
// the menu where the game has it; over the game's place, now showing the map, to nowhere
// (-1, -1). Elsewhere, and with the aids hidden, it stays.
void MapPointerThroughAids(int16_t* x, int16_t* y);

// Where a character's attribute panel (panelHeight high, the window's width) is drawn: at the
// top, where the game has it, or, with the aids shown, at the bottom when the top would hide
// the character or more of the opponents of its side.
int PanelTop(const Character& character, Side side, int panelHeight);

// Hidden, with the danger zone off (a new program start, or a test).
void ResetAids();
