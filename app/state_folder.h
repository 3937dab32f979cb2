// The per-user folder for what the game writes beyond its game folder: the log of an installed
// game, match records. $XDG_STATE_HOME/valdren, by default ~/.local/state/valdren.
#pragma once

#include <string>

namespace app {

// $XDG_STATE_HOME when it is an absolute path, else $HOME/.local/state (the home folder from
// the password database when HOME is unset). Empty when no home folder is known.
std::string StateHome();

// StateHome()/valdren/SUBFOLDER, created with its parents as needed (owner-only access for
// the folders made here). Empty with a reason in *error when it cannot be made.
std::string StateFolder(const std::string& subfolder, std::string* error);

}  // namespace app
