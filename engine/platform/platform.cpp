#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {
Platform* g_host = nullptr;
}

Platform& Host() {
    if (!g_host) {
        std::fputs("Tavrik: no platform backend installed\n", stderr);
        std::abort();
    }
    return *g_host;
}

void SetHost(Platform* platform) { g_host = platform; }

}  // namespace platform
