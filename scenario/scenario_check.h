// What keeps a scenario from being played, found on its values: a character off the map, on a
// tree or water, on a tile another holds, a value the roster format does not hold, a map code
// without a terrain, a side without characters, or sides that can never meet.
#pragma once

#include <vector>

#include "scenario.h"

// The bounds a playable character's values keep.
constexpr int32_t SCENARIO_MAX_POINTS = 9999;  // hp, mp, attack, defense, skill
constexpr int32_t SCENARIO_MAX_RANGE = MAP_SIZE - 1;
constexpr int32_t SCENARIO_MAX_SPELL = 5;
constexpr int32_t SCENARIO_MAX_TERRAIN = 5;

// A character's value with the bounds the checks accept: its name in the checks' messages, a
// short one for the editor's panel.
struct ScenarioStat {
    const char* name;
    const char* shortName;
    int32_t rules::Unit::*value;
    int32_t least, most;
};
constexpr int SCENARIO_STAT_COUNT = 8;
extern const ScenarioStat SCENARIO_STATS[SCENARIO_STAT_COUNT];

// Every problem of the scenario's values, by file and line where a character has one. Looks at
// sideSize[side] characters a side.
std::vector<ScenarioProblem> CheckScenario(const Scenario& scenario);

// Whether some character of each side can come within reach of one of the other: both walk
// over passable terrain (characters move and fall, so they block nothing here), and two meet
// when their tiles are within the larger of their attack ranges, or next to each other.
bool SidesCanMeet(const Scenario& scenario);

// Each tile's region of passable terrain joined by orthogonal steps (0, 1, ...), -1 for a tree
// or water.
void PassableRegions(const int32_t* terrain, int* region);
