// The board rules: where the selected character may move and at what step cost, who stands
// where, and whether an opponent is within attack or spell reach. Each rule is written once
// for a side; the other side's form swaps the rosters.
#pragma once

#include <cstdint>

#include "board.h"
#include "roster.h"

extern uint8_t MoveGrid[MAP_SIZE * MAP_SIZE];
extern int32_t StepCost[MAP_SIZE * MAP_SIZE];

int Distance(int x1, int y1, int x2, int y2);
int EnemyIndexAt(int x, int y);
int FriendlyIndexAt(int x, int y);
int IndexAt(Side side, int x, int y);
bool AllyAt(Side side, int x, int y, int self);
void ComputeMoveRange(Side side, int index);
bool OpponentWithin(Side side, int x, int y, int r);
bool CanCast(Side side, int x, int y, int spell, int mp);
