/*
 * Runs the engine's Win32-style window, message, display and sound calls on SDL. RegisterClass
 * starts video and has to come before windows and displays; the first window shown becomes the
 * main one. PeekMessage polls SDL, Translate turns each event into queued window messages, and
 * DispatchMessage hands them to the registered window procedure. Key and button messages are
 * rationed to one per frame, and a PeekMessage that returns false marks the frame boundary.
 * Pictures travel from a memory buffer through a texture to the window, and PaceFrame then holds
 * the program to 60 frames a second.
 */
#include "platform/sdl_platform.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "platform/key_translation.h"

namespace platform {

namespace {

using namespace win;

// Red has the top five bits, green the middle six and blue the low five; together they fill the
// 16-bit pixel.
constexpr uint32_t kRed565 = 0xF800, kGreen565 = 0x07E0, kBlue565 = 0x001F;

// A 16-bit back buffer in ordinary memory, locked by handing out its pointer.
class SdlBackBuffer : public Surface {
public:
    // The width is widened to size_t before the multiplication, so the pixel count is not computed
    // in int. Pixels start at 0, which is black.
    SdlBackBuffer(int width, int height, unsigned caps)
        : width_(width), height_(height), caps_(caps),
          pixels_(static_cast<size_t>(width) * height, 0) {}

    HResult GetDesc(SurfaceDesc* desc) override {
        desc->flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        desc->caps = caps_;
        desc->width = width_;
        desc->height = height_;
        // The pitch is in bytes, two per pixel: a buffer 640 wide has a pitch of 1280.
        desc->pitchBytes = width_ * 2;
        desc->bitsPerPixel = 16;
        desc->redMask = kRed565;
        desc->greenMask = kGreen565;
        desc->blueMask = kBlue565;
        desc->memory = nullptr;
        return DD_OK;
    }
    // The pointer remains valid after Unlock because the vector is not resized once built, which
    // is why Unlock has nothing to do.
    HResult Lock(SurfaceDesc* desc, unsigned) override {
        GetDesc(desc);
        desc->memory = pixels_.data();
        return DD_OK;
    }
    HResult Unlock() override { return DD_OK; }
    HResult GetAttachedSurface(unsigned, Surface**) override { return DDERR_GENERIC; }
    HResult Flip(unsigned) override { return DDERR_GENERIC; }
    HResult IsLost() override { return DD_OK; }
    HResult Restore() override { return DD_OK; }
    HResult BltFast(int, int, Surface*, unsigned) override { return DDERR_GENERIC; }
    // A flipping chain's back buffer belongs to its primary.
    void Release() override {
        // An attached back buffer is held by the primary's unique_ptr, so deleting it here would
        // free it twice. Only stand-alone buffers go.
        if (!(caps_ & DDSCAPS_BACKBUFFER)) delete this;
    }

    const uint16_t* pixels() const { return pixels_.data(); }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    int width_, height_;
    unsigned caps_;
    std::vector<uint16_t> pixels_;
};

// The window's picture: presenting uploads a back buffer into a streaming texture and shows it.
class SdlPrimary : public Surface {
public:
    // Takes ownership of the renderer. The reset flag is only borrowed and lives in the display,
    // so the display has to outlive this surface.
    SdlPrimary(SdlPlatform* host, SDL_Renderer* renderer, bool accelerated, bool* resetFlag)
        : host_(host), renderer_(renderer), accelerated_(accelerated), reset_(resetFlag) {}
    ~SdlPrimary() override {
        // The texture goes first, because destroying a renderer also frees the textures made from
        // it.
        if (texture_) SDL_DestroyTexture(texture_);
        SDL_DestroyRenderer(renderer_);
    }

    // Makes this a flipping primary. Without it back_ stays null, and Flip and GetAttachedSurface
    // fail.
    void Attach(int width, int height) {
        back_ = std::make_unique<SdlBackBuffer>(
            width, height, DDSCAPS_BACKBUFFER | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_SYSTEMMEMORY);
    }

