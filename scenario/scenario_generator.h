// The map generator: a fair battlefield from a seed. The map looks the same from either side
// (the tile at (c, r) is the tile at (14 - c, 14 - r)), both sides field the same characters on
// mirrored tiles, every character can walk to every other, and the terrain comes in about the
// proportions of the built-in maps. The same seed and the same built-in rosters give the same
// scenario on every machine: the random numbers are our own, never the standard library's
// distributions, whose output is left to each library.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scenario.h"

// A character of the built-in rosters and its counterpart on the other side (the entry at the
// same place in the other roster): the Friendly one's values are played by both.
struct CharacterPair {
    ScenarioCharacter friendly, enemy;
};

// The pairs of the built-in scenarios, read from the game folder (the working directory). False
// with the problems when a roster cannot be read.
bool BuiltInCharacterPairs(std::vector<CharacterPair>* pairs,
                           std::vector<ScenarioProblem>* problems);

// The scenario of `seed`, named `name`, with characters drawn from `pool` (not empty). It has
// generated set and its seed stored, and passes the scenario checks.
Scenario GenerateScenario(uint64_t seed, const std::vector<CharacterPair>& pool,
                          const std::string& name);

// The folder name a generated scenario gets when none is given.
std::string GeneratedName(uint64_t seed);
