// The computer player's decisions: given a copy of the battle, the next thing the side to move
// does in its turn (which character, where it walks, what it does there), or that it ends its
// turn. Every option is weighed with the game's own rules (rules/battle.h): the orders the game
// accepts, what each does, the end of a turn. The decisions read only the copy they are given,
// so they may run on a worker thread while the game goes on drawing. How the decisions become
// key presses is computer_source.h.
#pragma once

#include <cstdint>
#include <string>

#include "battle.h"

// The strengths, and the fixed baselines the strengths are measured against; in the order of
// their names in computer_levels.h (records keep the numbers: new ones go last). Passive ends
// every turn; Corner walks its side into a corner and never attacks.
enum class ComputerLevel { Random, Greedy, Easy, Normal, Hard, Passive, Corner };

const char* LevelName(ComputerLevel level);
// "random", "greedy", "easy", "normal", "hard", "passive", "corner"; false for anything else.
bool ParseLevel(const std::string& text, ComputerLevel* level);

namespace computer {

// The next order of the side to move at `level` (End Turn: index -1); ties (and the baselines'
// random choices) follow the seed. Reads only the battle it is given, so it may run on a worker
// thread.
rules::Order ChooseOrder(const rules::Battle& battle, ComputerLevel level, uint64_t seed);

// The seed of one decision: the match's seed, mixed with where in the match it is taken.
uint64_t DecisionSeed(uint64_t matchSeed, int32_t turn, Side side, int32_t charactersDone);

}  // namespace computer
