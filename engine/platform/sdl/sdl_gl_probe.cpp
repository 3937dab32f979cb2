// Which GL driver the machine has, asked in a child process before SDL's video starts, so that
// the program itself never loads a GL library when it will not use one.
#include <SDL.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <cstring>
#include <string>

#include "platform/sdl/sdl_platform.h"

namespace platform {

namespace {

constexpr unsigned kGlRenderer = 0x1F01;
constexpr int kProbeMilliseconds = 5000;

[[noreturn]] void ProbeInChild(int out) {
    alarm(kProbeMilliseconds / 1000 + 1);  // a driver that hangs must not keep the child
    if (SDL_Init(SDL_INIT_VIDEO) == 0) {
        SDL_Window* window =
            SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window && SDL_GL_CreateContext(window)) {
            using GetString = const unsigned char* (*)(unsigned);
            auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
            const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
            if (name) {
                const size_t length = std::min<size_t>(std::strlen(reinterpret_cast<const char*>(name)), 512);
                if (write(out, name, length) < 0) _exit(1);
            }
        }
    }
    _exit(0);
}

}  // namespace

std::string SdlPlatform::ProbeGlRenderer() {
    int fds[2];
    if (pipe(fds) != 0) return "";
    const pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        return "";
    }
    if (child == 0) {
        close(fds[0]);
        ProbeInChild(fds[1]);
    }
    close(fds[1]);
    std::string name;
    pollfd reading{fds[0], POLLIN, 0};
    char buffer[256];
    while (name.size() < 512 && poll(&reading, 1, kProbeMilliseconds) > 0) {
        const ssize_t got = read(fds[0], buffer, sizeof buffer);
        if (got <= 0) break;
        name.append(buffer, static_cast<size_t>(got));
    }
    close(fds[0]);
    kill(child, SIGKILL);  // gone already, or hanging
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {}
    return name;
}

bool SdlPlatform::IsSoftwareRasteriser(const std::string& glRenderer) {
    std::string lower = glRenderer;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "software rasterizer"}) {
        if (lower.find(name) != std::string::npos) return true;
    }
    return false;
}

}  // namespace platform
