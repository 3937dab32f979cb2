#include "platform/sdl/sdl_platform.h"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "platform/key_translation.h"
#include "platform/sdl/sdl_display.h"

namespace platform {

using namespace win;

// The sound device is opened at start-up and left paused, so that a machine without a working
// audio device is reported as the engine always did. It plays once the game hands it a source;
// until then, and after a null one, it stays paused and silent.
class SdlSound : public SoundDevice {
public:
    static constexpr int kRate = 44100;

    // failure: where SDL's reason goes when the device cannot be opened.
    explicit SdlSound(std::string* failure) : failure_(failure) {}
    ~SdlSound() override {
        if (device_) SDL_CloseAudioDevice(device_);
    }
    HResult SetCooperativeLevel(WindowHandle, unsigned) override {
        SDL_AudioSpec want{};
        want.freq = kRate;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = 1024;  // 23 ms: short enough not to lag the picture
        want.callback = &SdlSound::Fill;
        want.userdata = this;
        SDL_AudioSpec have{};
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (!device_) *failure_ = std::string("SDL: ") + SDL_GetError();
        return device_ ? DD_OK : DDERR_GENERIC;
    }
    void Release() override {
        if (device_) SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
    bool Play(AudioSource* source) override {
        if (!device_) return false;
        SDL_LockAudioDevice(device_);
        source_ = source;
        SDL_UnlockAudioDevice(device_);
        SDL_PauseAudioDevice(device_, source ? 0 : 1);
        return true;
    }
    int SampleRate() const override { return kRate; }

private:
    static void Fill(void* self, Uint8* stream, int bytes) {
        auto* sound = static_cast<SdlSound*>(self);
        const int frames = bytes / static_cast<int>(sizeof(int16_t));
        if (sound->source_) {
            sound->source_->Render(reinterpret_cast<int16_t*>(stream), frames);
        } else {
            SDL_memset(stream, 0, static_cast<size_t>(bytes));
        }
    }

    std::string* failure_;
    SDL_AudioDeviceID device_ = 0;
    AudioSource* source_ = nullptr;  // written under the device's lock
};

namespace {

// Appends the code points of a UTF-8 text to out.
void DecodeUtf8(const char* text, std::vector<uint32_t>* out) {
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    while (*s) {
        uint32_t c = *s++;
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (extra) c &= 0x3F >> extra;
        for (; extra > 0 && (*s & 0xC0) == 0x80; --extra) c = (c << 6) | (*s++ & 0x3F);
        out->push_back(c);
    }
}

}  // namespace

SdlPlatform::SdlPlatform()
    : input_([this](WindowHandle window, unsigned message, uintptr_t param1,
                    intptr_t param2) { Queue(window, message, param1, param2); },
             [this] { return mainWindow_; }) {
    SDL_SetMainReady();
}

SdlPlatform::~SdlPlatform() {
    input_.StopPads();
    sound_.reset();
    // Surfaces the engine has not released keep their objects but lose what hangs on SDL.
    for (SdlPrimary* primary : primaries_) {
        primary->ReleaseRenderer();
        primary->Orphan();
    }
    primaries_.clear();
    display_.reset();
    for (auto& [handle, window] : windows_) SDL_DestroyWindow(window);
    SDL_Quit();
}

// The window the program shows: its name and icon, resizable, and at the asked size.
void SdlPlatform::PrepareMainWindow(SDL_Window* window) {
    if (!title_.empty()) SDL_SetWindowTitle(window, title_.c_str());
    if (iconPixels_) {
        SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<uint32_t*>(iconPixels_), iconSize_, iconSize_, 32, iconSize_ * 4,
            SDL_PIXELFORMAT_ARGB8888);
        if (icon) {
            SDL_SetWindowIcon(window, icon);
            SDL_FreeSurface(icon);
        }
    }
    SDL_SetWindowResizable(window, SDL_TRUE);
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    baseWidth_ = w;
    openingScale_ = 1;
    if (presentation_.scale > 1 && !(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN)) {
        const int scale = FirstScale(window, w, h);
        if (scale > 1) {
            SDL_SetWindowSize(window, w * scale, h * scale);
            SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
            openingScale_ = scale;
        }
    }
    if (presentation_.fullScreen) SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
}

int SdlPlatform::WindowScale() const {
    SDL_Window* window = Window(mainWindow_);
    if (!window) return closingScale_;
    if (baseWidth_ <= 0 || (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN)) return 0;
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    return std::clamp((std::min(w, h) + baseWidth_ / 2) / baseWidth_, 1, 8);
}

// The scale asked for, as far as the screen's usable area (without panels and docks, and
// without the window's frame where the window manager has told it) takes it: a larger window
// would put its title bar off the screen.
int SdlPlatform::FirstScale(SDL_Window* window, int width, int height) const {
    const int display = SDL_GetWindowDisplayIndex(window);
    SDL_Rect usable{};
    if (display < 0 || SDL_GetDisplayUsableBounds(display, &usable) != 0) return presentation_.scale;
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
    return ScaleThatFits(presentation_.scale, width, height, usable.w - left - right,
                         usable.h - top - bottom);
}

bool SdlPlatform::IsFullScreenToggle(int32_t key, uint16_t modifiers) {
    return key == SDLK_F11 || ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && (modifiers & KMOD_ALT));
}

