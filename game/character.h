// One combatant: its fighting values and tile (the rules' unit), its drawn position, pictures
// and texts.
#pragma once

#include <cstdint>
#include <deque>

#include "battle.h"
#include "image.h"
#include "scenario.h"
#include "state_visitor.h"

class Character : public rules::Unit {
public:
    void SetHp(int32_t v) { hp = v; }
    void SetMp(int32_t v) { mp = v; }
    void SetColumn(int32_t c);
    void SetRow(int32_t r);
    void PlaceAt(int32_t c, int32_t r);
    void SetDone(bool flag);
    void SetRemoved(bool flag);

    // Walking and drawing, counted in frames.
    void IdleBob();
    bool StepToward(int32_t tx, int32_t ty);
    bool WalkRoute(int32_t dx, int32_t dy, std::deque<int>& route);
    void Draw(int32_t scrollColumn, int32_t scrollRow);
    // Its fields, named "roster[index].field", for the state hash and snapshots.
    void VisitFields(GameStateVisitor& v, const char* roster, int index) const;

    int32_t pixelX = 0;
    int32_t pixelY = 0;
    int32_t facing = 0;  // picture index: 0 down, 1 left, 2 up, 3 right, 4 done
    int32_t frameCounter = 0;
    Image pictures[6];  // 5 is the portrait
    char name[CHARACTER_TEXT_SIZE] = {};
    char title[CHARACTER_TEXT_SIZE] = {};
};

constexpr int PORTRAIT = 5;
