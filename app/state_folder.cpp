#include "state_folder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace app {

namespace {

// mkdir -p, folder by folder, so that each one made gets owner-only access.
bool MakeFolders(const std::string& path, std::string* error) {
    for (size_t slash = 1;; ++slash) {
        slash = path.find('/', slash);
        const std::string part = path.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            *error = "cannot create " + part + ": " + std::strerror(errno);
            return false;
        }
        if (slash == std::string::npos) break;
    }
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        *error = path + " is not a folder";
        return false;
    }
    return true;
}

}  // namespace

std::string StateHome() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/') return state;  // relative values are invalid and ignored
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
        const passwd* entry = getpwuid(getuid());
        home = entry ? entry->pw_dir : nullptr;
    }
    if (!home || home[0] != '/') return std::string();
    return std::string(home) + "/.local/state";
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
    return path;
}

}  // namespace app
