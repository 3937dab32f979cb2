// The engine's tests run against this stand-in for the game: the engine's global objects and
// a setup and frame that use the engine exactly as the game does, with nothing drawn.
#include "debug_log.h"
#include "windx.h"

WinDX Tavrik;
class DebugLog DebugLog;

void GameSetup() { Tavrik.Initialize(0, 720, 720); }

int GameFrame() {
    if (Tavrik.LockBuffer()) {
        Tavrik.ClearBuffer();
        Tavrik.UnlockBuffer();
    }
    Tavrik.NextKey();
    Tavrik.ViewUpdate();
    return 0;
}
