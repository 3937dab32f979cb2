// The stand-in game's global state as at program start, for every engine test (see
// support/program_state.h).
#include "debug_log.h"
#include "stand_in/stand_in_game.h"
#include "support/program_state.h"
#include "windx.h"

void ResetProgramState() {
    // The definitions of engine/stand_in/stand_in_game.cpp, in their order.
    RecreateGlobals(Tavrik, DebugLog, standIn);
    ResetEngineState();
}
