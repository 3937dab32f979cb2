/*
 * Joins the state home, the game's own folder and an optional subfolder into one path, and hands
 * it back only once it exists as a folder.
 */
#include "state_folder.h"

#include <sys/stat.h>

#include "user_folders.h"

namespace app {

std::string StateHome() {
    return XdgBaseFolder("XDG_STATE_HOME", "/.local/state");
}

std::string StateFolder(const std::string& subfolder, std::string* error) {
    const std::string home = StateHome();
    if (home.empty()) {
        *error = "no home folder is known (HOME and XDG_STATE_HOME are unset)";
        return std::string();
    }
    std::string path = home + "/valdren";
    if (!subfolder.empty()) path += "/" + subfolder;
    if (!MakeFolders(path, error)) return std::string();
    // MakeFolders accepts a name that already exists, whatever it is, so a plain file at path is
    // caught only here.
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        *error = path + " is not a folder";
        return std::string();
    }
    return path;
}

}  // namespace app
