// The program: the engine's entry point on the SDL backend, after the command line.
#include <string>

#include "launch.h"
#include "platform/sdl_platform.h"
#include "windx.h"

namespace {

// Runs before the global objects are constructed (glibc hands constructors the program's
// arguments), because the log object creates debug.txt as it is constructed: --help, a bad
// option or a missing game folder must end the program before anything is written, and the
// game folder must be the working directory before the log is opened in it.
__attribute__((constructor(101))) void PrepareBeforeGlobals(int argc, char** argv, char**) {
    app::PrepareLaunch(argc, argv);
}

}  // namespace

int main(int argc, char** argv) {
    app::PrepareLaunch(argc, argv);  // already done where the C library runs constructors so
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
