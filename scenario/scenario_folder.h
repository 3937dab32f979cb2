// A scenario of the player's own (or shipped beside the game): a folder holding map.txt,
// friendly.txt and enemy.txt in the game's formats, with 1 to 8 characters a side, and an
// optional scenario.ini (title=, description=). Read whole into a Scenario, with everything
// that keeps it from being played said by file and line.
#pragma once

#include <string>
#include <vector>

#include "scenario.h"

// The texts of a scenario's files, as read from its folder (or taken from memory).
struct ScenarioTexts {
    std::string map;
    std::string rosters[2];  // by Side
    std::string ini;         // empty when there is none
};

// The files of a folder scenario, by name.
constexpr const char* SCENARIO_MAP_FILE = "map.txt";
constexpr const char* SCENARIO_ROSTER_FILES[2] = {"friendly.txt", "enemy.txt"};
constexpr const char* SCENARIO_INI_FILE = "scenario.ini";

// Reads a scenario from its texts; folder names the files in the problems ("" for bare names).
// A roster holds as many characters as its tokens start entries of 13 (at most 8). Every
// problem found, the reader's warnings and the checks' (scenario_check.h), makes the scenario
// unplayable; none means it can be played. Fills name, title (the ini's, or the name),
// description, the files' names, the cursor's start (the first Friendly character's tile),
// the terrain and the characters.
void ReadScenarioTexts(const std::string& name, const std::string& folder,
                       const ScenarioTexts& texts, Scenario* scenario,
                       std::vector<ScenarioProblem>* problems);

// Reads the folder's files (each at most DATA_FILE_MAX_BYTES, regular files only) and then as
// ReadScenarioTexts; a file that cannot be read is a problem of line 0.
void ReadScenarioFolder(const std::string& name, const std::string& folder, Scenario* scenario,
                        std::vector<ScenarioProblem>* problems);

// One problem as a line for the player: "folder/map.txt:3: what is wrong".
std::string ProblemLine(const ScenarioProblem& problem);