bool SdlPlatform::IsMuteKey(int32_t key, uint16_t modifiers) {
    return key == SDLK_m && !(modifiers & (KMOD_CTRL | KMOD_ALT | KMOD_GUI));
}

void SdlPlatform::ToggleFullScreen(WindowHandle handle) {
    SDL_Window* window = Window(handle);
    if (!window) return;
    const bool full = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN;
    SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    InvalidatePictures();
    if (fullScreenChanged_) fullScreenChanged_(!full);
}

void SdlPlatform::InvalidatePictures() {
    for (SdlPrimary* primary : primaries_) primary->Invalidate();
}

void SdlPlatform::RepaintPictures() {
    repaintPending_ = false;
    for (SdlPrimary* primary : primaries_) primary->Repaint();
}

void SdlPlatform::SetApplicationName(const char* title, const char* windowClass) {
    title_ = title ? title : "";
    // Read by SDL's X11 driver when video starts; a user's own setting wins.
    if (windowClass) setenv("SDL_VIDEO_X11_WMCLASS", windowClass, 0);
}

void SdlPlatform::AdoptPrimary(SdlPrimary* primary) { primaries_.push_back(primary); }

void SdlPlatform::ForgetPrimary(SdlPrimary* primary) {
    std::erase(primaries_, primary);
}

void SdlPlatform::ReleaseDisplay(SdlDisplay* display) {
    if (display_.get() == display) display_.reset();
}