    HResult GetDesc(SurfaceDesc* desc) override {
        int w = 0, h = 0;
        // This is the real output size in pixels, which in full screen is the desktop's and not
        // that of the mode the engine set.
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        desc->flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        desc->caps = DDSCAPS_PRIMARYSURFACE |
                     (accelerated_ ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY) |
                     (back_ ? DDSCAPS_FLIP | DDSCAPS_COMPLEX : 0u);
        desc->width = w;
        desc->height = h;
        desc->pitchBytes = w * 2;
        desc->bitsPerPixel = 16;
        desc->redMask = kRed565;
        desc->greenMask = kGreen565;
        desc->blueMask = kBlue565;
        desc->memory = nullptr;
        return DD_OK;
    }
    // The window's picture has no memory to hand out; drawing goes to a memory buffer that is then
    // presented.
    HResult Lock(SurfaceDesc*, unsigned) override { return DDERR_GENERIC; }
    HResult Unlock() override { return DD_OK; }
    // The caller gets a borrowed pointer; the primary keeps ownership, and releasing the back
    // buffer does nothing.
    HResult GetAttachedSurface(unsigned caps, Surface** out) override {
        if (!back_ || !(caps & DDSCAPS_BACKBUFFER)) return DDERR_GENERIC;
        *out = back_.get();
        return DD_OK;
    }
    HResult Flip(unsigned) override {
        if (!back_) return DDERR_GENERIC;
        return Present(*back_);
    }
    HResult IsLost() override { return *reset_ ? DDERR_SURFACELOST : DD_OK; }
    // Drops the texture, whose contents a reset has lost, so that Present makes a new one.
    // Clearing the flag lets IsLost report DD_OK and BltFast present again.
    HResult Restore() override {
        if (texture_) SDL_DestroyTexture(texture_);
        texture_ = nullptr;
        *reset_ = false;
        return DD_OK;
    }
    HResult BltFast(int, int, Surface* source, unsigned) override {
        if (*reset_) return DDERR_SURFACELOST;
        // The cast is unchecked, so the source must be an SdlBackBuffer. The position arguments
        // are ignored and the whole buffer becomes the picture.
        return Present(*static_cast<SdlBackBuffer*>(source));
    }
    void Release() override { delete this; }

private:
    HResult Present(const SdlBackBuffer& source) {
        // The first presentation, or the first after Restore, sets the texture's size from its
        // source. Later sources need the same size, since the upload below covers the whole
        // texture.
        if (!texture_) {
            texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB565,
                                         SDL_TEXTUREACCESS_STREAMING, source.width(),
                                         source.height());
            if (!texture_) return DDERR_GENERIC;
            // From here SDL scales the picture to the window and keeps its proportions.
            SDL_RenderSetLogicalSize(renderer_, source.width(), source.height());
        }
        if (SDL_UpdateTexture(texture_, nullptr, source.pixels(), source.width() * 2) != 0) {
            return DDERR_GENERIC;
        }
        // Clearing covers the whole output, including any bars beside the scaled picture, which
        // would otherwise keep old contents.
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
        // Only a picture that was shown waits for its tick; the failure paths return before this.
        host_->PaceFrame();
        return DD_OK;
    }

    SdlPlatform* host_;
    SDL_Renderer* renderer_;
    bool accelerated_;
    bool* reset_;
    SDL_Texture* texture_ = nullptr;
    std::unique_ptr<SdlBackBuffer> back_;
};

class SdlDisplay : public Display {
public:
    explicit SdlDisplay(SdlPlatform* host) : host_(host) {}

