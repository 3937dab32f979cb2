// The services the engine stands on: windows and their messages, a 16-bit display with a
// lockable back buffer, a sound device and modal message boxes. The engine calls only this
// interface; one backend drives SDL (the shipped game), another runs in memory (tests, tools).
#pragma once

#include <cstdint>
#include <string>

#include "platform/win_constants.h"

namespace platform {

using WindowHandle = uintptr_t;  // 0 is "no window"
using InstanceHandle = uintptr_t;
using WindowProcedure = intptr_t (*)(WindowHandle window, unsigned message, uintptr_t param1,
                                     intptr_t param2);

struct Message {
    WindowHandle window = 0;
    unsigned message = 0;
    uintptr_t param1 = 0;
    intptr_t param2 = 0;
};

struct WindowClass {
    unsigned style = 0;
    WindowProcedure procedure = nullptr;
    int classExtra = 0;
    int windowExtra = 0;
    InstanceHandle instance = 0;
    int icon = 0;
    int cursor = 0;      // IDC_ARROW
    int background = 0;  // BLACK_BRUSH
    const char* menuName = nullptr;
    const char* className = nullptr;
};

struct WindowRequest {
    unsigned exStyle = 0;
    const char* className = nullptr;
    const char* title = nullptr;
    unsigned style = 0;
    int x = 0, y = 0, width = 0, height = 0;  // outer size
    InstanceHandle instance = 0;
};

// Description of a display surface, for requests and read-backs alike.
struct SurfaceDesc {
    unsigned flags = 0;  // DDSD_*
    unsigned caps = 0;   // DDSCAPS_*
    int width = 0;
    int height = 0;
    int pitchBytes = 0;
    int backBufferCount = 0;
    uint32_t redMask = 0, greenMask = 0, blueMask = 0;
    int bitsPerPixel = 0;
    void* memory = nullptr;  // set by Lock
};

class Surface {
public:
    virtual ~Surface() = default;
    virtual win::HResult GetDesc(SurfaceDesc* desc) = 0;
    virtual win::HResult Lock(SurfaceDesc* desc, unsigned flags) = 0;
    virtual win::HResult Unlock() = 0;
    virtual win::HResult GetAttachedSurface(unsigned caps, Surface** out) = 0;
    // Presents the attached back buffer (flipping chains only).
    virtual win::HResult Flip(unsigned flags) = 0;
    virtual win::HResult IsLost() = 0;
    virtual win::HResult Restore() = 0;
    // Copies the whole of source onto this surface with its top-left pixel at (x, y).
    virtual win::HResult BltFast(int x, int y, Surface* source, unsigned flags) = 0;
    virtual void Release() = 0;
};

class Display {
public:
    virtual ~Display() = default;
    virtual win::HResult SetCooperativeLevel(WindowHandle window, unsigned flags) = 0;
    virtual win::HResult SetDisplayMode(int width, int height, int bitsPerPixel) = 0;
    virtual win::HResult CreateSurface(const SurfaceDesc& request, Surface** out) = 0;
    virtual void Release() = 0;
};

// What a playing sound device plays: asked for mono 16-bit samples on the device's own thread.
class AudioSource {
public:
    virtual void Render(int16_t* out, int frames) = 0;

protected:
    ~AudioSource() = default;
};

class SoundDevice {
public:
    virtual ~SoundDevice() = default;
    virtual win::HResult SetCooperativeLevel(WindowHandle window, unsigned flags) = 0;
    virtual void Release() = 0;

    // Playback, beyond the start-up, which leaves the device opened and silent. The device
    // plays what source renders (null: silence again) at SampleRate(); false where it cannot
    // play, and it stays silent.
    virtual bool Play(AudioSource* source) {
        (void)source;
        return false;
    }
    virtual int SampleRate() const { return 0; }
    // An effect starts on this frame: for backends that keep a record of what was heard.
    virtual void NoteEffect(const char* name) { (void)name; }
};

class Platform {
public:
    virtual ~Platform() = default;

    // Windows.
    virtual bool RegisterClass(const WindowClass& windowClass) = 0;
    virtual int ScreenBitsPerPixel() = 0;
    virtual int ScreenWidth() = 0;
    virtual int ScreenHeight() = 0;
    virtual WindowHandle CreateWindow(const WindowRequest& request) = 0;
    virtual bool GetClientSize(WindowHandle window, int* width, int* height) = 0;
    virtual bool ClientToScreen(WindowHandle window, int* x, int* y) = 0;
    virtual void ShowWindow(WindowHandle window, int showCommand) = 0;
    virtual bool UpdateWindow(WindowHandle window) = 0;
    virtual WindowHandle ForegroundWindow() = 0;
    virtual bool DestroyWindow(WindowHandle window) = 0;

    // Messages: taken one at a time without waiting.
    virtual bool PeekMessage(Message* out) = 0;
    virtual void TranslateMessage(const Message& message) = 0;
    virtual intptr_t DispatchMessage(const Message& message) = 0;
    virtual intptr_t DefWindowProc(WindowHandle window, unsigned message, uintptr_t param1,
                                   intptr_t param2) = 0;
    virtual void PostQuitMessage(int exitCode) = 0;

    // Modal message box; returns when the user dismisses it.
    virtual int MessageBox(WindowHandle owner, const char* text, const char* caption,
                           unsigned type) = 0;

    // Display and sound devices; false means the device could not be made.
    virtual bool CreateDisplay(Display** out) = 0;
    virtual bool CreateSoundDevice(SoundDevice** out) = 0;
    // Why the sound device could not be made or started, in the sound system's own words
    // (empty when it was, or when the system gave no reason): added to the engine's report.
    virtual std::string SoundFailure() const { return {}; }

    // Waits out one frame period when a frame is not presented, so that an idle game is
    // paced like a presenting one.
    virtual void SkipPresentation() = 0;
};

// The backend in use. Set once by the program's entry (or a test) before the engine starts.
Platform& Host();
void SetHost(Platform* platform);

// Whoever holds work that a player waiting at a box could lose (the match record's last frames)
// watches the boxes: every backend tells the watchers before a message box waits, whatever the
// box is about, so that what was played is on disk while it is open.
class MessageBoxWatcher {
public:
    virtual void BeforeMessageBox() = 0;

protected:
    ~MessageBoxWatcher() = default;
};
void WatchMessageBoxes(MessageBoxWatcher* watcher);
void UnwatchMessageBoxes(MessageBoxWatcher* watcher);
// Called by the backends at the start of MessageBox.
void TellMessageBoxWatchers();

}  // namespace platform