// Decided once, before video starts: the framebuffer hint must be set first, and the probe must
// run while this process has no other threads.
void SdlPlatform::ChoosePresentationPath() {
    PresentationSettings& p = presentation_;
    p.software = p.renderer == RendererChoice::Software;
    p.glAvailable = false;
    if (p.renderer == RendererChoice::Auto) {
        p.glRenderer = ProbeGlRenderer();
        p.glAvailable = !p.glRenderer.empty();
        p.software = !p.glAvailable || IsSoftwareRasteriser(p.glRenderer);
    }
    // Without a texture framebuffer, SDL's window surface is plain memory shown by the window
    // system, and no GL library is loaded.
    if (p.software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

bool SdlPlatform::RegisterClass(const WindowClass& windowClass) {
    if (!videoReady_) {
        ChoosePresentationPath();
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
            return false;
        }
        videoReady_ = true;
        input_.StartPads();
    }
    class_ = windowClass;
    return true;
}

// The layer presents a 16-bit display whatever the desktop uses.
int SdlPlatform::ScreenBitsPerPixel() { return 16; }

#ifdef __EMSCRIPTEN__
// In a page the window is a canvas that the page scales to the tab, so the device's screen (a
// phone's, or a headless browser's 800 x 600) does not bound it: it is as large as a canvas
// may be.
constexpr int kPageScreenSide = 4096;
int SdlPlatform::ScreenWidth() { return kPageScreenSide; }
int SdlPlatform::ScreenHeight() { return kPageScreenSide; }
#else
int SdlPlatform::ScreenWidth() {
    SDL_DisplayMode mode;
    return videoReady_ && SDL_GetDesktopDisplayMode(0, &mode) == 0 ? mode.w : 0;
}

int SdlPlatform::ScreenHeight() {
    SDL_DisplayMode mode;
    return videoReady_ && SDL_GetDesktopDisplayMode(0, &mode) == 0 ? mode.h : 0;
}
#endif

WindowHandle SdlPlatform::CreateWindow(const WindowRequest& request) {
    if (!videoReady_) return 0;
    // SDL sizes windows by their client area, so a window here has no frame of its own.
    SDL_Window* window = SDL_CreateWindow(request.title ? request.title : "", request.x,
                                          request.y, request.width, request.height,
                                          SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) return 0;
    const WindowHandle handle = SDL_GetWindowID(window);
    windows_[handle] = window;
    return handle;
}

SDL_Window* SdlPlatform::Window(WindowHandle handle) const {
    auto it = windows_.find(handle);
    return it == windows_.end() ? nullptr : it->second;
}

bool SdlPlatform::GetClientSize(WindowHandle handle, int* width, int* height) {
    SDL_Window* window = Window(handle);
    if (!window) return false;
    SDL_GetWindowSize(window, width, height);
    return true;
}

bool SdlPlatform::ClientToScreen(WindowHandle handle, int* x, int* y) {
    SDL_Window* window = Window(handle);
    if (!window) return false;
    int wx = 0, wy = 0;
    SDL_GetWindowPosition(window, &wx, &wy);
    *x += wx;
    *y += wy;
    return true;
}

void SdlPlatform::ShowWindow(WindowHandle handle, int) {
    if (SDL_Window* window = Window(handle)) {
        if (!mainWindow_) PrepareMainWindow(window);
        SDL_ShowWindow(window);
        SDL_RaiseWindow(window);
        if (!mainWindow_) {
            mainWindow_ = handle;
            input_.NoteWindowOpened();
        }
    }
}

bool SdlPlatform::UpdateWindow(WindowHandle handle) { return Window(handle) != nullptr; }

// Presenting draws into our own window only, so it can never paint over another program; the
// window counts as in front whenever it is shown and not minimised.
WindowHandle SdlPlatform::ForegroundWindow() {
    SDL_Window* window = Window(mainWindow_);
    if (!window) return 0;
    const uint32_t flags = SDL_GetWindowFlags(window);
    return (flags & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) ? 0 : mainWindow_;
}

bool SdlPlatform::DestroyWindow(WindowHandle handle) {
    SDL_Window* window = Window(handle);
    if (!window) return false;
    if (handle == mainWindow_) closingScale_ = WindowScale();
    windows_.erase(handle);
    for (SdlPrimary* primary : primaries_) {
        if (primary->window() == window) primary->ReleaseRenderer();
    }
    SDL_DestroyWindow(window);
    if (class_.procedure) class_.procedure(handle, WM_DESTROY, 0, 0);
    return true;
}

void SdlPlatform::Queue(WindowHandle window, unsigned message, uintptr_t param1, intptr_t param2) {
    queue_.push_back({window, message, param1, param2});
}

void SdlPlatform::Translate(const SDL_Event& event) {
    if (input_.Translate(event)) return;
    switch (event.type) {
        case SDL_QUIT:
            // Also raised by SIGINT and SIGTERM: every ending goes through the close message.
            if (mainWindow_) Queue(mainWindow_, WM_CLOSE);
            break;
        case SDL_WINDOWEVENT:
            TranslateWindowEvent(event.window);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (!SwallowKey(event.key)) TranslateKey(event.key);
            break;
        case SDL_TEXTINPUT: {
            std::vector<uint32_t> codes;
            DecodeUtf8(event.text.text, &codes);
            for (uint32_t code : codes) Queue(event.text.windowID, WM_CHAR, code & 0xFF);
            break;
        }
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            rendererReset_ = true;
            InvalidatePictures();
            break;
        default: break;
    }
}

void SdlPlatform::TranslateWindowEvent(const SDL_WindowEvent& event) {
    const WindowHandle window = event.windowID;
    switch (event.event) {
        case SDL_WINDOWEVENT_CLOSE:
            Queue(window, WM_CLOSE);
            break;
        // What the window shows is no longer the last picture presented: it is shown again
        // once the events at hand are read, active or not.
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            InvalidatePictures();
            repaintPending_ = true;
            break;
        case SDL_WINDOWEVENT_MOVED: {
            const uint32_t x = static_cast<uint32_t>(event.data1) & 0xFFFF;
            const uint32_t y = static_cast<uint32_t>(event.data2) & 0xFFFF;
            Queue(window, WM_MOVE, 0, static_cast<intptr_t>(x | (y << 16)));
            break;
        }
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            Queue(window, WM_ACTIVATEAPP, 1);
            Queue(window, WM_SETFOCUS);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            Queue(window, WM_KILLFOCUS);
            Queue(window, WM_ACTIVATEAPP, 0);
            break;
        default:
            break;
    }
}

bool SdlPlatform::SwallowKey(const SDL_KeyboardEvent& event) {
    const int32_t sym = event.keysym.sym;
    auto swallowed = std::find(swallowedKeys_.begin(), swallowedKeys_.end(), sym);
    if (event.type == SDL_KEYDOWN && IsFullScreenToggle(sym, event.keysym.mod)) {
        if (!event.repeat) ToggleFullScreen(event.windowID);
        if (swallowed == swallowedKeys_.end()) swallowedKeys_.push_back(sym);
        return true;
    }
    if (event.type == SDL_KEYDOWN && muteKey_ && IsMuteKey(sym, event.keysym.mod)) {
        if (!event.repeat) muteKey_();
        if (swallowed == swallowedKeys_.end()) swallowedKeys_.push_back(sym);
        return true;
    }
    for (const LetterKey& key : letterKeys_) {
        const bool plain = !(event.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI));
        if (event.type != SDL_KEYDOWN || sym != key.letter || !plain) continue;
        if (!event.repeat) key.onPress();
        if (swallowed == swallowedKeys_.end()) swallowedKeys_.push_back(sym);
        return true;
    }
    if (swallowed == swallowedKeys_.end()) return false;
    // The toggle's key is swallowed until released, Alt or not.
    if (event.type == SDL_KEYUP) swallowedKeys_.erase(swallowed);
    return true;
}

