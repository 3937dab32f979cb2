// Settings of the stand-in game that engine-only programs run against.
#pragma once

#include <functional>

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
