// The backend the game ships with: one SDL window whose client area is the requested size, a
// 16-bit RGB565 back buffer in memory presented through a streaming texture, SDL's keyboard
// events as key messages, an opened silent audio device, and SDL's message boxes.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/frame_work_meter.h"
#include "platform/letterbox.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_input.h"

struct SDL_Window;
union SDL_Event;
struct SDL_WindowEvent;
struct SDL_KeyboardEvent;

namespace platform {

class SdlDisplay;
class SdlPrimary;
class SdlSound;

enum class RendererChoice {
    Auto,         // a renderer on a hardware GL driver, else the window framebuffer
    Accelerated,  // always a renderer (as SDL chooses it)
    Software,     // always the window framebuffer: no GL library is loaded
};

// How the window shows the picture. The first three are asked for; the rest is settled when
// video starts.
struct PresentationSettings {
    RendererChoice renderer = RendererChoice::Auto;
    ScaleMode scaleMode = ScaleMode::Fit;
    int scale = 1;  // the window opens at this multiple of the picture's size
    bool fullScreen = false;   // the window opens full screen
    bool software = false;     // presenting through the window framebuffer
    bool glAvailable = false;  // the machine has a GL driver (even a software one)
    std::string glRenderer;    // its name, when asked
};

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
    std::string SoundFailure() const override { return soundFailure_; }
    void SkipPresentation() override;

    // Call first in the program, before any global object is made: when the program was started
    // as the message-box helper of another copy of itself, shows the box and ends the process;
    // otherwise lets boxes be shown from such a helper (see MessageBox).
    static void RunMessageBoxHelperIfAsked(int argc, char** argv);
    // The program started for each box (its helper mode must be handled as above); null shows
    // boxes in place, blocking.
    static void UseMessageBoxHelper(const char* program);

    // Settles how the window shows the picture; call before the first window class is
    // registered (video starts there).
    void SetPresentation(const PresentationSettings& presentation) { presentation_ = presentation; }
    const PresentationSettings& Presentation() const { return presentation_; }
    // The name of the machine's GL driver, asked in a child process; empty when no GL context
    // can be made.
    static std::string ProbeGlRenderer();
    static bool IsSoftwareRasteriser(const std::string& glRenderer);
    // Alt+Enter and F11 switch full screen on and off; the game never sees them.
    static bool IsFullScreenToggle(int32_t sdlKey, uint16_t modifiers);
    // M (without Ctrl, Alt or the logo key) calls onMute instead of reaching the game, as the
    // full-screen keys do; without a handler M is an ordinary key.
    void SetMuteKey(std::function<void()> onMute) { muteKey_ = std::move(onMute); }
    // Another letter key that only changes what is shown (the aids): like M, pressed without
    // Ctrl, Alt or the logo key it calls `onPress` and never reaches the game.
    void SetLetterKey(char letter, std::function<void()> onPress) {
        letterKeys_.push_back({letter, std::move(onPress)});
    }
    static bool IsMuteKey(int32_t sdlKey, uint16_t modifiers);
    // Told after the player switched full screen on (true) or off.
    void SetFullScreenChanged(std::function<void(bool)> changed) {
        fullScreenChanged_ = std::move(changed);
    }
    // The main window's size as a whole multiple of the picture's (rounded, 1 to 8); 0 in full
    // screen; after the main window is gone, what it was when it closed.
    int WindowScale() const;
    // The scale the main window opened at: the one asked for, or less where the screen is too
    // small for it. WindowScale differs from it only when the window was resized since.
    int OpeningScale() const { return openingScale_; }
    // The window icon, square, 0xAARRGGBB pixels; kept by reference.
    void SetIcon(const uint32_t* pixels, int size) {
        iconPixels_ = pixels;
        iconSize_ = size;
    }

    // The title and X window class of the window the program shows; its own request names
    // neither. Call before the first window is made.
    void SetApplicationName(const char* title, const char* windowClass);