void SdlPlatform::TranslateKey(const SDL_KeyboardEvent& event) {
    const int vk = VirtualKey(event.keysym.sym);
    if (!vk) return;
    // Keys pressed with Alt, and F10, are system keys, which the engine does not record.
    const bool system = (event.keysym.mod & KMOD_ALT) || vk == VK_MENU || vk == VK_F10;
    const bool down = event.type == SDL_KEYDOWN;
    const unsigned message =
        system ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
    Queue(event.windowID, message, static_cast<uintptr_t>(vk));
}

// The game polls the held-key table once a frame, so it sees a key only if some frame runs
// while the key is down, and a new press only if some frame ran while it was up. Synthetic
// input (and very quick typing or clicking) can deliver several key or button changes in one
// batch; they are handed out one per frame, in order, while every other message goes on as
// usual.
namespace {
bool IsKeyMessage(const Message& m) {
    switch (m.message) {
        case WM_KEYDOWN: case WM_KEYUP: case WM_SYSKEYDOWN: case WM_SYSKEYUP:
        case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_RBUTTONDOWN: case WM_RBUTTONUP:
            return true;
        default: return false;
    }
}

bool IsPointerMessage(const Message& m) { return m.message >= WM_MOUSEMOVE && m.message <= WM_RBUTTONUP; }
}  // namespace

#ifdef __EMSCRIPTEN__
// In a browser page the engine's loop runs unchanged (the build unwinds and resumes it): before
// each frame it gives the page its turn, to draw, take input and store files, paced by the
// display as a window's frames are.
// The display may refresh faster than 60 times a second: frames it shows before `dueMs` (with
// a quarter of a game frame's slack for its jitter) are left to the page.
EM_ASYNC_JS(void, WaitForPageFrame, (double dueMs), {
    do {
        await new Promise(resolve => requestAnimationFrame(resolve));
    } while (performance.now() < dueMs - 1000 / 240);
});
#endif

