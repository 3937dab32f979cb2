#include "movement_rules.h"

#include "battle_now.h"

// The rules themselves are in rules/battle.h, shared with the computer player; these are their
// forms on the game's globals.

int Distance(int x1, int y1, int x2, int y2) {
    return rules::Distance(x1, y1, x2, y2);
}

int IndexAt(Side side, int x, int y) {
    return rules::IndexAt(BattleNow(), side, x, y);
}

int EnemyIndexAt(int x, int y) {
    return IndexAt(ENEMY, x, y);
}
int FriendlyIndexAt(int x, int y) {
    return IndexAt(FRIENDLY, x, y);
}

bool AllyAt(Side side, int x, int y, int self) {
    return rules::AllyAt(BattleNow(), side, x, y, self);
}

void ComputeMoveRange(Side side, int index) {
    rules::SearchMoveRange(BattleNow(), side, index, MoveGrid, StepCost);
}

bool OpponentWithin(Side side, int x, int y, int r) {
    return rules::OpponentWithin(BattleNow(), side, x, y, r);
}

bool CanCast(Side side, int x, int y, int spell, int mp) {
    return rules::CanCast(BattleNow(), side, x, y, spell, mp);
}
