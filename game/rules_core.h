// The board and exchange rules as pure functions of the values they read: the game calls them
// with its globals (the rosters, TerrainGrid, MoveGrid, StepCost), the computer player with
// copies of a position it is weighing, on whatever thread it thinks on. One set of rules, two
// callers: what the computer foresees is what the game then does.
//
// A unit is anything with the fields the rule reads (a Character, or the computer's copy):
// x, y, hp, mp, attack, defense, moveRange, attackRange, spell, removed.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "battle_map.h"
#include "board.h"
#include "spells.h"

namespace rules {

constexpr int kNeighbours[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

// Counted wide so that positions a roster puts far off the map cannot overflow.
inline int Distance(int x1, int y1, int x2, int y2) {
    const int64_t d = std::llabs(int64_t{x2} - x1) + std::llabs(int64_t{y2} - y1);
    return d > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                               : static_cast<int>(d);
}

// The lowest index of the roster standing on (x, y), or -1.
template <class Unit>
int IndexAt(const Unit* roster, int x, int y) {
    for (int i = 0; i < ROSTER_SIZE; ++i) {
        if (roster[i].x == x && roster[i].y == y) return i;
    }
    return -1;
}

template <class Unit>
bool AllyAt(const Unit* own, int x, int y, int self) {
    for (int i = 0; i < ROSTER_SIZE; ++i) {
        if (i != self && own[i].x == x && own[i].y == y) return true;
    }
    return false;
}

// Fills moveGrid (1 where own[index] may end its move) and stepCost (least steps, -1 where
// not reached) breadth first: tiles are entered in order of their step count, so each is
// entered once, with its least count. An ally's tile is passed through but not stopped on; an
// opponent's tile, trees and water block.
template <class Unit>
void SearchMoveRange(const int32_t* terrain, const Unit* own, const Unit* opponents, int index,
                     uint8_t* moveGrid, int32_t* stepCost) {
    for (int i = 0; i < MAP_SIZE * MAP_SIZE; ++i) {
        moveGrid[i] = 0;
        stepCost[i] = -1;
    }
    auto opponentAt = [&](int x, int y) { return IndexAt(opponents, x, y) >= 0; };
    auto walkThrough = [&](int x, int y) {
        if (AllyAt(own, x, y, index)) return true;
        return Passable(terrain[Cell(x, y)]) && !opponentAt(x, y);
    };
    auto enter = [&](int x, int y, int steps) {
        stepCost[Cell(x, y)] = steps;
        if (Passable(terrain[Cell(x, y)]) && !AllyAt(own, x, y, index) && !opponentAt(x, y)) {
            moveGrid[Cell(x, y)] = 1;
        }
    };
    const Unit& mover = own[index];
    // A roster may place a character off the map; it then reaches nothing.
    if (!OnMap(mover.x, mover.y) || !walkThrough(mover.x, mover.y)) return;

    int queue[MAP_SIZE * MAP_SIZE];
    int head = 0, tail = 0;
    enter(mover.x, mover.y, 0);
    queue[tail++] = Cell(mover.x, mover.y);
    while (head < tail) {
        const int cell = queue[head++];
        const int x = cell / MAP_SIZE, y = cell % MAP_SIZE;
        const int steps = stepCost[cell];
        if (steps >= mover.moveRange) continue;
        for (const auto& d : kNeighbours) {
            const int nx = x + d[0], ny = y + d[1];
            if (!OnMap(nx, ny) || stepCost[Cell(nx, ny)] != -1) continue;
            if (!walkThrough(nx, ny)) continue;
            enter(nx, ny, steps + 1);
            queue[tail++] = Cell(nx, ny);
        }
    }
}

// Fallen characters keep (-1, -1) and count for nobody: without this a fallen opponent would
// seem within reach of the map's top-left corner.
template <class Unit>
bool OpponentWithin(const Unit* opponents, int x, int y, int r) {
    if (r < 0) return false;
    for (int i = 0; i < ROSTER_SIZE; ++i) {
        const Unit& c = opponents[i];
        if (!c.removed && Distance(x, y, c.x, c.y) <= r) return true;
    }
    return false;
}

// The reach of a spell code: the table's, and one step for codes outside it.
inline int SpellReach(int32_t spell) {
    const SpellEntry* entry = FindSpell(spell);
    return entry ? entry->range : 1;
}

template <class Unit>
bool CanCast(const Unit* opponents, int x, int y, int32_t spell, int32_t mp) {
    if (spell == 0) return false;
    // Codes outside the table need no magic points and reach as a one-step spell.
    const SpellEntry* entry = FindSpell(spell);
    if (entry && mp < entry->cost) return false;
    const int reach = SpellReach(spell);
    // The caster's own tile is not tested on its own, only the four neighbours.
    for (const auto& d : kNeighbours) {
        if (OpponentWithin(opponents, x + d[0], y + d[1], reach - 1)) return true;
    }
    return false;
}

// Whether the attack-target step accepts a target at distance d.
inline bool AttackTargetInReach(int32_t attackRange, int d) { return d <= attackRange; }

// Whether the spell-target step accepts a target at distance d for this spell code.
inline bool SpellTargetInReach(int32_t spell, int d) {
    if (spell == 1 || spell == 2) return d <= 3;
    if (spell >= 3 && spell <= 5) return d <= 1;
    return false;
}

// A difference held within 0 and the largest int32: a roster file may hold any 32-bit values.
inline int32_t PositiveOrZero(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, 0, INT32_MAX));
}

// What an exchange will do, settled when its target is confirmed.
struct Outcome {
    int32_t damage = 0;
    int32_t counterDamage = 0;  // melee only
    int32_t attackerHpAfter = 0;
    int32_t defenderHpAfter = 0;
    int32_t attackerMpAfter = 0;  // a spell's cost is paid at once
};

template <class A, class D>
bool CanCounter(const A& attacker, const D& defender) {
    return defender.attackRange >= Distance(attacker.x, attacker.y, defender.x, defender.y);
}

template <class A, class D>
Outcome Melee(const A& attacker, const D& defender) {
    Outcome o;
    o.damage = PositiveOrZero(int64_t{attacker.attack} - defender.defense);
    o.counterDamage = CanCounter(attacker, defender)
                          ? PositiveOrZero(int64_t{defender.attack} - attacker.defense)
                          : 0;
    o.defenderHpAfter = PositiveOrZero(int64_t{defender.hp} - o.damage);
    // A defender that falls does not strike back.
    o.attackerHpAfter = o.defenderHpAfter == 0
                            ? attacker.hp
                            : PositiveOrZero(int64_t{attacker.hp} - o.counterDamage);
    o.attackerMpAfter = attacker.mp;
    return o;
}

template <class A, class D>
Outcome Spell(const A& caster, const D& target, int32_t counterDamageBefore) {
    Outcome o;
    // Code 0 ("none") and unknown codes neither hurt nor cost anything.
    const SpellEntry* spell = caster.spell >= 1 ? FindSpell(caster.spell) : nullptr;
    o.damage = spell ? spell->damage : 0;
    // Only a caster with the cost in hand may cast, but the arithmetic holds for any value.
    o.attackerMpAfter =
        spell ? static_cast<int32_t>(std::clamp<int64_t>(int64_t{caster.mp} - spell->cost,
                                                         INT32_MIN, INT32_MAX))
              : caster.mp;
    o.defenderHpAfter = PositiveOrZero(int64_t{target.hp} - o.damage);
    o.attackerHpAfter = caster.hp;
    o.counterDamage = counterDamageBefore;  // a spell leaves it as it was
    return o;
}

}  // namespace rules
