/*
 * Finds the user's base folders from the environment or the password database, and creates a
 * path's folders from the top down.
 */
#include "user_folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace app {

std::string XdgBaseFolder(const char* variable, const char* underHome) {
    const char* base = std::getenv(variable);
    if (base && base[0] == '/') return base;
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
        const passwd* entry = getpwuid(getuid());
        home = entry ? entry->pw_dir : nullptr;
    }
    if (!home || home[0] != '/') return std::string();
    return std::string(home) + underHome;
}

bool MakeFolders(const std::string& path, std::string* error) {
    // "/a/b" is tried as "/a", then "/a/b": the search starts at 1 to pass the leading slash, and
    // once no slash is left, npos makes substr take the whole path.
    for (size_t slash = 1;; ++slash) {
        slash = path.find('/', slash);
        const std::string part = path.substr(0, slash);
        if (!part.empty() && mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            *error = "cannot create " + part + ": " + std::strerror(errno);
            return false;
        }
        if (slash == std::string::npos) break;
    }
    return true;
}

}  // namespace app
