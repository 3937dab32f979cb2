// The computer player's decisions: given a copy of the battlefield, the next thing one side
// does in its turn (which character, where it walks, what it does there), or that it ends its
// turn. Every option is weighed with the game's own rules (rules_core.h): the movement search,
// the reach tests, the exchange's arithmetic, spells and their costs, counter-attacks and
// removal. The decisions read only the copy they are given, so they may run on a worker thread
// while the game goes on drawing. How the decisions become key presses is computer_source.h.
#pragma once

#include <cstdint>
#include <string>

#include "board.h"
#include "roster.h"

// The strengths, and the two fixed baselines the strengths are measured against.
enum class ComputerLevel { Random, Greedy, Easy, Normal, Hard };

const char* LevelName(ComputerLevel level);
// "random", "greedy", "easy", "normal", "hard"; false for anything else.
bool ParseLevel(const std::string& text, ComputerLevel* level);

namespace computer {

// The values of a character the rules read, and nothing else.
struct Unit {
    int32_t x = -1, y = -1;
    int32_t hp = 0, maxHp = 0, mp = 0, maxMp = 0;
    int32_t attack = 0, defense = 0;
    int32_t moveRange = 0, attackRange = 0, spell = 0;
    bool removed = true;
    bool done = false;
};

// A position: the terrain and both rosters, indexed by Side.
struct Position {
    int32_t terrain[MAP_SIZE * MAP_SIZE] = {};
    Unit units[2][ROSTER_SIZE];
    int32_t turn = 1;  // the match's turn: caution wanes as a match drags on
};

// The game's position as it stands (reads the globals: the main thread only).
Position CapturePosition();

enum class Action { Rest, Attack, Magic };

// One character's part of a turn. index -1: the side ends its turn.
struct Order {
    int index = -1;
    int destX = 0, destY = 0;
    Action action = Action::Rest;
    int target = -1;  // index in the opponents' roster for Attack and Magic
    bool operator==(const Order&) const = default;
};

// The next order of `side` at `level`; ties (and the baselines' random choices) follow the seed.
Order ChooseOrder(const Position& position, Side side, ComputerLevel level, uint64_t seed);

// Whether the game would accept the order as it stands: the character can act, the tile is
// one it may end on, the target is in the action's reach and the spell's cost is there.
bool OrderLegal(const Position& position, Side side, const Order& order);

// What the order does to the position, by the same rules the game's exchange applies: hit
// points after the exchange, the cost of a spell, a fallen character removed, the actor done.
void ApplyOrder(Position* position, Side side, const Order& order);

// How many orders the side's characters that can act may be given now: how wide its choice is.
int CountOrders(const Position& position, Side side);

// The seed of one decision: the match's seed, mixed with where in the match it is taken.
uint64_t DecisionSeed(uint64_t matchSeed, int32_t turn, Side side, int32_t charactersDone);

}  // namespace computer
