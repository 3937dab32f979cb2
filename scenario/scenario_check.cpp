/*
 * Judges a scenario by its values alone and lists what would keep it from being played, leaving
 * the scenario unchanged. CheckScenario goes from the map codes to the characters, then to tiles
 * held twice, and last asks whether the sides can meet. That question rests on a flood fill that
 * numbers the areas of walkable ground and on a breadth-first search that counts steps outward
 * from one area. The problems gather in one vector, whose growth also tells CheckScenario whether
 * a character passed.
 */
#include "scenario_check.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "terrain.h"

namespace {

// Columns and rows count from 0 here, as the units' x and y do, while the entries named in the
// messages count from 1.
std::string Tile(int x, int y) {
    return "column " + std::to_string(x) + ", row " + std::to_string(y);
}

void CheckMap(const Scenario& s, std::vector<ScenarioProblem>* problems) {
    for (int y = 0; y < MAP_SIZE; ++y) {
        for (int x = 0; x < MAP_SIZE; ++x) {
            const int32_t code = s.terrain[Cell(x, y)];
            // The message below spells out 0 to 5, so it has to change together with
            // SCENARIO_MAX_TERRAIN.
            if (code < 0 || code > SCENARIO_MAX_TERRAIN) {
                // One is enough: a map with one stray code often has many.
                problems->push_back({s.mapFile, 0,
                                     "code " + std::to_string(code) + " at " + Tile(x, y) +
                                         " is no terrain (0 to 5)"});
                return;
            }
        }
    }
}

// Collects several problems of one entry in a single pass; CheckScenario takes any growth of the
// list as a sign that this character did not pass.
void CheckCharacter(const Scenario& s, Side side, int i, std::vector<ScenarioProblem>* problems) {
    const ScenarioCharacter& c = s.characters[side][i];
    const std::string& file = s.rosterFiles[side];
    const std::string entry = "entry " + std::to_string(i + 1);
    for (const ScenarioStat& b : SCENARIO_STATS) {
        // The table holds pointers to members, so this one loop reads whichever field the row
        // names.
        const int32_t v = c.unit.*b.value;
        if (v < b.least || v > b.most) {
            problems->push_back({file, c.line,
                                 entry + ": " + b.name + " " + std::to_string(v) +
                                     " is not within " + std::to_string(b.least) + " to " +
                                     std::to_string(b.most)});
        }
    }
    // The picture's name makes file names under images/chars/: no folders, nothing hidden.
    bool plainPicture = c.picture[0] != '\0';
    // An empty name has already failed above, since this loop has no turn for it. The cast is
    // needed because isalnum is undefined for a negative char.
    for (const char* p = c.picture; *p; ++p) {
        plainPicture = plainPicture &&
                       (std::isalnum(static_cast<unsigned char>(*p)) || *p == '_' || *p == '-');
    }
    if (!plainPicture) {
        problems->push_back(
            {file, c.line, entry + ": the picture's name must be letters, digits, '_' and '-'"});
    }
    if (!OnMap(c.unit.x, c.unit.y)) {
        problems->push_back(
            {file, c.line, entry + " stands on " + Tile(c.unit.x, c.unit.y) + ", off the map"});
        // Without this return, the lookup below could index outside the terrain.
        return;
    }
    const int32_t code = s.terrain[Cell(c.unit.x, c.unit.y)];
    if (!Passable(code)) {
        problems->push_back({file, c.line,
                             entry + " stands on " + (code == TREE ? "a tree" : "water") + " at " +
                                 Tile(c.unit.x, c.unit.y)});
    }
}

}  // namespace

// Each passable tile the scan finds still unnumbered starts a new region, which is filled
// completely before the scan goes on. The numbers therefore run from 0 without gaps, and two tiles
// share one exactly when a walk joins them.
void PassableRegions(const int32_t* terrain, int* region) {
    std::fill(region, region + MAP_CELLS, -1);
    int next = 0;
    int stack[MAP_CELLS];
    for (int start = 0; start < MAP_CELLS; ++start) {
        if (region[start] >= 0 || !Passable(terrain[start])) continue;
        int top = 0;
        stack[top++] = start;
        region[start] = next;
        while (top > 0) {
            const int cell = stack[--top];
            const int x = cell / MAP_SIZE, y = cell % MAP_SIZE;
            constexpr int kSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
            for (const auto& d : kSteps) {
                const int nx = x + d[0], ny = y + d[1];
                if (!OnMap(nx, ny)) continue;
                const int n = Cell(nx, ny);
                if (region[n] >= 0 || !Passable(terrain[n])) continue;
                // Numbering a tile when it is pushed, not when it is popped, keeps it from being
                // pushed twice, so the stack cannot outgrow MAP_CELLS.
                region[n] = next;
                stack[top++] = n;
            }
        }
        ++next;
    }
}

namespace {

// Steps from the nearest tile of region r to every tile (over any terrain: reach is counted
// through trees and water), a breadth-first search from all of the region at once.
void StepsFrom(const int* region, int r, int* steps) {
    std::fill(steps, steps + MAP_CELLS, -1);
    int queue[MAP_CELLS], head = 0, tail = 0;
    for (int p = 0; p < MAP_CELLS; ++p) {
        if (region[p] == r) {
            steps[p] = 0;
            queue[tail++] = p;
        }
    }
    while (head < tail) {
        const int cell = queue[head++];
        const int x = cell / MAP_SIZE, y = cell % MAP_SIZE;
        constexpr int kSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& d : kSteps) {
            if (!OnMap(x + d[0], y + d[1])) continue;
            const int n = Cell(x + d[0], y + d[1]);
            // A tile takes its count once, from the first tile to reach it. The queue gives out
            // tiles in order of distance, so that count is the smallest, and MAP_CELLS places are
            // enough.
            if (steps[n] >= 0) continue;
            steps[n] = steps[cell] + 1;
            queue[tail++] = n;
        }
    }
}

}  // namespace

