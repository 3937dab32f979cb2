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

// A scenario as the list shows it: where it was found, and what keeps it from being played.
struct ListedScenario {
    Scenario scenario;
    std::string where;  // "built in", or the folder it was read from
    // Why it cannot be played; empty when it can. A built-in scenario's warnings are not here:
    // it is played with them, as it always was.
    std::vector<ScenarioProblem> problems;
    bool Playable() const { return problems.empty(); }
    // The first problem as one line, for --scenario and the chooser.
    std::string Reason() const;
};

// Whether a folder's name may name a scenario: at most 40 letters, digits, '-', '_' and '.',
// not starting with '.'.
bool GoodScenarioName(const std::string& name);

// Characters whose pictures the game folder lacks (they would be drawn as nothing after an
// error box at every load); none where the working directory is not a game folder (no
// images/chars/).
std::vector<ScenarioProblem> MissingPictures(const Scenario& scenario);

// At most this many scenarios are taken from one folder (in name order).
constexpr size_t SCENARIOS_PER_FOLDER_MAX = 200;

// Every scenario: the built-in two (read from the working directory), then the folders of each
// of scenarioFolders in turn (the game's own, then the player's), in name order. A folder name
// of another built in or listed before, or one that is not letters, digits, '-', '_' and '.'
// (at most 40, not starting with '.'), is listed as not playable.
std::vector<ListedScenario> ListScenarios(const std::vector<std::string>& scenarioFolders);

// The scenario `text` names: a name in the list, or a folder's path (holding a '/'), which is
// read and added to the list. Its index, or -1 with why in *reason (not found, or the reason it
// cannot be played).
int ChooseScenario(std::vector<ListedScenario>* list, const std::string& text, std::string* reason);

// The list as `valdren --scenarios` prints it: a line for each, name, title, where, and
// "playable" or the reason not.
std::string ScenarioListText(const std::vector<ListedScenario>& list);
