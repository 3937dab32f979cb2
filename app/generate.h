// valdren --generate: a generated scenario written to the player's scenarios folder.
#pragma once

#include <string>

#include "options.h"

namespace app {

// Generates the scenario of --seed (a new seed when none is given) and writes it as
// $XDG_DATA_HOME/valdren/scenarios/NAME. A folder already there is replaced only when it holds
// a generated scenario (its scenario.ini has a seed); the player's own is never overwritten.
// Says on standard output where it went and how to play it; the exit status: 0 written, 1 not.
int GenerateToScenarios(const Options& options);

}  // namespace app
