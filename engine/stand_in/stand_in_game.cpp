// The engine's global objects for programs without the game, and the stand-in game's set-up
// and frame (see stand_in_game.h).
#include "stand_in/stand_in_game.h"

#include "debug_log.h"
#include "windx.h"

WinDX Tavrik;
class DebugLog DebugLog;
StandInGame standIn;

void StandInSetup() {
    if (standIn.callsInitialize) Tavrik.Initialize(standIn.fullscreen, standIn.width, standIn.height);
}

int StandInFrame() {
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
