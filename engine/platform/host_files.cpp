#include "platform/host_files.h"

namespace platform {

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
    return std::fopen(HostPath(name).c_str(), hostMode.c_str());
}

}  // namespace platform
