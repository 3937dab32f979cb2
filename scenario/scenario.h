// A scenario as data: its map, its two rosters, its title and a line about it, and where its
// cursor starts. One reader for the map and roster files, which the game, the picture tool and
// the list of scenarios share; it returns what was wrong with a file (naming the file and the
// line) instead of ending the program, and leaves pictures to whoever draws.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "battle.h"

constexpr int CHARACTER_TEXT_SIZE = 20;  // 19 characters and the terminator

// One roster entry: the rules' values (hit and magic points full), its texts, and the line of
// its file it starts on.
struct ScenarioCharacter {
    rules::Unit unit;
    char name[CHARACTER_TEXT_SIZE] = {};
    char picture[CHARACTER_TEXT_SIZE] = {};
    char title[CHARACTER_TEXT_SIZE] = {};
    int line = 0;
};

// Something the reader found wrong: in which file, on which line (0: the file as a whole).
struct ScenarioProblem {
    std::string file;
    int line = 0;
    std::string text;
};

// What reading a data file found: whether it could be read at all (and why not), and the
// warnings about places in it. A file that was read is used, warnings and all, as the game
// always used it.
struct DataFileReport {
    bool read = false;
    std::string cause;  // why it could not be read
    std::vector<ScenarioProblem> warnings;
};

// The map's 225 codes, row by row in the file, into a grid kept column by column. Once a token
// cannot be read as an integer it stays unread, so that cell and every later one keep the code
// they held; the warnings say where and why, and likewise for a short file or values beyond the
// 225th (which are ignored). contents, when given, is read instead of the file.
DataFileReport ReadMap(const char* fileName, int32_t* grid, const std::string* contents = nullptr);

// count entries of a roster into out[0..count-1]: x y name picture title hp mp attack defense
// skill moveRange attackRange spell. A number that cannot be read keeps the value the previous
// entry of this read gave it (0 for the first); texts start empty each entry.
DataFileReport ReadRoster(const char* fileName, ScenarioCharacter* out, int count,
                          const std::string* contents = nullptr);

// The problems of reading each side's roster beside the other: every entry standing on a map
// tile that an earlier entry (of either roster) already holds; Enter on that tile reaches only
// one of them.
std::vector<ScenarioProblem> TilesHeldTwice(const char* friendlyFile,
                                            const ScenarioCharacter* friendly,
                                            const char* enemyFile, const ScenarioCharacter* enemy);

// The longest title and description a scenario keeps (longer ones are cut, with a warning).
constexpr size_t SCENARIO_TITLE_MAX = 60;
constexpr size_t SCENARIO_DESCRIPTION_MAX = 200;

struct Scenario {
    std::string name;  // how it is chosen: "1", "2", a folder's name
    std::string title;
    std::string description;
    std::string mapFile;         // as the game opens them, "maps\\boommap.txt"
    std::string rosterFiles[2];  // by Side
    int32_t cursorColumn = 0, cursorRow = 0;
    int32_t terrain[MAP_CELLS] = {};
    ScenarioCharacter characters[2][ROSTER_SIZE];
    // A built-in scenario is read by the game from its files, with 8 characters a side; any
    // other is played from these values, with sideSize[side] characters (1 to 8) and the
    // slots after them empty (removed, off the field).
    bool builtIn = false;
    int sideSize[2] = {ROSTER_SIZE, ROSTER_SIZE};
    // Made by the map generator from this seed (scenario.ini's seed=), which makes it again.
    bool generated = false;
    uint64_t seed = 0;
};

// Reads the scenario's three files. The first that cannot be read is a problem of its own
// (line 0) and ends the reading (false); warnings come with it in the order of reading.
bool ReadScenario(Scenario* scenario, std::vector<ScenarioProblem>* problems);
