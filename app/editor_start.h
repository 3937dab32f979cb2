// What the editor opens on, from the scenarios the game lists: a copy of one (named as
// --scenario names it) or an empty field, the player's folder it saves into, the names a new
// scenario must not take, and the built-in rosters' characters as the templates.
#pragma once

#include <string>

#include "editor.h"

namespace app {

// False with why in *reason when `name` names no scenario; an empty name is an empty field.
bool MakeEditorStart(const std::string& name, EditorStart* start, std::string* reason);

}  // namespace app
