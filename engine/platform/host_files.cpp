#include "platform/host_files.h"

#include <map>

namespace platform {

namespace {

// Built on first use: the program redirects before the global objects that open files exist.
std::map<std::string, std::string>& Redirects() {
    static std::map<std::string, std::string> redirects;
    return redirects;
}

}  // namespace

std::string HostPath(const char* name) {
    std::string path(name);
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    return path;
}

FILE* OpenHostFile(const char* name, const char* mode) {
    std::string hostMode;
    for (const char* m = mode; *m; ++m) {
        if (*m != 't') hostMode += *m;
    }
    std::string path = HostPath(name);
    const auto redirect = Redirects().find(path);
    if (redirect != Redirects().end()) path = redirect->second;
    return std::fopen(path.c_str(), hostMode.c_str());
}

void RedirectHostFile(const char* name, const std::string& path) {
    Redirects()[HostPath(name)] = path;
}

}  // namespace platform
