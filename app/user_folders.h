// The per-user folders the program writes in: the base folders of the XDG base directory rules,
// which the settings (config) and the log and records (state) live under, and the folders it
// makes there.
#pragma once

#include <string>

namespace app {

// $variable when it is an absolute path (a relative value is invalid and ignored), else
// underHome ("/.config") in the home folder: $HOME, or the password database's when HOME is
// unset or not absolute. Empty when no home folder is known.
std::string XdgBaseFolder(const char* variable, const char* underHome);

// mkdir -p, folder by folder, so that each one made gets owner-only access. False with the
// folder that could not be made, and why, in *error.
bool MakeFolders(const std::string& path, std::string* error);

}  // namespace app