    HResult SetCooperativeLevel(WindowHandle window, unsigned flags) override {
        // The handle is looked up once and the pointer kept. An unknown handle stores null, after
        // which SetDisplayMode and CreatePrimary answer DDERR_NOCOOPERATIVELEVELSET.
        window_ = host_->Window(window);
        fullscreen_ = flags & DDSCL_FULLSCREEN;
        return window_ ? DD_OK : DDERR_INVALIDPARAMS;
    }
    HResult SetDisplayMode(int width, int height, int) override {
        if (!window_) return DDERR_NOCOOPERATIVELEVELSET;
        // Remembered for CreatePrimary, which sizes a flipping back buffer from it, so the mode
        // has to be set first. The colour depth is ignored, as buffers are always 16-bit.
        modeWidth_ = width;
        modeHeight_ = height;
        // The desktop keeps its own mode; the picture is scaled to fill it.
        return SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0 ? DD_OK
                                                                                   : DDERR_GENERIC;
    }
    HResult CreateSurface(const SurfaceDesc& request, Surface** out) override {
        // Primaries are handled before the size check, since they take their size from the window
        // and the mode.
        if (request.caps & DDSCAPS_PRIMARYSURFACE) return CreatePrimary(request, out);
        if (request.width <= 0 || request.height <= 0) return DDERR_INVALIDPARAMS;
        *out = new SdlBackBuffer(request.width, request.height,
                                 DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
        return DD_OK;
    }
    void Release() override { delete this; }

    // Raised by Translate when SDL reports a reset and lowered by a primary's Restore, which
    // reaches it through a pointer.
    bool renderReset = false;

private:
    // A primary in video memory is an accelerated renderer; without, a software one.
    HResult CreatePrimary(const SurfaceDesc& request, Surface** out) {
        if (!window_) return DDERR_NOCOOPERATIVELEVELSET;
        const bool video = request.caps & DDSCAPS_VIDEOMEMORY;
        SDL_Renderer* renderer =
            SDL_CreateRenderer(window_, -1, video ? SDL_RENDERER_ACCELERATED : SDL_RENDERER_SOFTWARE);
        // The error says which kind of renderer failed, so a caller can tell a lack of
        // acceleration from a general failure.
        if (!renderer) return video ? DDERR_OUTOFVIDEOMEMORY : DDERR_OUTOFMEMORY;
        SDL_RendererInfo info;
        // What SDL made is read back, so the surface describes itself by its real renderer and not
        // by the request.
        SDL_GetRendererInfo(renderer, &info);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        auto* primary = new SdlPrimary(host_, renderer, info.flags & SDL_RENDERER_ACCELERATED,
                                       &host_renderReset());
        if (request.caps & DDSCAPS_FLIP) primary->Attach(modeWidth_, modeHeight_);
        *out = primary;
        return DD_OK;
    }
    bool& host_renderReset() { return renderReset; }

    SdlPlatform* host_;
    SDL_Window* window_ = nullptr;
    bool fullscreen_ = false;
    int modeWidth_ = 0, modeHeight_ = 0;
};

// The sound device is opened and left paused: the game plays nothing, but a machine without a
// working audio device is reported as the engine always did.
class SdlSound : public SoundDevice {
public:
    ~SdlSound() override {
        if (device_) SDL_CloseAudioDevice(device_);
    }
    HResult SetCooperativeLevel(WindowHandle, unsigned) override {
        SDL_AudioSpec want{};
        want.freq = 22050;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = 1024;
        SDL_AudioSpec have{};
        // The null name picks the default output device. With no format changes allowed, SDL
        // converts to whatever the hardware uses, so a different native rate alone does not make
        // this fail.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        return device_ ? DD_OK : DDERR_GENERIC;
    }
    // Closes the device but leaves the object alive, because g_sound owns it. The zeroed id stops
    // the destructor from closing the device again.
    void Release() override {
        if (device_) SDL_CloseAudioDevice(device_);
        device_ = 0;
    }

private:
    SDL_AudioDeviceID device_ = 0;
};

SdlDisplay* g_display = nullptr;  // the one display, for device-reset notices
std::unique_ptr<SdlSound> g_sound;

// Appends the code points of a UTF-8 text to out.
void DecodeUtf8(const char* text, std::vector<uint32_t>* out) {
    // Read as unsigned, since bytes from 0x80 up would compare as negative where char is signed.
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    while (*s) {
        uint32_t c = *s++;
        // The lead byte tells how many continuation bytes follow: 0xC3 gives 1, 0xE2 gives 2, 0xF0
        // gives 3, and plain ASCII none.
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        // Removes the length marker from the lead byte. With one byte to follow the mask is 0x1F,
        // so 0xC3 becomes 3.
        if (extra) c &= 0x3F >> extra;
        // Each continuation byte adds six bits: 3 followed by 0xA9 gives 0xE9. A cut-off sequence
        // ends at the first byte that is no continuation, the terminating zero included, so the
        // loop does not run past the text.
        for (; extra > 0 && (*s & 0xC0) == 0x80; --extra) c = (c << 6) | (*s++ & 0x3F);
        out->push_back(c);
    }
}

}  // namespace

// The input object gets two callbacks: one to queue messages, and one that reads the main window
// at the time of the call, because no window exists yet during construction.
SdlPlatform::SdlPlatform()
    : input_([this](WindowHandle window, unsigned message, uintptr_t param1,
                    intptr_t param2) { Queue(window, message, param1, param2); },
             [this] { return mainWindow_; }) {
    // Tells SDL that the program has its own entry point; this has to precede SDL's
    // initialisation.
    SDL_SetMainReady();
}

SdlPlatform::~SdlPlatform() {
    // Pads and sound are closed while SDL still runs; SDL_Quit comes last because it shuts down
    // everything they depend on.
    input_.StopPads();
    g_sound.reset();
    for (auto& [handle, window] : windows_) SDL_DestroyWindow(window);
    SDL_Quit();
}

// Video starts with the first registration only. If that fails, videoReady_ stays false and a
// later call tries again. One class is kept, so a second registration replaces the first.
bool SdlPlatform::RegisterClass(const WindowClass& windowClass) {
    if (!videoReady_) {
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

int SdlPlatform::ScreenWidth() {
    SDL_DisplayMode mode;
    // Gives 0 until video has started, or when SDL cannot tell the desktop's mode.
    return videoReady_ && SDL_GetDesktopDisplayMode(0, &mode) == 0 ? mode.w : 0;
}

int SdlPlatform::ScreenHeight() {
    SDL_DisplayMode mode;
    return videoReady_ && SDL_GetDesktopDisplayMode(0, &mode) == 0 ? mode.h : 0;
}

WindowHandle SdlPlatform::CreateWindow(const WindowRequest& request) {
    if (!videoReady_) return 0;
    // SDL sizes windows by their client area, so a window here has no frame of its own.
    SDL_Window* window = SDL_CreateWindow(request.title ? request.title : "", request.x,
                                          request.y, request.width, request.height,
                                          SDL_WINDOW_HIDDEN);
    if (!window) return 0;
    // SDL's own window id serves as the handle, so the windowID in an event can be used directly.
    // Valid ids are never 0, which leaves 0 to mean no window.
    const WindowHandle handle = SDL_GetWindowID(window);
    windows_[handle] = window;
    return handle;
}

// Null for a handle that is unknown or already destroyed; the methods that take a handle use this
// as their validity test.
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
    // The window's position is added to the caller's values in place: with the window at (200,
    // 150), the point (10, 20) becomes (210, 170).
    SDL_GetWindowPosition(window, &wx, &wy);
    *x += wx;
    *y += wy;
    return true;
}

void SdlPlatform::ShowWindow(WindowHandle handle, int) {
    if (SDL_Window* window = Window(handle)) {
        SDL_ShowWindow(window);
        SDL_RaiseWindow(window);
        // Only the first window shown becomes the main one; showing others later does not change
        // it.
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
    // The handle is forgotten before the procedure hears WM_DESTROY, so the procedure is called
    // directly: DispatchMessage would drop a message for a window no longer in the map.
    windows_.erase(handle);
    SDL_DestroyWindow(window);
    if (class_.procedure) class_.procedure(handle, WM_DESTROY, 0, 0);
    return true;
}

void SdlPlatform::Queue(WindowHandle window, unsigned message, uintptr_t param1, intptr_t param2) {
    queue_.push_back({window, message, param1, param2});
}

void SdlPlatform::Translate(const SDL_Event& event) {
    // The mouse and gamepad code sees each event first, and what it claims goes no further.
    if (input_.Translate(event)) return;
    switch (event.type) {
        case SDL_QUIT:
            // Also raised by SIGINT and SIGTERM: every ending goes through the close message.
            if (mainWindow_) Queue(mainWindow_, WM_CLOSE);
            break;
        case SDL_WINDOWEVENT: {
            const WindowHandle window = event.window.windowID;
            switch (event.window.event) {
                // Closing is only a request here; the window stays until the engine acts on the
                // message.
                case SDL_WINDOWEVENT_CLOSE: Queue(window, WM_CLOSE); break;
                case SDL_WINDOWEVENT_MOVED: {
                    // Both coordinates are packed into one value, x in the low 16 bits and y
                    // above. Position (100, 50) gives 0x00320064. The mask keeps the sign bits of
                    // a negative x out of y's half.
                    const uint32_t x = static_cast<uint32_t>(event.window.data1) & 0xFFFF;
                    const uint32_t y = static_cast<uint32_t>(event.window.data2) & 0xFFFF;
                    Queue(window, WM_MOVE, 0, static_cast<intptr_t>(x | (y << 16)));
                    break;
                }
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    // Activation comes before focus here, and the loss below runs in the opposite
                    // order.
                    Queue(window, WM_ACTIVATEAPP, 1);
                    Queue(window, WM_SETFOCUS);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    Queue(window, WM_KILLFOCUS);
                    Queue(window, WM_ACTIVATEAPP, 0);
                    break;
                default: break;
            }
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const int vk = VirtualKey(event.key.keysym.sym);
            // Keys without a virtual-key code produce no message at all.
            if (!vk) break;
            // Keys pressed with Alt, and F10, are system keys, which the engine does not record.
            const bool system = (event.key.keysym.mod & KMOD_ALT) || vk == VK_MENU || vk == VK_F10;
            const bool down = event.type == SDL_KEYDOWN;
            const unsigned message = system ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP)
                                            : (down ? WM_KEYDOWN : WM_KEYUP);
            Queue(event.key.windowID, message, static_cast<uintptr_t>(vk));
            break;
        }
        case SDL_TEXTINPUT: {
            std::vector<uint32_t> codes;
            DecodeUtf8(event.text.text, &codes);
            // Each character becomes its own WM_CHAR carrying one byte, so the two UTF-8 bytes C3
            // A9 arrive as the single code 0xE9.
            for (uint32_t code : codes) Queue(event.text.windowID, WM_CHAR, code & 0xFF);
            break;
        }
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            // From now on primaries report DDERR_SURFACELOST, until the engine calls Restore.
            if (g_display) g_display->renderReset = true;
            break;
        default: break;
    }
}

// The game polls the held-key table once a frame, so it sees a key only if some frame runs
// while the key is down, and a new press only if some frame ran while it was up. Synthetic
// input (and very quick typing or clicking) can deliver several key or button changes in one
// batch; they are handed out one per frame, in order, while every other message goes on as
// usual.
namespace {
// Mouse buttons count as keys here, since a quick click can also be pressed and released within
// one batch.
bool IsKeyMessage(const Message& m) {
    switch (m.message) {
        case WM_KEYDOWN: case WM_KEYUP: case WM_SYSKEYDOWN: case WM_SYSKEYUP:
        case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_RBUTTONDOWN: case WM_RBUTTONUP:
            return true;
        default: return false;
    }
}

// Relies on the Win32 numbering, where the move and the left and right button messages form one
// unbroken range.
bool IsPointerMessage(const Message& m) { return m.message >= WM_MOUSEMOVE && m.message <= WM_RBUTTONUP; }
}  // namespace

bool SdlPlatform::PeekMessage(Message* out) {
    // SDL is polled only when nothing is queued, so held-back keys are worked off before new
    // events come in.
    if (queue_.empty() && videoReady_) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) Translate(event);
    }
    // Pointer messages stay in order behind a button change that waits for its frame.
    bool buttonWaits = false;
    // Takes the first message that may go out now. With a key press and its release queued
    // together, the first call returns the press, the next skips the release and returns false, a
    // frame runs, and the call after that returns the release.
    for (auto it = queue_.begin(); it != queue_.end(); ++it) {
        if (buttonWaits && IsPointerMessage(*it)) continue;
        if (IsKeyMessage(*it)) {
            if (keyDelivered_) {
                // Once a button change is held back, later mouse moves wait too; otherwise the
                // pointer would have moved on before the click was seen. A held keyboard message
                // does not hold up the mouse.
                buttonWaits = buttonWaits || IsPointerMessage(*it);
                continue;
            }
            keyDelivered_ = true;
        }
        *out = *it;
        // Erasing invalidates the iterator, which is harmless only because the function returns at
        // once.
        queue_.erase(it);
        return true;
    }
    // Nothing more can be delivered, so the caller goes on to its frame and the next key may
    // follow after it.
    keyDelivered_ = false;  // a frame runs now
    return false;
}

