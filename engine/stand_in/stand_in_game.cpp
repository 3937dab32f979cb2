// The stand-in for the game that engine-only programs (the engine's tests, benchmarks and fuzz
// targets) link: the engine's global objects and a setup and frame that use the engine exactly
// as the game does.
#include "stand_in/stand_in_game.h"

#include "debug_log.h"
#include "windx.h"

WinDX Tavrik;
class DebugLog DebugLog;
StandInGame standIn;

void GameSetup() {
    if (standIn.callsInitialize) Tavrik.Initialize(standIn.fullscreen, standIn.width, standIn.height);
}

int GameFrame() {
    ++standIn.frames;
    if (Tavrik.LockBuffer()) {
        Tavrik.ClearBuffer();
        if (standIn.draw) standIn.draw();
        Tavrik.UnlockBuffer();
    }
    Tavrik.NextKey();
    Tavrik.ViewUpdate();
    return 0;
}
