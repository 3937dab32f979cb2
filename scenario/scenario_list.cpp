#include "scenario_list.h"

#include <algorithm>

namespace {

Scenario BuiltIn(const char* name, const char* title, const char* description, const char* map,
                 const char* friendly, const char* enemy, int cursorColumn, int cursorRow) {
    Scenario s;
    s.name = name;
    s.title = title;
    s.description = description;
    s.mapFile = map;
    s.rosterFiles[FRIENDLY] = friendly;
    s.rosterFiles[ENEMY] = enemy;
    s.cursorColumn = cursorColumn;
    s.cursorRow = cursorRow;
    return s;
}

}  // namespace

const std::vector<Scenario>& BuiltInScenarios() {
    static const std::vector<Scenario> scenarios = {
        BuiltIn("1", "The river road", "A road bridges the river; a sandbar fords it below",
                "maps\\boommap.txt", "chars\\boomfriendly.txt", "chars\\boomenemy.txt", 5, 6),
        BuiltIn("2", "The square pond", "A walled garden around a pond, one army at each wall",
                "maps\\newmap.txt", "chars\\friendly.txt", "chars\\enemy.txt", 2, 5),
    };
    return scenarios;
}

const Scenario* FindScenario(const std::string& name) {
    for (const Scenario& s : BuiltInScenarios()) {
        if (s.name == name) return &s;
    }
    return nullptr;
}

std::vector<std::string> ScenarioDataFiles() {
    std::vector<std::string> files;
    for (const Scenario& s : BuiltInScenarios()) {
        for (const std::string& f : {s.mapFile, s.rosterFiles[FRIENDLY], s.rosterFiles[ENEMY]}) {
            if (std::find(files.begin(), files.end(), f) == files.end()) files.push_back(f);
        }
    }
    return files;
}