static double MillisecondsNow() {
    return 1000.0 * static_cast<double>(SDL_GetPerformanceCounter()) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

void SdlPlatform::FrameWaitBegins() {
    if (!frameWork_.On()) return;
    const std::string report = frameWork_.WaitBegins(MillisecondsNow());
    if (!report.empty()) std::fprintf(stderr, "valdren: %s\n", report.c_str());
}

void SdlPlatform::FrameWaitEnds() {
    if (frameWork_.On()) frameWork_.WaitEnds(MillisecondsNow());
}

bool SdlPlatform::PeekMessage(Message* out) {
    if (queue_.empty() && videoReady_) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) Translate(event);
    }
    if (repaintPending_) RepaintPictures();
    // Pointer messages stay in order behind a button change that waits for its frame.
    bool buttonWaits = false;
    for (auto it = queue_.begin(); it != queue_.end(); ++it) {
        if (buttonWaits && IsPointerMessage(*it)) continue;
        if (IsKeyMessage(*it)) {
            if (keyDelivered_) {
                buttonWaits = buttonWaits || IsPointerMessage(*it);
                continue;
            }
            keyDelivered_ = true;
        }
        *out = *it;
        queue_.erase(it);
        return true;
    }
    keyDelivered_ = false;  // a frame runs now
#ifdef __EMSCRIPTEN__
    FrameWaitBegins();
    WaitForPageFrame(pageFrameDue_);
    FrameWaitEnds();
#endif
    return false;
}

void SdlPlatform::TranslateMessage(const Message& message) {
    if (message.message != WM_KEYDOWN) return;
    const char c = ControlCharacterForKey(static_cast<int>(message.param1));
    if (c) queue_.push_front({message.window, WM_CHAR, static_cast<uint8_t>(c), 0});
}

intptr_t SdlPlatform::DispatchMessage(const Message& message) {
    if (!Window(message.window) || !class_.procedure) return 0;
    return class_.procedure(message.window, message.message, message.param1, message.param2);
}

intptr_t SdlPlatform::DefWindowProc(WindowHandle, unsigned, uintptr_t, intptr_t) { return 0; }

void SdlPlatform::PostQuitMessage(int exitCode) {
    queue_.push_back({0, WM_QUIT, static_cast<uintptr_t>(exitCode), 0});
}

bool SdlPlatform::CreateDisplay(Display** out) {
    if (!videoReady_) return false;
    // One display for the process: a second request would orphan the first one's surfaces.
    if (display_) return false;
    display_ = std::make_unique<SdlDisplay>(this);
    *out = display_.get();
    return true;
}

bool SdlPlatform::CreateSoundDevice(SoundDevice** out) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        soundFailure_ = std::string("SDL: ") + SDL_GetError();
        return false;
    }
    if (!sound_) sound_ = std::make_unique<SdlSound>(&soundFailure_);
    *out = sound_.get();
    return true;
}

void SdlPlatform::SkipPresentation() {
    if (presentWhileInactive_ && ForegroundWindow()) {
        for (SdlPrimary* primary : primaries_) {
            if (primary->PresentLatest()) return;  // paced there
        }
    }
    PaceFrame();
}

void SdlPlatform::PaceFrame() {
    if (!pacing_) return;
    const uint64_t frequency = SDL_GetPerformanceFrequency();
    const uint64_t period = frequency / 60;
    uint64_t now = SDL_GetPerformanceCounter();
    if (nextTick_ == 0 || now > nextTick_ + period) nextTick_ = now;  // first frame, or fell behind
#ifdef __EMSCRIPTEN__
    // A page cannot sleep (a sleep there spins and keeps a core busy): the wait for the page's
    // next display frame paces the game instead.
    // On the page's own clock, whatever SDL's counter counts from.
    pageFrameDue_ = emscripten_get_now() +
                    1000.0 * (static_cast<double>(nextTick_) - static_cast<double>(now)) /
                        static_cast<double>(frequency);
#else
    FrameWaitBegins();
    if (now < nextTick_) {
        std::this_thread::sleep_for(
            std::chrono::microseconds((nextTick_ - now) * 1000000 / frequency));
    }
    FrameWaitEnds();
#endif
    nextTick_ += period;
}

