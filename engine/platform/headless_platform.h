// The in-memory backend for tests and tools: deterministic, never waits, and every start-up
// call and presentation outcome can be made to fail. It records message boxes and presented
// frames, and takes a script of messages and frame counts to drive the main loop.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/pad_mapping.h"
#include "platform/platform.h"
#include "platform/frame_change.h"

namespace platform {

// The start-up calls that can be made to fail.
enum class FailPoint {
    RegisterClass,
    TempWindow,
    MainWindow,
    Show,
    DisplayObject,
    CooperativeLevel,
    DisplayMode,
    PrimaryFirst,
    PrimarySecond,
    BackFirst,
    BackSecond,
    SoundObject,
    SoundCooperativeLevel,
};

struct RecordedMessageBox {
    WindowHandle owner = 0;
    std::string caption;
    std::string text;
};

// An effect started on a frame (the GameFrame call it started in, counted from 1).
struct RecordedEffect {
    long frame = 0;
    std::string name;
};

struct HeadlessWindow {
    WindowHandle handle = 0;
    std::string className;
    unsigned style = 0;
    int x = 0, y = 0, width = 0, height = 0;  // outer rectangle
    bool shown = false;
    bool destroyed = false;
};

class HeadlessPlatform : public Platform {
public:
    HeadlessPlatform();
    ~HeadlessPlatform() override;

    // --- configuration -------------------------------------------------------------------
    int screenWidth = 1920;
    int screenHeight = 1080;
    int screenDepth = 16;
    bool format555 = false;      // 5-5-5 instead of 5-6-5
    int extraPitchPixels = 0;    // back buffer rows this many pixels wider than asked
    int frameLeft = 3, frameTop = 26, frameRight = 3, frameBottom = 3;  // captioned window frame
    std::map<FailPoint, win::HResult> failures;  // failing start-up calls, with their error
    std::string soundFailure;    // the sound system's reason for a failing sound call
    int lockFailures = 0;        // the next this many locks fail
    win::HResult presentResult = win::DD_OK;  // result of the next presentations
    int presentResultCount = 0;  // how many presentations get presentResult (-1: all)
    bool restorePrimaryFails = false;
    bool restoreBackFails = false;
    bool primaryLost = false;    // what IsLost answers (full screen)
    bool primaryInVideoMemory = true;
    WindowHandle foreground = 0;  // 0 follows the main window; set to another handle to test
    bool keepAllFrames = false;
    // Runs inside every message box, while it is "open"; may dispatch messages to test re-entry.
    std::function<void(const RecordedMessageBox&)> onMessageBox;
    // When the script runs out, close the main window so the loop ends (else frames run until
    // maxFrames).
    bool closeWhenScriptEnds = true;
    long maxFrames = 1000000;

    // --- script ----------------------------------------------------------------------------
    void Post(WindowHandle window, unsigned message, uintptr_t param1 = 0, intptr_t param2 = 0);
    // Messages for the main window (known once it exists).
    void PostToMain(unsigned message, uintptr_t param1 = 0, intptr_t param2 = 0);
    void RunFrames(int count);
    void Call(std::function<void()> step);
    // From inside a Call step: a message for the main window, delivered before the script goes
    // on, for scripts that decide what to send from what the game shows.
    void Deliver(unsigned message, uintptr_t param1 = 0, intptr_t param2 = 0);
    void KeyDown(int vk);
    void KeyUp(int vk);
    // A whole key press as a player makes it: down, frames, up, frames.
    void Press(int vk, int framesDown = 2, int framesUp = 2);
    void Type(char character);
    // The pointer at back-buffer pixel (x, y), as the window procedure hears it; (-1, -1) is
    // off the picture (over a bar or outside the window).
    void PointerMove(int x, int y);
    void PointerButton(unsigned message, int x, int y);
    // A whole click as a player makes it at (x, y): button down, frames, up, frames.
    void Click(int x, int y, bool right = false, int framesDown = 2, int framesUp = 2);
    // Gamepads, by any id: their changes go through the shared seat and arrive as key messages.
    void PadSetButton(int pad, PadButton button, bool down);
    void PadSetAxis(int pad, PadAxis axis, int value);
    void PadUnplug(int pad);
    // A whole button press on a pad: down, frames, up, frames.
    void PadPress(int pad, PadButton button, int framesDown = 2, int framesUp = 2);

