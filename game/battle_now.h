// The game's globals seen as the rules' battle value: the terrain, both rosters, the side whose
// turn it is, the turn and the match's result. The turn states hand it to the rules to ask
// where a character may go, what an order does and whether the match is over; the computer
// player thinks on a copy of it.
#pragma once

#include "battle.h"

// The battle as it stands (reads the globals: the main thread only).
rules::Battle BattleNow();
// The side whose turn the state belongs to: the turn states' side (the turn banner still
// belongs to the side that ended its turn), the side the help screen returns to.
Side TurnSideOf(int32_t state, int32_t returnSide);
// The result fields of a battle into the game's globals: the turn, the outcome and the turn it
// was decided on, the damage tallies and the turn of the last damage.
void StoreMatchFields(const rules::Battle& b);
// Only the damage tallies and the turn of the last damage, which an exchange counts as soon as
// it is settled.
void StoreTallies(const rules::Battle& b);