namespace {
struct KeyRange {
    int32_t first, last;  // SDL key codes, inclusive
    int virtualKey;       // of the first; the rest follow in order
};
constexpr KeyRange kKeyRanges[] = {
    {SDLK_a, SDLK_z, 'A'},
    {SDLK_0, SDLK_9, '0'},
    {SDLK_F1, SDLK_F12, VK_F1},
    {SDLK_KP_1, SDLK_KP_9, VK_NUMPAD0 + 1},
    {SDLK_RETURN, SDLK_RETURN, VK_RETURN},
    {SDLK_KP_ENTER, SDLK_KP_ENTER, VK_RETURN},
    {SDLK_ESCAPE, SDLK_ESCAPE, VK_ESCAPE},
    {SDLK_BACKSPACE, SDLK_BACKSPACE, VK_BACK},
    {SDLK_TAB, SDLK_TAB, VK_TAB},
    {SDLK_SPACE, SDLK_SPACE, VK_SPACE},
    {SDLK_LEFT, SDLK_LEFT, VK_LEFT},
    {SDLK_UP, SDLK_UP, VK_UP},
    {SDLK_RIGHT, SDLK_RIGHT, VK_RIGHT},
    {SDLK_DOWN, SDLK_DOWN, VK_DOWN},
    {SDLK_LSHIFT, SDLK_LSHIFT, VK_SHIFT},
    {SDLK_RSHIFT, SDLK_RSHIFT, VK_SHIFT},
    {SDLK_LCTRL, SDLK_LCTRL, VK_CONTROL},
    {SDLK_RCTRL, SDLK_RCTRL, VK_CONTROL},
    {SDLK_LALT, SDLK_LALT, VK_MENU},
    {SDLK_RALT, SDLK_RALT, VK_MENU},
    {SDLK_PAUSE, SDLK_PAUSE, VK_PAUSE},
    {SDLK_CAPSLOCK, SDLK_CAPSLOCK, VK_CAPITAL},
    {SDLK_PAGEUP, SDLK_PAGEUP, VK_PRIOR},
    {SDLK_PAGEDOWN, SDLK_PAGEDOWN, VK_NEXT},
    {SDLK_END, SDLK_END, VK_END},
    {SDLK_HOME, SDLK_HOME, VK_HOME},
    {SDLK_INSERT, SDLK_INSERT, VK_INSERT},
    {SDLK_DELETE, SDLK_DELETE, VK_DELETE},
    {SDLK_KP_0, SDLK_KP_0, VK_NUMPAD0},
    {SDLK_KP_MULTIPLY, SDLK_KP_MULTIPLY, VK_MULTIPLY},
    {SDLK_KP_PLUS, SDLK_KP_PLUS, VK_ADD},
    {SDLK_KP_MINUS, SDLK_KP_MINUS, VK_SUBTRACT},
    {SDLK_KP_PERIOD, SDLK_KP_PERIOD, VK_DECIMAL},
    {SDLK_KP_DIVIDE, SDLK_KP_DIVIDE, VK_DIVIDE},
    {SDLK_SEMICOLON, SDLK_SEMICOLON, VK_OEM_1},
    {SDLK_EQUALS, SDLK_EQUALS, VK_OEM_PLUS},
    {SDLK_COMMA, SDLK_COMMA, VK_OEM_COMMA},
    {SDLK_MINUS, SDLK_MINUS, VK_OEM_MINUS},
    {SDLK_PERIOD, SDLK_PERIOD, VK_OEM_PERIOD},
    {SDLK_SLASH, SDLK_SLASH, VK_OEM_2},
    {SDLK_BACKQUOTE, SDLK_BACKQUOTE, VK_OEM_3},
    {SDLK_LEFTBRACKET, SDLK_LEFTBRACKET, VK_OEM_4},
    {SDLK_BACKSLASH, SDLK_BACKSLASH, VK_OEM_5},
    {SDLK_RIGHTBRACKET, SDLK_RIGHTBRACKET, VK_OEM_6},
    {SDLK_QUOTE, SDLK_QUOTE, VK_OEM_7},
};
}  // namespace

int SdlPlatform::VirtualKey(int32_t key) {
    for (const KeyRange& range : kKeyRanges) {
        if (key >= range.first && key <= range.last) return range.virtualKey + (key - range.first);
    }
    return 0;
}

}  // namespace platform
