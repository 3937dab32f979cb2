// The banner that announces whose turn begins and waits for Enter.
#pragma once

#include "state_visitor.h"

#include <cstdint>

#include "image.h"

class TurnBanner {
public:
    // Its fields, for the state hash and snapshots.
    void VisitFields(GameStateVisitor& v) const;
    void Init(int side);
    void ToggleSide() { side = side == 0 ? 1 : 0; }
    bool Confirm();
    void Draw();

    uint8_t enterArmed = 0;
    int32_t side = 0;  // 0 the Friendly side's turn, 1 the Enemy side's
    Image playerTurnImage;
    Image enemyTurnImage;
};

extern class TurnBanner TurnBanner;
