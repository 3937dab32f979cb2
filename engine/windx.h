// The engine object: window, display surfaces, drawing table and keyboard, with the status
// code that records how far start-up got. There is exactly one, the global Tavrik.
#pragma once

#include <cstdint>

#include "image.h"
#include "platform/platform.h"

// Status codes. Odd codes 1..17 are failures of the start-up step whose success is the next
// even code; 19 is ready; 21 and above are failures found elsewhere.
enum StatusCode : int32_t {
    NO_INIT = 0,
    INITCLASS_FAILED = 1,
    INITCLASS_OK = 2,
    INITWINTEMP_FAILED = 3,
    INITWINTEMP_OK = 4,
    INITWINREAL_FAILED = 5,
    INITWINREAL_OK = 6,
    SHOWWIN_FAILED = 7,
    SHOWWIN_OK = 8,
    DDSTART_FAILED = 9,
    DDSTART_OK = 10,
    DDSETLEVEL_FAILED = 11,
    DDSETLEVEL_OK = 12,
    SETMODE_FAILED = 13,
    SETMODE_OK = 14,
    FRONTSURFACE_FAILED = 15,
    FRONTSURFACE_OK = 16,
    BACKSURFACE_FAILED = 17,
    BACKSURFACE_OK = 18,
    READY = 19,
    LOCK_FAILED = 20,
    REQSIZE_FAILED = 21,
    BPP_FAILED = 22,
    SOUNDINIT_FAILED = 23,
    SOUNDCOOP_FAILED = 24,
    IMAGEUSE_FAILED = 33,
};

// Title and advice of the report for a status code.
const char* StatusTitle(int32_t status);
const char* StatusAdvice(int32_t status);

using PixelRoutine = int (*)(int x, int y, int red, int green, int blue);
using ImageRoutine = int (*)(int x, int y, Image* image);

// The five drawing slots: set one pixel, then the four image routines by purpose.
struct DrawSlots {
    PixelRoutine setPixel = nullptr;
    ImageRoutine solid = nullptr;
    ImageRoutine masked = nullptr;
    ImageRoutine alpha = nullptr;
    ImageRoutine additive = nullptr;
};

constexpr int KEY_BUFFER_SIZE = 1000;

class WinDX {
public:
    WinDX();

    bool Initialize(int fullscreen, int xres, int yres);
    void ReportError();
    void RaiseError(int32_t code);
    bool CleanUp();

    bool CreateSurface();
    bool LockBuffer();
    void ClearBuffer();
    bool UnlockBuffer();
    bool ViewUpdate();

    uint8_t IsKeyDown(int key) const;
    int NextKey();
    void AddKey(char character);

    int DrawSolid(int x, int y, Image* image);
    int DrawMasked(int x, int y, Image* image);
    int DrawAlpha(int x, int y, Image* image);
    int DrawAdditive(int x, int y, Image* image);

    uint16_t* frame = nullptr;
    int32_t height = 0;
    int32_t width = 0;
    int32_t pitchBytes = 0;
    DrawSlots drawSlots;
    platform::InstanceHandle instance = 0;
    int32_t showCommand = 0;
    int32_t status = NO_INIT;
    int32_t wantFullscreen = 0;
    int32_t wantWidth = -1, wantHeight = -1;
    int32_t fullscreen = 0;
    int32_t screenWidth = 0, screenHeight = 0;
    int32_t screenDepth = 0;
    int32_t clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;
    int32_t windowX = 0, windowY = 0;
    int32_t active = 0;
    platform::WindowHandle window = 0;
    int32_t keyCount = 0;
    uint8_t keyBuffer[KEY_BUFFER_SIZE] = {};
    uint8_t keyState[256] = {};
    bool soundReady = false;
    platform::Display* directDraw = nullptr;
    platform::Surface* primary = nullptr;
    platform::Surface* back = nullptr;
    platform::SoundDevice* directSound = nullptr;

private:
    bool StartWindow();
    bool RegisterWindowClass();
    bool ChooseWindowSize();
    bool CreateMainWindow();
    bool ShowMainWindow();
    bool StartDisplay();
    bool StartSound();
    bool CreatePrimary(platform::SurfaceDesc request, bool logRefusal);
    bool CreateFlippingSurfaces();
    bool CreateWindowedSurfaces();
    void LogSurfacePlacement();
};

// The engine's window procedure, registered with the window class.
intptr_t WindowProc(platform::WindowHandle window, unsigned message, uintptr_t param1,
                    intptr_t param2);

// What a program hands the engine's loop: its set-up, which the entry point calls once before
// the loop, and its frame, which the loop calls whenever no message is waiting. The game hands
// over GameSetup and GameFrame; a program that runs the engine without the game, its own.
struct LoopCallbacks {
    void (*setup)() = nullptr;
    int (*frame)() = nullptr;
    // Asked when the window is to close (its close button, the desktop's quit): false keeps it
    // open, for a program that asks about unsaved work first. None: it always closes.
    bool (*mayClose)() = nullptr;
};

// Replaces what the loop calls; an empty table takes the last one back.
void RegisterLoopCallbacks(const LoopCallbacks& callbacks);

// The program's entry point; returns the exit code. Runs what was registered last; with nothing
// registered it says so on the error stream and returns 1 at once.
int WinMain(platform::InstanceHandle instance, platform::InstanceHandle previous,
            char* commandLine, int showCommand);

extern WinDX Tavrik;
