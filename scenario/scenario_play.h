// The scenarios a match walks with Next Map: the built-in two first, then those the program's
// entry adds before setup (the folders' playable ones for a new match, a record's for a
// replayed one, the host's in a network match), and the one the match starts on.
#pragma once

#include <cstdint>
#include <vector>

#include "scenario.h"

// Set before GameSetup. start indexes the whole list (0: the first built-in scenario).
void SetMatchScenarios(std::vector<Scenario> added, int32_t start);
// The built-in two, then the added ones.
const std::vector<Scenario>& MatchScenarios();
int32_t StartScenarioIndex();
