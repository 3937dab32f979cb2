// Writing a scenario as a folder the scenario reader reads back to the same values: the map's
// codes row by row, a roster line per character, and scenario.ini. The editor saves with it and
// the generator writes its maps with it.
#pragma once

#include <string>

#include "scenario.h"

// The map file: 15 lines of 15 codes, row by row.
std::string MapText(const Scenario& scenario);

// The roster file of a side: sideSize[side] lines of the 13 values, hit and magic points full.
std::string RosterText(const Scenario& scenario, int side);

// scenario.ini: title=, description=, and seed= for a generated scenario.
std::string ScenarioIniText(const Scenario& scenario);

// Why the scenario's texts cannot be written so that they read back the same (a character's
// name, picture or title empty, holding a space or longer than 19 characters; a title or
// description too long, not printable ASCII or with spaces at its ends), or empty.
std::string UnwritableReason(const Scenario& scenario);

// Writes the scenario's files into folder, whole or not at all: they are written into a hidden
// temporary folder beside it, synced, and that folder is renamed into place; a folder already
// at that path is replaced only once the new one is complete (and put back if the last rename
// fails). The parent folders are made when missing. False with the cause in *error.
bool WriteScenarioFolder(const Scenario& scenario, const std::string& folder, std::string* error);