void SdlPlatform::TranslateMessage(const Message& message) {
    if (message.message != WM_KEYDOWN) return;
    const char c = ControlCharacterForKey(static_cast<int>(message.param1));
    // Put at the front so that the character directly follows its key press, ahead of anything
    // already waiting. Printable text comes from SDL_TEXTINPUT instead.
    if (c) queue_.push_front({message.window, WM_CHAR, static_cast<uint8_t>(c), 0});
}

intptr_t SdlPlatform::DispatchMessage(const Message& message) {
    // Messages still queued for a destroyed window are dropped here, as is WM_QUIT, whose window
    // is 0.
    if (!Window(message.window) || !class_.procedure) return 0;
    return class_.procedure(message.window, message.message, message.param1, message.param2);
}

intptr_t SdlPlatform::DefWindowProc(WindowHandle, unsigned, uintptr_t, intptr_t) { return 0; }

void SdlPlatform::PostQuitMessage(int exitCode) {
    // Goes to the back of the queue, so messages already waiting are delivered before the program
    // is told to quit.
    queue_.push_back({0, WM_QUIT, static_cast<uintptr_t>(exitCode), 0});
}

int SdlPlatform::MessageBox(WindowHandle owner, const char* text, const char* caption, unsigned) {
    // An unknown owner gives a null parent, and the box then belongs to no window.
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption, text, Window(owner)) != 0) {
        // No display to show it on: the terminal is the only place left for the message.
        std::fprintf(stderr, "%s: %s\n", caption, text);
    }
    return 1;
}

