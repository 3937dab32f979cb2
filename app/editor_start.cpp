/*
 * Builds the editor's opening state from one reading of the scenario list. The built-in entries
 * supply the templates, and the scenario is either an empty field or a copy of the listed one
 * asked for. Whether that one lies in the player's own folder decides the rest: if so it keeps its
 * name and title, otherwise it opens as a retitled copy without a name of its own.
 */
#include "editor_start.h"

#include <algorithm>
#include <cstring>

#include "scenario_choice.h"
#include "scenario_edit.h"

namespace app {

namespace {

// Each character of the built-in rosters once (the same picture and name is one template).
std::vector<ScenarioCharacter> Templates(const std::vector<ListedScenario>& list) {
    std::vector<ScenarioCharacter> templates;
    for (const ListedScenario& l : list) {
        if (!l.scenario.builtIn) continue;
        for (Side side : {FRIENDLY, ENEMY}) {
            for (int i = 0; i < l.scenario.sideSize[side]; ++i) {
                const ScenarioCharacter& c = l.scenario.characters[side][i];
                const bool seen = std::any_of(templates.begin(), templates.end(),
                                              [&](const ScenarioCharacter& t) {
                                                  return std::strcmp(t.picture, c.picture) == 0 &&
                                                         std::strcmp(t.name, c.name) == 0;
                                              });
                // A slot without a picture never becomes a template.
                if (!seen && c.picture[0]) templates.push_back(c);
            }
        }
    }
    return templates;
}

}  // namespace

bool MakeEditorStart(const std::string& name, EditorStart* start, std::string* reason) {
    std::vector<ListedScenario> list = AllScenarios();
    start->saveFolder = PlayerScenarioFolder();
    start->templates = Templates(list);
    start->scenario = EmptyField();
    if (!name.empty()) {
        const int index = FindEditable(&list, name, reason);
        // On this return *start already holds the folder, the templates and the empty field, but
        // no taken names.
        if (index < 0) return false;
        const ListedScenario& chosen = list[static_cast<size_t>(index)];
        start->scenario = chosen.scenario;
        if (!start->saveFolder.empty() && chosen.where == start->saveFolder + "/" + name) {
            start->ownName = name;
        }
        // A copy of another's scenario says so in the list.
        if (start->ownName.empty() && !start->scenario.title.empty()) {
            // ", edited" is 8 characters, so the cut keeps the result within SCENARIO_TITLE_MAX: a
            // title of full length loses its last 8.
            start->scenario.title =
                start->scenario.title.substr(0, SCENARIO_TITLE_MAX - 8) + ", edited";
        }
    }
    // The player's own scenario may be saved again under its name, so that name is not taken.
    for (const ListedScenario& l : list) {
        if (l.scenario.name != start->ownName) start->takenNames.push_back(l.scenario.name);
    }
    return true;
}

}  // namespace app
