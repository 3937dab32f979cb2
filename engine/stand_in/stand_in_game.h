// What programs that run the engine without the game (the engine's tests, benchmarks and fuzz
// targets) link in its place: the engine's global objects, and a minimal game that uses the
// engine exactly as the game does, for the programs that run the engine's loop to register.
#pragma once

#include <functional>

#include "windx.h"

// Settings of the stand-in game.
struct StandInGame {
    bool callsInitialize = true;
    int fullscreen = 0;
    int width = 720;
    int height = 720;
    // Runs inside every frame while the back buffer is locked.
    std::function<void()> draw;
    int frames = 0;
};

extern StandInGame standIn;

void StandInSetup();
int StandInFrame();
constexpr LoopCallbacks kStandInLoop{StandInSetup, StandInFrame};