    SDL_Window* Window(WindowHandle handle) const;
    // Waits until the next 1/60 s tick since the previous frame.
    void PaceFrame();
    // Without pacing, frames run as fast as they can (measurements).
    void SetPacing(bool on) { pacing_ = on; }
    // Reports on standard error how long frames keep the program busy, every `frames` frames
    // (0: never). The same measure in a window and in a browser page.
    void SetFrameWorkReport(int frames) { frameWork_ = FrameWorkMeter(frames); }
    // Off by default: a window that is not active presents nothing, as the engine always did.
    // On, the game's frames go on being shown while another window has the focus (not while
    // the window is hidden or minimised), for a match the player watches rather than plays at
    // this keyboard: a network match, a replay, the computer's turns.
    void SetPresentWhileInactive(bool on) { presentWhileInactive_ = on; }
    bool PresentsWhileInactive() const { return presentWhileInactive_; }

    // Translates one SDL event into window messages (exposed for the backend's tests).
    void Translate(const SDL_Event& event);
    // The virtual-key code for an SDL key code, 0 when the key has none.
    static int VirtualKey(int32_t sdlKey);
    // The mouse and gamepads.
    SdlInput& Input() { return input_; }

    // The display's objects report here: a primary's renderer hangs on its window and is
    // released before SDL frees the window, whatever order the engine releases things in.
    void AdoptPrimary(SdlPrimary* primary);
    void ForgetPrimary(SdlPrimary* primary);
    void ReleaseDisplay(SdlDisplay* display);
    // SDL has reset the renderer: every primary reads as lost until it is restored.
    bool RendererReset() const { return rendererReset_; }
    void AcknowledgeRendererReset() { rendererReset_ = false; }

private:
    bool CloseRequestedDuringBox();
    void FrameWaitBegins();
    void FrameWaitEnds();
    void ChoosePresentationPath();
    void PrepareMainWindow(SDL_Window* window);
    int FirstScale(SDL_Window* window, int width, int height) const;
    void ToggleFullScreen(WindowHandle window);
    void InvalidatePictures();
    void RepaintPictures();
    void Queue(WindowHandle window, unsigned message, uintptr_t param1 = 0, intptr_t param2 = 0);
    // The parts of Translate: the window's own events (close, exposure, moves, focus), the keys
    // the backend keeps for itself (full screen, mute) with their releases, and the keys the
    // engine hears.
    void TranslateWindowEvent(const SDL_WindowEvent& event);
    bool SwallowKey(const SDL_KeyboardEvent& event);
    void TranslateKey(const SDL_KeyboardEvent& event);

    WindowClass class_;
    bool videoReady_ = false;
    std::map<WindowHandle, SDL_Window*> windows_;
    WindowHandle mainWindow_ = 0;
    std::deque<Message> queue_;
    // A key message was delivered since the last frame (see PeekMessage).
    bool keyDelivered_ = false;
    uint64_t nextTick_ = 0;
    bool pacing_ = true;
    FrameWorkMeter frameWork_;
    // A page's display frame; the time (ms, the page's clock) before which the next game
    // frame does not start, for the game's 60 frames a second on any display.
    double pageFrameDue_ = 0;
    bool presentWhileInactive_ = false;
    bool repaintPending_ = false;  // the window lost its picture (exposed, resized, restored)
    SdlInput input_;
    std::string title_;
    std::unique_ptr<SdlDisplay> display_;
    std::unique_ptr<SdlSound> sound_;
    std::string soundFailure_;  // SDL's reason when the sound device failed
    std::vector<SdlPrimary*> primaries_;
    bool rendererReset_ = false;
    bool closing_ = false;  // a close request came while a box was up
    PresentationSettings presentation_;
    const uint32_t* iconPixels_ = nullptr;
    int iconSize_ = 0;
    std::function<void()> muteKey_;
    struct LetterKey {
        char letter;
        std::function<void()> onPress;
    };
    std::vector<LetterKey> letterKeys_;
    std::function<void(bool)> fullScreenChanged_;
    int baseWidth_ = 0;  // the main window's width as the engine asked for it
    int closingScale_ = 0;
    int openingScale_ = 1;
    std::vector<int32_t> swallowedKeys_;  // pressed as a full-screen toggle: their release too
};

}  // namespace platform
