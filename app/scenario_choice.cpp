/*
 * Gathers scenarios from the game's and the player's folders, then settles which one a match
 * starts on or the editor opens. Both choices go through ChooseScenario; a match takes its refusal
 * as final, while the editor searches the list again for an entry that merely cannot be played.
 */
#include "scenario_choice.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "scenario_play.h"
#include "user_folders.h"

namespace app {

std::vector<std::string> ScenarioFolders() {
    std::vector<std::string> folders;
    // getcwd allocates this buffer itself, so free must release it; if it fails, a relative folder
    // stands in.
    std::unique_ptr<char, decltype(&std::free)> cwd(getcwd(nullptr, 0), &std::free);
    folders.push_back(cwd ? std::string(cwd.get()) + "/scenarios" : std::string("scenarios"));
    const std::string own = PlayerScenarioFolder();
    if (!own.empty()) folders.push_back(own);
    return folders;
}

std::string PlayerScenarioFolder() {
    const std::string data = XdgBaseFolder("XDG_DATA_HOME", "/.local/share");
    return data.empty() ? std::string() : data + "/valdren/scenarios";
}

int FindEditable(std::vector<ListedScenario>* list, const std::string& text, std::string* reason) {
    std::error_code error;
    if (text.find('/') != std::string::npos && !std::filesystem::is_directory(text, error)) {
        *reason = "no scenario folder at " + text;
        return -1;
    }
    const int index = ChooseScenario(list, text, reason);
    if (index >= 0) return index;
    // Not playable is no bar to editing; only a name nothing answers to is.
    for (size_t i = 0; i < list->size(); ++i) {
        const ListedScenario& l = (*list)[i];
        // A path is matched by position, not name: ChooseScenario adds what it read at the end.
        const bool byPath = text.find('/') != std::string::npos && i + 1 == list->size();
        if (byPath || l.scenario.name == text) return static_cast<int>(i);
    }
    return -1;
}

std::vector<ListedScenario> AllScenarios() {
    return ListScenarios(ScenarioFolders());
}

bool ChooseMatchScenarios(std::vector<ListedScenario> list, const std::string& choice,
                          std::string* reason) {
    int chosen = 0;
    if (!choice.empty()) {
        chosen = ChooseScenario(&list, choice, reason);
        if (chosen < 0) return false;
    }
    const size_t builtIn = BuiltInScenarios().size();
    std::vector<Scenario> added;
    int32_t start = chosen;
    for (size_t i = builtIn; i < list.size(); ++i) {
        // Unplayable entries are dropped, so later indexes shift: with 3 built-ins, entry 3
        // unplayable and entry 4 chosen, start is 3 + 0 = 3. This must precede the push, while
        // added.size() is still the chosen entry's place.
        if (static_cast<int>(i) == chosen) start = static_cast<int32_t>(builtIn + added.size());
        if (list[i].Playable()) added.push_back(list[i].scenario);
    }
    SetMatchScenarios(std::move(added), start);
    return true;
}

}  // namespace app
