// The program: the engine's entry point on the SDL backend.
#include <string>

#include "platform/sdl_platform.h"
#include "windx.h"

int main(int argc, char** argv) {
    platform::SdlPlatform sdl;
    platform::SetHost(&sdl);
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    const int code = WinMain(reinterpret_cast<platform::InstanceHandle>(&sdl), 0,
                             commandLine.data(), win::SW_SHOWNORMAL);
    return code;
}
