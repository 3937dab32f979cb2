#include "movement_rules.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

#include "battle_map.h"
#include "spells.h"

namespace {

// Neighbours in the order the search visits them.
constexpr int kNeighbours[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

bool StandsOn(const Character& c, int x, int y) {
    return c.x == x && c.y == y;
}

bool OpponentAt(Side side, int x, int y) {
    return IndexAt(Opposite(side), x, y) >= 0;
}

// A tile the mover may pass: one an ally holds (whatever its terrain), or passable terrain
// with no opponent on it.
bool WalkThrough(Side side, int self, int x, int y) {
    if (AllyAt(side, x, y, self)) return true;
    return Passable(TerrainGrid[Cell(x, y)]) && !OpponentAt(side, x, y);
}

// A tile the mover may end on: passable and held by nobody else.
bool StopOn(Side side, int self, int x, int y) {
    return Passable(TerrainGrid[Cell(x, y)]) && !AllyAt(side, x, y, self) &&
           !OpponentAt(side, x, y);
}

void Enter(Side side, int self, int x, int y, int steps) {
    StepCost[Cell(x, y)] = steps;
    if (StopOn(side, self, x, y)) MoveGrid[Cell(x, y)] = 1;
}

}  // namespace

// Counted wide so that positions a roster puts far off the map cannot overflow.
int Distance(int x1, int y1, int x2, int y2) {
    const int64_t d = std::llabs(int64_t{x2} - x1) + std::llabs(int64_t{y2} - y1);
    return d > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                               : static_cast<int>(d);
}

int IndexAt(Side side, int x, int y) {
    const Roster& roster = RosterOf(side);
    for (int i = 0; i < ROSTER_SIZE; ++i) {
        if (StandsOn(roster[i], x, y)) return i;
    }
    return -1;
}

int EnemyIndexAt(int x, int y) {
    return IndexAt(ENEMY, x, y);
}
int FriendlyIndexAt(int x, int y) {
    return IndexAt(FRIENDLY, x, y);
}

bool AllyAt(Side side, int x, int y, int self) {
    const Roster& roster = RosterOf(side);
    for (int i = 0; i < ROSTER_SIZE; ++i) {
        if (i != self && StandsOn(roster[i], x, y)) return true;
    }
    return false;
}

// Breadth first: tiles are entered in order of their step count, so each is entered once,
// with its least count, and the grids come out as a depth-first search that lowers counts as
// it finds shorter ways would leave them, in at most 225 visits.
void ComputeMoveRange(Side side, int index) {
    for (int i = 0; i < MAP_SIZE * MAP_SIZE; ++i) {
        MoveGrid[i] = 0;
        StepCost[i] = -1;
    }
    const Character& mover = RosterOf(side)[index];
    // A roster may place a character off the map; it then reaches nothing.
    if (!OnMap(mover.x, mover.y) || !WalkThrough(side, index, mover.x, mover.y)) return;

    int queue[MAP_SIZE * MAP_SIZE];
    int head = 0, tail = 0;
    Enter(side, index, mover.x, mover.y, 0);
    queue[tail++] = Cell(mover.x, mover.y);
    while (head < tail) {
        const int cell = queue[head++];
        const int x = cell / MAP_SIZE, y = cell % MAP_SIZE;
        const int steps = StepCost[cell];
        if (steps >= mover.moveRange) continue;
        for (const auto& d : kNeighbours) {
            const int nx = x + d[0], ny = y + d[1];
            if (!OnMap(nx, ny) || StepCost[Cell(nx, ny)] != -1) continue;
            if (!WalkThrough(side, index, nx, ny)) continue;
            Enter(side, index, nx, ny, steps + 1);
            queue[tail++] = Cell(nx, ny);
        }
    }
}

// Fallen characters keep (-1, -1) and count for nobody: without this a fallen opponent would
// seem within reach of the map's top-left corner.
bool OpponentWithin(Side side, int x, int y, int r) {
    if (r < 0) return false;
    for (const Character& c : OpponentsOf(side)) {
        if (!c.removed && Distance(x, y, c.x, c.y) <= r) return true;
    }
    return false;
}

bool CanCast(Side side, int x, int y, int spell, int mp) {
    if (spell == 0) return false;
    // Codes outside the table need no magic points and reach as a one-step spell.
    const SpellEntry* entry = FindSpell(spell);
    if (entry && mp < entry->cost) return false;
    const int reach = entry ? entry->range : 1;
    // The caster's own tile is not tested on its own, only the four neighbours.
    for (const auto& d : kNeighbours) {
        if (OpponentWithin(side, x + d[0], y + d[1], reach - 1)) return true;
    }
    return false;
}
