// The backend the game ships with: one SDL window whose client area is the requested size, a
// 16-bit RGB565 back buffer in memory presented through a streaming texture, SDL's keyboard
// events as key messages, an opened silent audio device, and SDL's message boxes.
#pragma once

#include <cstdint>
#include <deque>
#include <map>

#include "platform/platform.h"
#include "platform/sdl_input.h"

struct SDL_Window;
union SDL_Event;

namespace platform {

class SdlPlatform : public Platform {
public:
    SdlPlatform();
    ~SdlPlatform() override;

    bool RegisterClass(const WindowClass& windowClass) override;
    int ScreenBitsPerPixel() override;
    int ScreenWidth() override;
    int ScreenHeight() override;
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
    void SkipPresentation() override;

    SDL_Window* Window(WindowHandle handle) const;
    // Waits until the next 1/60 s tick since the previous frame.
    void PaceFrame();

    // Translates one SDL event into window messages (exposed for the backend's tests).
    void Translate(const SDL_Event& event);
    // The virtual-key code for an SDL key code, 0 when the key has none.
    static int VirtualKey(int32_t sdlKey);
    // The mouse and gamepads.
    SdlInput& Input() { return input_; }

private:
    void Queue(WindowHandle window, unsigned message, uintptr_t param1 = 0, intptr_t param2 = 0);

    WindowClass class_;
    bool videoReady_ = false;
    std::map<WindowHandle, SDL_Window*> windows_;
    WindowHandle mainWindow_ = 0;
    std::deque<Message> queue_;
    // A key message was delivered since the last frame (see PeekMessage).
    bool keyDelivered_ = false;
    uint64_t nextTick_ = 0;
    SdlInput input_;
};

}  // namespace platform
