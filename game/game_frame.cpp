// The game's side of the engine contract: setup once, then one frame per idle turn of the
// main loop.
#include "windx.h"

void GameSetup() { Tavrik.Initialize(0, 720, 720); }

int GameFrame() {
    // Drawing needs a locked back buffer; when the lock fails the engine has reported it and
    // this frame draws nothing.
    if (Tavrik.LockBuffer()) {
        Tavrik.ClearBuffer();
        Tavrik.UnlockBuffer();
    }
    Tavrik.NextKey();
    Tavrik.ViewUpdate();
    return 0;
}
