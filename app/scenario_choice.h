// Which scenarios a new match may play, and the one it starts on: the command line's choice
// among the built-in scenarios, the game folder's scenarios/ and the player's own
// ($XDG_DATA_HOME/valdren/scenarios/).
#pragma once

#include <string>
#include <vector>

#include "scenario_list.h"

namespace app {

// The game folder's scenarios/ (the working directory is the game folder), then the player's.
std::vector<std::string> ScenarioFolders();

// Every scenario, listed from ScenarioFolders().
std::vector<ListedScenario> AllScenarios();

// Hands the game the playable scenarios of `list` for Next Map to walk, starting on the one
// `choice` names (empty: the first). False with why in *reason when the choice names nothing
// or a scenario that cannot be played.
bool ChooseMatchScenarios(std::vector<ListedScenario> list, const std::string& choice,
                          std::string* reason);

// The player's own scenarios folder ($XDG_DATA_HOME/valdren/scenarios), where the editor saves;
// empty when no home is known.
std::string PlayerScenarioFolder();

// The scenario the editor opens by `text` (as --scenario names one), playable or not: the
// editor is where a scenario is mended. Its index in *list (a path is read and added), or -1
// with why in *reason.
int FindEditable(std::vector<ListedScenario>* list, const std::string& text, std::string* reason);

}  // namespace app
