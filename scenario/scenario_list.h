// The scenarios the game knows, in the order Next Map goes through them: the one list that the
// game, the records' data stamps, the options and the picture tool all read.
#pragma once

#include <string>
#include <vector>

#include "scenario.h"

// The built-in scenarios: 1 (the first, the one the game starts on) and 2 (Next Map), with
// their files and where the cursor starts; nothing of them read yet.
const std::vector<Scenario>& BuiltInScenarios();

// The scenario chosen by name ("1", "2"), or null.
const Scenario* FindScenario(const std::string& name);

// Every map and roster a match may read, in list order, each once; a match record and the
// network's handshake name each with a hash of its contents.
std::vector<std::string> ScenarioDataFiles();