bool SdlPlatform::CreateDisplay(Display** out) {
    if (!videoReady_) return false;
    // The caller owns the display and ends it with Release; g_display is only a second pointer,
    // for passing on reset notices.
    g_display = new SdlDisplay(this);
    *out = g_display;
    return true;
}

bool SdlPlatform::CreateSoundDevice(SoundDevice** out) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    // g_sound keeps ownership and the caller gets a borrowed pointer. The device itself is opened
    // later, in SetCooperativeLevel.
    g_sound = std::make_unique<SdlSound>();
    *out = g_sound.get();
    return true;
}

// A frame that is not shown still waits for its tick, so the game keeps its speed.
void SdlPlatform::SkipPresentation() { PaceFrame(); }

// Keeps a running schedule instead of sleeping a fixed time. At 6000 counts a second the period is
// 100: a first call at 1000 returns at once and sets the next tick to 1100, and a call at 1040
// sleeps 60 counts, or 10 ms, and sets 1200.
void SdlPlatform::PaceFrame() {
    const uint64_t frequency = SDL_GetPerformanceFrequency();
    const uint64_t period = frequency / 60;
    uint64_t now = SDL_GetPerformanceCounter();
    // Being more than a period late restarts the schedule from now, so a long stall is not
    // followed by a burst of unpaced frames. A smaller delay is made up, because the next tick
    // stays where it was.
    if (nextTick_ == 0 || now > nextTick_ + period) nextTick_ = now;  // first frame, or fell behind
    if (now < nextTick_) {
        std::this_thread::sleep_for(
            std::chrono::microseconds((nextTick_ - now) * 1000000 / frequency));
    }
    nextTick_ += period;
}

