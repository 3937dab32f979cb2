// What the program settles before the game's global objects exist: the command line, the game
// folder (changed into) and where the log goes. The log object creates debug.txt while the
// globals are constructed, so --help, --version, a bad option or a missing game folder must be
// answered before then to leave nothing written.
#pragma once

#include <string>

#include "game_folder.h"
#include "options.h"

namespace app {

// Where debug.txt goes. Without a redirect it is "debug.txt" in the working directory, as the
// game has always written it; an empty path means no log can be kept (the game runs on, as it
// does when debug.txt cannot be written).
struct LogChoice {
    bool redirect = false;
    std::string path;
};

struct Launch {
    Options options;
    GameFolder folder;
    LogChoice log;
};

// Parses the command line and prepares the start. Ends the process when the program must not
// start: --help and --version with status 0 (their text on standard output), a bad option with
// status 2, and no display (except for --headless) or a game folder that cannot be found or
// entered with status 1 (one line on standard error each). Idempotent: later calls return the first result.
const Launch& PrepareLaunch(int argc, char** argv);

// Without a display SDL would fall back to its offscreen driver and the game would run where
// nobody can see it. A display is an X server (DISPLAY) or a Wayland compositor
// (WAYLAND_DISPLAY); a video driver asked for by SDL_VIDEODRIVER is taken as the user's
// choice, whatever it is.
bool DisplayAvailable(const char* videoDriver, const char* x11Display, const char* waylandDisplay);
inline constexpr const char* kNoDisplay =
    "no display to open a window on (DISPLAY and WAYLAND_DISPLAY are unset); start the game in "
    "a desktop session, or set SDL_VIDEODRIVER to choose a video driver";

// Where debug.txt goes for a game folder: in the folder where the game has always written it,
// but never into an installed tree, and into the per-user state folder when the folder cannot
// be written (folderWritable, decided by the caller).
LogChoice ChooseLogPath(const GameFolder& folder, bool folderWritable, std::string* warning);

}  // namespace app
