/*
 * Gathers the built-in scenarios and the scenario folders into one list and tells for each entry
 * whether it can be played. Built-in entries start from a table made once; a folder is read,
 * checked for missing pictures, then has its name checked against the entries already listed, so
 * the earlier of two equal names wins. What goes wrong is kept in the entry's problems, and the
 * entry stays in the list as not playable. Choosing by name or path and printing both work on that
 * list.
 */
#include "scenario_list.h"

#include <algorithm>
#include <filesystem>

#include "scenario_folder.h"

namespace {

// Fills in only what is known without reading a file; ListScenarios reads the map and rosters
// later, into its own copy.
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
    s.builtIn = true;
    return s;
}

}  // namespace

// The table is built at the first call and kept to the program's end, so pointers into it, such as
// the one FindScenario returns, stay valid.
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
            // A file that two scenarios share is kept at its first place only. The two built-in
            // ones share none, so the result is six paths: map, Friendly and Enemy roster of 1,
            // then of 2.
            if (std::find(files.begin(), files.end(), f) == files.end()) files.push_back(f);
        }
    }
    return files;
}

namespace {

// The message in FromFolder spells out 40 as well, so the two must change together.
constexpr size_t kNameMax = 40;

}  // namespace

bool GoodScenarioName(const std::string& name) {
    // Refusing a leading '.' also rules out "." and "..", and the loop below refuses '/', so a
    // good name is one plain part of a path.
    if (name.empty() || name.size() > kNameMax || name[0] == '.') return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
        if (!ok) return false;
    }
    return true;
}

namespace {

bool Listed(const std::vector<ListedScenario>& list, const std::string& name) {
    return std::any_of(list.begin(), list.end(),
                       [&](const ListedScenario& l) { return l.scenario.name == name; });
}

// Characters whose pictures the game folder lacks would be drawn as nothing after an error box
// at every load: said here instead. Only where the working directory is a game folder (it
// holds images/chars/), since the list is also read without one.
void CheckPictures(ListedScenario* listed) {
    for (ScenarioProblem& p : MissingPictures(listed->scenario))
        listed->problems.push_back(std::move(p));
}

}  // namespace

std::vector<ScenarioProblem> MissingPictures(const Scenario& s) {
    std::vector<ScenarioProblem> problems;
    std::error_code error;
    if (!std::filesystem::is_directory("images/chars", error)) return problems;
    for (Side side : {FRIENDLY, ENEMY}) {
        for (int i = 0; i < s.sideSize[side]; ++i) {
            const ScenarioCharacter& c = s.characters[side][i];
            const std::string picture = std::string("images/chars/") + c.picture + "_d.tif";
            // An empty picture name is passed over. For the others the _d.tif file alone is looked
            // for, and a look that fails with an error counts as missing.
            if (!c.picture[0] || std::filesystem::exists(picture, error)) continue;
            problems.push_back({s.rosterFiles[side], c.line,
                                "entry " + std::to_string(i + 1) +
                                    ": the game has no pictures named " + c.picture + " (no " +
                                    picture + ")"});
        }
    }
    return problems;
}

namespace {

ListedScenario ReadListed(const std::string& name, const std::string& path) {
    ListedScenario listed;
    listed.where = path;
    ReadScenarioFolder(name, path, &listed.scenario, &listed.problems);
    // Only a scenario read without problems has its pictures checked, so a reading problem is not
    // followed by picture problems that come from it.
    if (listed.problems.empty()) CheckPictures(&listed);
    return listed;
}

ListedScenario FromFolder(const std::string& name, const std::string& path,
                          const std::vector<ListedScenario>& before) {
    ListedScenario listed = ReadListed(name, path);
    if (!GoodScenarioName(name)) {
        // Put in front of the reading problems because Reason() shows the first one only.
        listed.problems.insert(listed.problems.begin(),
                               {path, 0,
                                "the folder's name is not at most 40 letters, digits, '-', '_' "
                                "and '.' (not first)"});
    } else if (Listed(before, name)) {
        listed.problems.insert(listed.problems.begin(),
                               {path, 0, "a scenario listed before it has the name " + name});
    }
    return listed;
}

void AddFolder(const std::string& folder, std::vector<ListedScenario>* list) {
    namespace fs = std::filesystem;
    std::error_code error;
    std::vector<std::string> names;
    // The error_code forms do not throw: a folder that is missing or cannot be opened gives no
    // names, and a failure midway keeps the names found so far.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code kind;
        if (it->is_directory(kind)) names.push_back(it->path().filename().string());
    }
    // Directory order is left to the file system, so sorting comes before the cut: the same
    // folders are kept on each run. The order is by bytes, which puts "10" before "2".
    std::sort(names.begin(), names.end());
    if (names.size() > SCENARIOS_PER_FOLDER_MAX) names.resize(SCENARIOS_PER_FOLDER_MAX);
    for (const std::string& name : names) {
        if (name[0] == '.') continue;  // hidden, as a file manager leaves it
        list->push_back(FromFolder(name, folder + "/" + name, *list));
    }
}

}  // namespace

std::string ListedScenario::Reason() const {
    return problems.empty() ? std::string() : ProblemLine(problems.front());
}

std::vector<ListedScenario> ListScenarios(const std::vector<std::string>& scenarioFolders) {
    std::vector<ListedScenario> list;
    for (const Scenario& builtIn : BuiltInScenarios()) {
        ListedScenario listed;
        listed.scenario = builtIn;
        listed.where = "built in";
        std::vector<ScenarioProblem> read;
        if (!ReadScenario(&listed.scenario, &read)) {
            for (const ScenarioProblem& p : read) {
                if (p.line == 0) listed.problems.push_back(p);
            }
        }
        list.push_back(listed);
    }
    for (const std::string& folder : scenarioFolders) AddFolder(folder, &list);
    return list;
}

int ChooseScenario(std::vector<ListedScenario>* list, const std::string& text,
                   std::string* reason) {
    int index = -1;
    if (text.find('/') != std::string::npos) {
        std::string path = text;
        while (path.size() > 1 && path.back() == '/') path.pop_back();
        // "mine/hill//" has become "mine/hill" by now and gives "hill"; "hill/" has become "hill",
        // where no '/' is found and npos + 1 is 0, so the whole text is the name.
        const std::string name = path.substr(path.find_last_of('/') + 1);
        list->push_back(ReadListed(name, path));
        index = static_cast<int>(list->size()) - 1;
    } else {
        for (size_t i = 0; i < list->size() && index < 0; ++i) {
            // The loop stops at the first match, so a later folder with the same name can be
            // reached only by its path.
            if ((*list)[i].scenario.name == text) index = static_cast<int>(i);
        }
        if (index < 0) {
            *reason = "no scenario is named '" + text + "' (valdren --scenarios lists them)";
            return -1;
        }
    }
    // Taken only after the push_back above, which may move the list's elements and would leave an
    // earlier reference dangling.
    const ListedScenario& chosen = (*list)[static_cast<size_t>(index)];
    if (chosen.Playable()) return index;
    *reason = "scenario " + chosen.scenario.name + " cannot be played: " + chosen.Reason();
    return -1;
}

std::string ScenarioListText(const std::vector<ListedScenario>& list) {
    std::string text;
    for (const ListedScenario& l : list) {
        text += l.scenario.name + "\t" + l.scenario.title + "\t" + l.where + "\t" +
                (l.Playable() ? "playable" : "not playable: " + l.Reason()) + "\n";
    }
    return text;
}