int SdlPlatform::VirtualKey(int32_t key) {
    // SDL's letter codes are lower case and virtual-key codes are upper case, so the offset
    // carries over: SDLK_c gives 'C'.
    if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12) return VK_F1 + (key - SDLK_F1);
    // SDL numbers the keypad from 1 to 9 with 0 after them, so keypad 0 has its own case below.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return VK_NUMPAD0 + 1 + (key - SDLK_KP_1);
    switch (key) {
        case SDLK_RETURN: case SDLK_KP_ENTER: return VK_RETURN;
        case SDLK_ESCAPE: return VK_ESCAPE;
        case SDLK_BACKSPACE: return VK_BACK;
        case SDLK_TAB: return VK_TAB;
        case SDLK_SPACE: return VK_SPACE;
        case SDLK_LEFT: return VK_LEFT;
        case SDLK_UP: return VK_UP;
        case SDLK_RIGHT: return VK_RIGHT;
        case SDLK_DOWN: return VK_DOWN;
        // Left and right modifiers share one code, so the engine cannot tell them apart.
        case SDLK_LSHIFT: case SDLK_RSHIFT: return VK_SHIFT;
        case SDLK_LCTRL: case SDLK_RCTRL: return VK_CONTROL;
        case SDLK_LALT: case SDLK_RALT: return VK_MENU;
        case SDLK_PAUSE: return VK_PAUSE;
        case SDLK_CAPSLOCK: return VK_CAPITAL;
        case SDLK_PAGEUP: return VK_PRIOR;
        case SDLK_PAGEDOWN: return VK_NEXT;
        case SDLK_END: return VK_END;
        case SDLK_HOME: return VK_HOME;
        case SDLK_INSERT: return VK_INSERT;
        case SDLK_DELETE: return VK_DELETE;
        case SDLK_KP_0: return VK_NUMPAD0;
        case SDLK_KP_MULTIPLY: return VK_MULTIPLY;
        case SDLK_KP_PLUS: return VK_ADD;
        case SDLK_KP_MINUS: return VK_SUBTRACT;
        case SDLK_KP_PERIOD: return VK_DECIMAL;
        case SDLK_KP_DIVIDE: return VK_DIVIDE;
        case SDLK_SEMICOLON: return VK_OEM_1;
        case SDLK_EQUALS: return VK_OEM_PLUS;
        case SDLK_COMMA: return VK_OEM_COMMA;
        case SDLK_MINUS: return VK_OEM_MINUS;
        case SDLK_PERIOD: return VK_OEM_PERIOD;
        case SDLK_SLASH: return VK_OEM_2;
        case SDLK_BACKQUOTE: return VK_OEM_3;
        case SDLK_LEFTBRACKET: return VK_OEM_4;
        case SDLK_BACKSLASH: return VK_OEM_5;
        case SDLK_RIGHTBRACKET: return VK_OEM_6;
        case SDLK_QUOTE: return VK_OEM_7;
        // Translate takes 0 to mean that the key is to be ignored.
        default: return 0;
    }
}

}  // namespace platform