    // The window was uncovered: its next presentation is shown even if the picture is the same.
    void Expose() { changes_.Invalidate(); }

    // --- records ---------------------------------------------------------------------------
    std::vector<RecordedMessageBox> messageBoxes;
    std::vector<uint16_t> lastFrame;  // visible pixels of the last presentation, row by row
    int lastFrameWidth = 0, lastFrameHeight = 0;
    std::vector<std::vector<uint16_t>> frames;  // every presentation when keepAllFrames
    long presentCount = 0;
    // The presentations a window would really show: those whose picture changed, and the first
    // after an expose (see Expose).
    long realPresentations = 0;
    long frameCount = 0;  // empty-queue turns of the loop, that is GameFrame calls
    long skippedPresentations = 0;
    long restores = 0;
    int lastPresentX = 0, lastPresentY = 0;
    std::vector<HeadlessWindow> windows;
    WindowClass registered;
    bool classRegistered = false;
    int displayModeWidth = 0, displayModeHeight = 0, displayModeDepth = 0;
    unsigned cooperativeFlags = 0;
    int quitCode = -1;
    std::vector<SurfaceDesc> surfaceRequests;
    // Sound: every effect started, in order, and what the device was given to play (a test
    // may render from it; nothing here asks it for samples).
    static constexpr int kSoundRate = 44100;
    std::vector<RecordedEffect> soundEffects;
    AudioSource* soundSource = nullptr;
    bool displayReleased = false;
    int liveSurfaces = 0;

    WindowHandle MainWindow() const;
    const HeadlessWindow* Find(WindowHandle window) const;

    // --- Platform ----------------------------------------------------------------------------
    bool RegisterClass(const WindowClass& windowClass) override;
    int ScreenBitsPerPixel() override { return screenDepth; }
    int ScreenWidth() override { return screenWidth; }
    int ScreenHeight() override { return screenHeight; }
    WindowHandle CreateWindow(const WindowRequest& request) override;
    bool GetClientSize(WindowHandle window, int* width, int* height) override;
    bool ClientToScreen(WindowHandle window, int* x, int* y) override;
    void ShowWindow(WindowHandle window, int showCommand) override;
    bool UpdateWindow(WindowHandle window) override;
    WindowHandle ForegroundWindow() override;
    bool DestroyWindow(WindowHandle window) override;
    bool PeekMessage(Message* out) override;
    void TranslateMessage(const Message& message) override;
    intptr_t DispatchMessage(const Message& message) override;
    intptr_t DefWindowProc(WindowHandle window, unsigned message, uintptr_t param1,
                           intptr_t param2) override;
    void PostQuitMessage(int exitCode) override;
    int MessageBox(WindowHandle owner, const char* text, const char* caption,
                   unsigned type) override;
    bool CreateDisplay(Display** out) override;
    bool CreateSoundDevice(SoundDevice** out) override;
    std::string SoundFailure() const override { return soundFailure; }
    void SkipPresentation() override { ++skippedPresentations; }

    // Used by the backend's surfaces.
    bool Fails(FailPoint point, win::HResult* error = nullptr) const;
    win::HResult NextPresentResult();
    void RecordPresentation(const uint16_t* pixels, int width, int height, int pitchBytes,
                            int x, int y);

private:
    FrameChangeDetector changes_;
    struct Step {
        enum Kind { Send, Frames, Invoke } kind = Send;
        Message message;
        bool toMain = false;
        int frames = 0;
        std::function<void()> call;
    };
    bool TakeScriptStep(Message* out);
    void QueueKeyChanges(const KeyChanges& changes);

    std::map<int, PadState> pads_;
    PadSeat padSeat_;

    std::deque<Message> queue_;
    std::deque<Step> script_;
    int pendingFrames_ = 0;
    bool closeSent_ = false;
    std::vector<std::unique_ptr<Display>> displays_;
    std::vector<std::unique_ptr<SoundDevice>> sounds_;
};

}  // namespace platform