// The order of the rows is the order of the messages for an entry. An hp or attackRange of 0 is
// refused, while the other values may be 0.
const ScenarioStat SCENARIO_STATS[SCENARIO_STAT_COUNT] = {
    {"hp", "hp", &rules::Unit::maxHp, 1, SCENARIO_MAX_POINTS},
    {"mp", "mp", &rules::Unit::maxMp, 0, SCENARIO_MAX_POINTS},
    {"attack", "attack", &rules::Unit::attack, 0, SCENARIO_MAX_POINTS},
    {"defense", "defense", &rules::Unit::defense, 0, SCENARIO_MAX_POINTS},
    {"skill", "skill", &rules::Unit::skill, 0, SCENARIO_MAX_POINTS},
    {"moveRange", "move", &rules::Unit::moveRange, 0, SCENARIO_MAX_RANGE},
    {"attackRange", "range", &rules::Unit::attackRange, 1, SCENARIO_MAX_RANGE},
    {"spell", "spell", &rules::Unit::spell, 0, SCENARIO_MAX_SPELL},
};

// Compares the gap between two regions with the longest range on either side. With one full column
// of water between them the nearest tiles are 2 steps apart: two characters of range 1 fail (2 >
// 1), but a range of 2 on either side is enough. In a shared region the gap is 0, so they meet.
bool SidesCanMeet(const Scenario& s) {
    int region[MAP_CELLS];
    PassableRegions(s.terrain, region);
    auto regionOf = [&](const rules::Unit& u) {
        return OnMap(u.x, u.y) ? region[Cell(u.x, u.y)] : -1;
    };
    // Per Friendly region: the longest attack range standing in it, and once, the steps from it.
    for (int i = 0; i < s.sideSize[FRIENDLY] && i < ROSTER_SIZE; ++i) {
        const int from = regionOf(s.characters[FRIENDLY][i].unit);
        // A character off the map or on impassable ground has no region and is passed over like
        // one already handled.
        bool seen = from < 0;
        for (int k = 0; k < i && !seen; ++k)
            seen = regionOf(s.characters[FRIENDLY][k].unit) == from;
        if (seen) continue;
        int32_t reach = 1;
        // Starting at i misses nobody, because an earlier character in this region would have set
        // seen.
        for (int k = i; k < s.sideSize[FRIENDLY] && k < ROSTER_SIZE; ++k) {
            const rules::Unit& f = s.characters[FRIENDLY][k].unit;
            if (regionOf(f) == from) reach = std::max(reach, f.attackRange);
        }
        int steps[MAP_CELLS];
        StepsFrom(region, from, steps);
        int nearest[MAP_CELLS];  // by region: the fewest steps to any of its tiles
        // The starting value is larger than any real distance on the map, which is at most 2 *
        // (MAP_SIZE - 1), so the first count replaces it.
        std::fill(nearest, nearest + MAP_CELLS, 2 * MAP_SIZE);
        for (int q = 0; q < MAP_CELLS; ++q) {
            if (region[q] >= 0) nearest[region[q]] = std::min(nearest[region[q]], steps[q]);
        }
        for (int j = 0; j < s.sideSize[ENEMY] && j < ROSTER_SIZE; ++j) {
            const rules::Unit& e = s.characters[ENEMY][j].unit;
            // The region is tested first because -1 must not index nearest.
            if (regionOf(e) >= 0 && nearest[regionOf(e)] <= std::max(reach, e.attackRange)) {
                return true;
            }
        }
    }
    return false;
}

std::vector<ScenarioProblem> CheckScenario(const Scenario& s) {
    std::vector<ScenarioProblem> problems;
    CheckMap(s, &problems);
    bool placed = true;
    for (Side side : {FRIENDLY, ENEMY}) {
        if (s.sideSize[side] < 1) {
            problems.push_back({s.rosterFiles[side], 0, "the side has no character"});
            placed = false;
        }
        for (int i = 0; i < s.sideSize[side] && i < ROSTER_SIZE; ++i) {
            const size_t before = problems.size();
            CheckCharacter(s, side, i, &problems);
            // Any problem of a character clears placed, a value out of bounds as well as a bad
            // tile. Map codes and tiles held twice do not.
            placed = placed && problems.size() == before;
        }
    }
    // No side sizes are passed here, so slots after a side's last character must already be off
    // the map, as ReadScenarioTexts and GenerateScenario leave them.
    const std::vector<ScenarioProblem> twice =
        TilesHeldTwice(s.rosterFiles[FRIENDLY].c_str(), s.characters[FRIENDLY],
                       s.rosterFiles[ENEMY].c_str(), s.characters[ENEMY]);
    problems.insert(problems.end(), twice.begin(), twice.end());
    // Whether the sides meet is only worth asking of characters that stand where they may.
    if (placed && !SidesCanMeet(s)) {
        problems.push_back({s.mapFile, 0,
                            "the sides can never reach each other: trees and water close every "
                            "way between them"});
    }
    return problems;
}
