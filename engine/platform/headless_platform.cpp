/*
 * Stands in for the host without a real window, display or sound device: each is a record in
 * memory that can be inspected. A script of messages, frame counts and calls drives the run.
 * PeekMessage empties the message queue first, then takes script steps, and answers false when the
 * main loop should draw a frame. Flip and BltFast lead to RecordPresentation, which keeps the
 * picture and the counts. Surfaces and devices hold a plain pointer to the platform and consult
 * its settings and failures, so it must outlive them.
 */
#include "platform/headless_platform.h"

#include <cstring>

#include "platform/key_translation.h"
#include "pointer.h"

namespace platform {

namespace {

// A handle is this value plus the index in windows, so 0x102 is windows[2] and 0 is left to mean
// no window. DestroyWindow marks a record instead of removing it, which keeps the indexes valid.
constexpr WindowHandle kFirstWindow = 0x100;

// A surface in memory. The primary of a window stands for the screen: copies onto it are the
// presentations. A flipping primary presents its attached back buffer.
class HeadlessSurface : public Surface {
public:
    HeadlessSurface(HeadlessPlatform* host, SurfaceDesc desc, bool isPrimary)
        : host_(host), desc_(desc), primary_(isPrimary) {
        // A primary has no pixels of its own; what it shows is read from the source of the copy or
        // flip. Other surfaces start as 0xA5A5 pixels, so an area that was not drawn differs from
        // black.
        if (!primary_) pixels_.assign(static_cast<size_t>(desc_.pitchBytes) * desc_.height, 0xA5);
        // Paired with the destructor, and attached back buffers count too: a number above 0 after
        // clean-up means a surface was not released.
        ++host_->liveSurfaces;
    }
    ~HeadlessSurface() override { --host_->liveSurfaces; }

    void Attach(std::unique_ptr<HeadlessSurface> back) { attached_ = std::move(back); }

    win::HResult GetDesc(SurfaceDesc* desc) override {
        *desc = desc_;
        // The address of the pixels is given out by Lock alone.
        desc->memory = nullptr;
        return win::DD_OK;
    }
    win::HResult Lock(SurfaceDesc* desc, unsigned) override {
        // Counts down: a value of 2 fails the next two locks, after which locking works again. A
        // failed lock leaves the caller's record untouched.
        if (host_->lockFailures > 0) {
            --host_->lockFailures;
            return win::DDERR_GENERIC;
        }
        *desc = desc_;
        // Stays valid until the surface is deleted, since pixels_ is sized once, in the
        // constructor.
        desc->memory = pixels_.data();
        locked_ = true;
        return win::DD_OK;
    }
    win::HResult Unlock() override {
        locked_ = false;
        return win::DD_OK;
    }
    win::HResult GetAttachedSurface(unsigned caps, Surface** out) override {
        win::HResult error = win::DDERR_GENERIC;
        // The fail point is the one the first off-screen buffer uses, so a single entry covers
        // both ways of getting a back buffer.
        if (!attached_ || !(caps & win::DDSCAPS_BACKBUFFER) ||
            host_->Fails(FailPoint::BackFirst, &error)) {
            return error;
        }
        *out = attached_.get();
        return win::DD_OK;
    }
    win::HResult Flip(unsigned) override {
        // Checked before a result is taken, so a flip with nothing attached does not use up one of
        // the planned results.
        if (!attached_) return win::DDERR_GENERIC;
        const win::HResult result = host_->NextPresentResult();
        if (result == win::DD_OK) Present(*attached_, 0, 0);
        return result;
    }
    win::HResult IsLost() override {
        return primary_ && host_->primaryLost ? win::DDERR_SURFACELOST : win::DD_OK;
    }
    win::HResult Restore() override {
        // Attempts are counted, failed ones included; the primary stays lost until a restore
        // succeeds.
        ++host_->restores;
        if (primary_) {
            if (host_->restorePrimaryFails) return win::DDERR_GENERIC;
            host_->primaryLost = false;
            return win::DD_OK;
        }
        return host_->restoreBackFails ? win::DDERR_GENERIC : win::DD_OK;
    }
    win::HResult BltFast(int x, int y, Surface* source, unsigned) override {
        const win::HResult result = host_->NextPresentResult();
        // The cast relies on the source having been made by this platform's own display.
        if (result == win::DD_OK) Present(*static_cast<HeadlessSurface*>(source), x, y);
        return result;
    }
    // An attached back buffer belongs to its primary and goes with it.
    void Release() override {
        // attached_ owns the back buffer, so deleting it here would free it a second time when the
        // primary goes.
        if (desc_.caps & win::DDSCAPS_BACKBUFFER) return;
        delete this;
    }

    bool locked() const { return locked_; }

private:
    void Present(const HeadlessSurface& source, int x, int y) {
        host_->RecordPresentation(reinterpret_cast<const uint16_t*>(source.pixels_.data()),
                                  source.desc_.width, source.desc_.height,
                                  source.desc_.pitchBytes, x, y);
    }

    HeadlessPlatform* host_;
    SurfaceDesc desc_;
    bool primary_;
    bool locked_ = false;
    std::vector<uint8_t> pixels_;
    std::unique_ptr<HeadlessSurface> attached_;
};

class HeadlessDisplay : public Display {
public:
    explicit HeadlessDisplay(HeadlessPlatform* host) : host_(host) {}

    win::HResult SetCooperativeLevel(WindowHandle, unsigned flags) override {
        win::HResult error = win::DDERR_GENERIC;
        if (host_->Fails(FailPoint::CooperativeLevel, &error)) return error;
        host_->cooperativeFlags = flags;
        return win::DD_OK;
    }
    win::HResult SetDisplayMode(int width, int height, int bitsPerPixel) override {
        win::HResult error = win::DDERR_GENERIC;
        // A refused mode leaves the recorded one as it was.
        if (host_->Fails(FailPoint::DisplayMode, &error)) return error;
        host_->displayModeWidth = width;
        host_->displayModeHeight = height;
        host_->displayModeDepth = bitsPerPixel;
        return win::DD_OK;
    }
    win::HResult CreateSurface(const SurfaceDesc& request, Surface** out) override {
        // Recorded before anything can fail, so refused requests are listed as well.
        host_->surfaceRequests.push_back(request);
        if (request.caps & win::DDSCAPS_PRIMARYSURFACE) return CreatePrimary(request, out);
        return CreateOffscreen(request, out);
    }
    // The object is owned by displays_; release is only noted.
    void Release() override { host_->displayReleased = true; }

private:
    SurfaceDesc BufferDesc(int width, int height, unsigned caps) const {
        SurfaceDesc desc;
        desc.flags = win::DDSD_CAPS | win::DDSD_WIDTH | win::DDSD_HEIGHT;
        desc.caps = caps;
        desc.width = width;
        desc.height = height;
        // With width 640 and 8 extra pixels a row takes (640 + 8) * 2 = 1296 bytes, so code that
        // steps by the width instead of the pitch goes astray.
        desc.pitchBytes = (width + host_->extraPitchPixels) * 2;
        desc.bitsPerPixel = 16;
        desc.redMask = host_->format555 ? 0x7C00 : 0xF800;
        desc.greenMask = host_->format555 ? 0x03E0 : 0x07E0;
        desc.blueMask = 0x001F;
        return desc;
    }

    win::HResult CreatePrimary(const SurfaceDesc& request, Surface** out) {
        // The first try on this display uses PrimaryFirst, all later ones PrimarySecond. A failed
        // try counts, so a fallback after it can be made to fail separately.
        const FailPoint point = primaryTries_++ == 0 ? FailPoint::PrimaryFirst
                                                     : FailPoint::PrimarySecond;
        win::HResult error = win::DDERR_GENERIC;
        if (host_->Fails(point, &error)) return error;
        const bool flipping = request.caps & win::DDSCAPS_FLIP;
        // A flipping primary lands in video memory without asking; a plain one has to request it.
        const bool video = host_->primaryInVideoMemory &&
                           (flipping || (request.caps & win::DDSCAPS_VIDEOMEMORY));
        // The requested video bit is taken out first, so that the line below decides where the
        // surface is reported to be.
        unsigned caps = win::DDSCAPS_PRIMARYSURFACE | (request.caps & ~win::DDSCAPS_VIDEOMEMORY);
        caps |= video ? win::DDSCAPS_VIDEOMEMORY : win::DDSCAPS_SYSTEMMEMORY;
        SurfaceDesc desc = BufferDesc(host_->screenWidth, host_->screenHeight, caps);
        auto* primary = new HeadlessSurface(host_, desc, true);
        if (flipping) {
            // The back buffer takes its size from the display mode, not from the request, so
            // SetDisplayMode has to come before a flipping primary is created.
            SurfaceDesc backDesc =
                BufferDesc(host_->displayModeWidth, host_->displayModeHeight,
                           win::DDSCAPS_BACKBUFFER | win::DDSCAPS_FLIP | win::DDSCAPS_COMPLEX |
                               win::DDSCAPS_VIDEOMEMORY);
            primary->Attach(std::make_unique<HeadlessSurface>(host_, backDesc, false));
        }
        *out = primary;
        return win::DD_OK;
    }

    win::HResult CreateOffscreen(const SurfaceDesc& request, Surface** out) {
        const FailPoint point = backTries_++ == 0 ? FailPoint::BackFirst : FailPoint::BackSecond;
        win::HResult error = win::DDERR_GENERIC;
        if (host_->Fails(point, &error)) return error;
        SurfaceDesc desc = BufferDesc(request.width, request.height,
                                      win::DDSCAPS_OFFSCREENPLAIN | win::DDSCAPS_SYSTEMMEMORY);
        *out = new HeadlessSurface(host_, desc, false);
        return win::DD_OK;
    }

    HeadlessPlatform* host_;
    int primaryTries_ = 0;
    int backTries_ = 0;
};

class HeadlessSound : public SoundDevice {
public:
    explicit HeadlessSound(HeadlessPlatform* host) : host_(host) {}
    win::HResult SetCooperativeLevel(WindowHandle, unsigned) override {
        win::HResult error = win::DDERR_GENERIC;
        return host_->Fails(FailPoint::SoundCooperativeLevel, &error) ? error : win::DD_OK;
    }
    void Release() override { released = true; }
    bool Play(AudioSource* source) override {
        // Nothing is played: the source is kept for whoever wants to pull samples from it.
        host_->soundSource = source;
        return true;
    }
    int SampleRate() const override { return HeadlessPlatform::kSoundRate; }
    void NoteEffect(const char* name) override {
        // Stamped with the frame count, which places the effect in time within the run.
        host_->soundEffects.push_back({host_->frameCount, name ? name : ""});
    }
    bool released = false;

private:
    HeadlessPlatform* host_;
};

}  // namespace

HeadlessPlatform::HeadlessPlatform() = default;
HeadlessPlatform::~HeadlessPlatform() = default;

// An entry in failures applies to each call at that point until it is removed. The error is
// optional, for callers that answer with a plain bool.
bool HeadlessPlatform::Fails(FailPoint point, win::HResult* error) const {
    auto it = failures.find(point);
    if (it == failures.end()) return false;
    // An entry of DD_OK names no particular error; it is replaced so that a failing call cannot
    // report success.
    if (error) *error = it->second == win::DD_OK ? win::DDERR_GENERIC : it->second;
    return true;
}

win::HResult HeadlessPlatform::NextPresentResult() {
    // 0 means success, a positive count is used up one presentation at a time, and a negative
    // count repeats presentResult without end.
    if (presentResultCount == 0) return win::DD_OK;
    if (presentResultCount > 0) --presentResultCount;
    return presentResult;
}

void HeadlessPlatform::RecordPresentation(const uint16_t* pixels, int width, int height,
                                          int pitchBytes, int x, int y) {
    ++presentCount;
    // presentCount takes every presentation, realPresentations only those whose picture differs
    // from the one before. The position is not compared, so the same picture at another place is
    // not a change.
    if (changes_.Changed(pixels, width, height, pitchBytes)) ++realPresentations;
    lastPresentX = x;
    lastPresentY = y;
    lastFrameWidth = width;
    lastFrameHeight = height;
    lastFrame.resize(static_cast<size_t>(width) * height);
    for (int row = 0; row < height; ++row) {
        // Rows are stored without padding, so pixel (x, y) is at y * width + x whatever the pitch.
        std::memcpy(&lastFrame[static_cast<size_t>(row) * width],
                    reinterpret_cast<const uint8_t*>(pixels) + static_cast<size_t>(row) * pitchBytes,
                    static_cast<size_t>(width) * 2);
    }
    // Keeps a full copy per presentation, so memory grows with the length of the run.
    if (keepAllFrames) frames.push_back(lastFrame);
}

// --- script -------------------------------------------------------------------------------

void HeadlessPlatform::Post(WindowHandle window, unsigned message, uintptr_t param1,
                            intptr_t param2) {
    Step step;
    step.message = {window, message, param1, param2};
    script_.push_back(std::move(step));
}

void HeadlessPlatform::PostToMain(unsigned message, uintptr_t param1, intptr_t param2) {
    Step step;
    // The window is filled in when the step is taken, so a script can be written before any window
    // exists.
    step.message = {0, message, param1, param2};
    step.toMain = true;
    script_.push_back(std::move(step));
}

void HeadlessPlatform::RunFrames(int count) {
    Step step;
    step.kind = Step::Frames;
    step.frames = count;
    script_.push_back(std::move(step));
}

// The call runs when the script reaches it, not now; whatever it refers to must still exist then.
void HeadlessPlatform::Call(std::function<void()> call) {
    Step step;
    step.kind = Step::Invoke;
    step.call = std::move(call);
    script_.push_back(std::move(step));
}

// Goes straight into the queue, ahead of the remaining script steps, and picks the main window
// now.
void HeadlessPlatform::Deliver(unsigned message, uintptr_t param1, intptr_t param2) {
    queue_.push_back({MainWindow(), message, param1, param2});
}

void HeadlessPlatform::KeyDown(int vk) { PostToMain(win::WM_KEYDOWN, static_cast<uintptr_t>(vk)); }
void HeadlessPlatform::KeyUp(int vk) { PostToMain(win::WM_KEYUP, static_cast<uintptr_t>(vk)); }
void HeadlessPlatform::Type(char character) {
    // Cast through an unsigned byte so that a character above 0x7F is not sign-extended: -23
    // arrives as 233.
    PostToMain(win::WM_CHAR, static_cast<uint8_t>(character));
}

void HeadlessPlatform::PointerMove(int x, int y) {
    PostToMain(win::WM_MOUSEMOVE, 0, PointerPosition(x, y));
}

void HeadlessPlatform::PointerButton(unsigned message, int x, int y) {
    PostToMain(message, 0, PointerPosition(x, y));
}

// The window procedure stores the button as a state, so with framesDown 0 it would be released
// again before a frame could see it pressed.
void HeadlessPlatform::Click(int x, int y, bool right, int framesDown, int framesUp) {
    PointerButton(right ? win::WM_RBUTTONDOWN : win::WM_LBUTTONDOWN, x, y);
    RunFrames(framesDown);
    PointerButton(right ? win::WM_RBUTTONUP : win::WM_LBUTTONUP, x, y);
    RunFrames(framesUp);
}

// Uses the queue and not the script: this runs inside a script step, and its keys have to arrive
// before the steps that follow.
void HeadlessPlatform::QueueKeyChanges(const KeyChanges& changes) {
    for (int i = 0; i < changes.count; ++i) {
        const KeyChange& change = changes.changes[i];
        queue_.push_back({MainWindow(), change.down ? win::WM_KEYDOWN : win::WM_KEYUP,
                          static_cast<uintptr_t>(change.key), 0});
    }
}

void HeadlessPlatform::PadSetButton(int pad, PadButton button, bool down) {
    // The pad changes when the script gets here, which keeps it in order with the frames around
    // it. A pad number used for the first time creates its state.
    Call([this, pad, button, down] {
        pads_[pad].Set(button, down);
        QueueKeyChanges(padSeat_.Update(pad, pads_[pad]));
    });
}

void HeadlessPlatform::PadSetAxis(int pad, PadAxis axis, int value) {
    Call([this, pad, axis, value] {
        pads_[pad].SetAxis(axis, static_cast<int16_t>(value));
        QueueKeyChanges(padSeat_.Update(pad, pads_[pad]));
    });
}

void HeadlessPlatform::PadUnplug(int pad) {
    Call([this, pad] {
        // Setting a button or axis on this pad later starts from a fresh state.
        pads_.erase(pad);
        QueueKeyChanges(padSeat_.Remove(pad));
    });
}

void HeadlessPlatform::PadPress(int pad, PadButton button, int framesDown, int framesUp) {
    PadSetButton(pad, button, true);
    RunFrames(framesDown);
    PadSetButton(pad, button, false);
    RunFrames(framesUp);
}

void HeadlessPlatform::Press(int vk, int framesDown, int framesUp) {
    KeyDown(vk);
    RunFrames(framesDown);
    KeyUp(vk);
    RunFrames(framesUp);
}

// Works through steps until one yields a message (true) or asks for frames (false); false also
// means the script has run out.
bool HeadlessPlatform::TakeScriptStep(Message* out) {
    while (!script_.empty()) {
        // Moved out and removed before it runs, so a call may add steps to the script without
        // disturbing its own.
        Step step = std::move(script_.front());
        script_.pop_front();
        switch (step.kind) {
            case Step::Send:
                // Looked up this late so that the message reaches the window that is main at this
                // moment.
                if (step.toMain) step.message.window = MainWindow();
                *out = step.message;
                return true;
            case Step::Frames:
                // A count of 0 or less is passed over and the next step follows at once.
                if (step.frames > 0) {
                    pendingFrames_ = step.frames;
                    return false;
                }
                break;
            case Step::Invoke:
                step.call();
                // The first message the call queued goes out directly; any others leave the queue
                // on the next peeks, before the script moves on. A call that queued nothing falls
                // through to the next step.
                if (!queue_.empty()) {
                    *out = queue_.front();
                    queue_.pop_front();
                    return true;
                }
                break;
        }
    }
    return false;
}

bool HeadlessPlatform::PeekMessage(Message* out) {
    if (!queue_.empty()) {
        *out = queue_.front();
        queue_.pop_front();
        return true;
    }
    // The script waits until the frames it asked for have been drawn.
    if (pendingFrames_ == 0 && !script_.empty() && TakeScriptStep(out)) return true;
    // After RunFrames(3), the peek that takes the step also gives the first frame and leaves 2;
    // two more peeks use those up, and the fourth goes on with the script.
    if (pendingFrames_ > 0) {
        --pendingFrames_;
        ++frameCount;
        return false;
    }
    // The frame limit matters only once the script is empty, so it does not cut a script short.
    // WM_CLOSE is sent once, and idle frames are given out before and after it.
    if (script_.empty() && !closeSent_ && (closeWhenScriptEnds || frameCount >= maxFrames)) {
        closeSent_ = true;
        *out = {MainWindow(), win::WM_CLOSE, 0, 0};
        return true;
    }
    ++frameCount;
    return false;
}

void HeadlessPlatform::TranslateMessage(const Message& message) {
    if (message.message != win::WM_KEYDOWN) return;
    const char c = ControlCharacterForKey(static_cast<int>(message.param1));
    // Put at the front so that the character comes right after its key press, ahead of messages
    // already waiting. The main loop dispatches the key press itself before it peeks again.
    if (c) queue_.push_front({message.window, win::WM_CHAR, static_cast<uint8_t>(c), 0});
}

intptr_t HeadlessPlatform::DispatchMessage(const Message& message) {
    const HeadlessWindow* window = Find(message.window);
    // A message for an unknown or destroyed window is dropped, as is one that arrives before a
    // class is registered.
    if (!window || window->destroyed || !registered.procedure) return 0;
    return registered.procedure(message.window, message.message, message.param1, message.param2);
}

intptr_t HeadlessPlatform::DefWindowProc(WindowHandle, unsigned, uintptr_t, intptr_t) {
    // Takes no action of its own, so WM_CLOSE destroys a window only if the window procedure does
    // so.
    return 0;
}

void HeadlessPlatform::PostQuitMessage(int exitCode) {
    quitCode = exitCode;
    // Queued at the back: messages already waiting are handled before the loop ends. The exit code
    // travels in param1, which WinMain returns.
    queue_.push_back({0, win::WM_QUIT, static_cast<uintptr_t>(exitCode), 0});
}

int HeadlessPlatform::MessageBox(WindowHandle owner, const char* text, const char* caption,
                                 unsigned) {
    TellMessageBoxWatchers();
    RecordedMessageBox box{owner, caption ? caption : "", text ? text : ""};
    messageBoxes.push_back(box);
    // The box is already in the list when the callback runs. The callback gets the local copy,
    // which stays valid if a further message box makes the list grow.
    if (onMessageBox) onMessageBox(box);
    return 1;  // OK
}

// --- windows ------------------------------------------------------------------------------

bool HeadlessPlatform::RegisterClass(const WindowClass& windowClass) {
    if (Fails(FailPoint::RegisterClass)) return false;
    registered = windowClass;
    classRegistered = true;
    return true;
}

WindowHandle HeadlessPlatform::CreateWindow(const WindowRequest& request) {
    // The first window made answers to TempWindow, later ones to MainWindow. A failed creation
    // adds no record, so the next attempt is still the first.
    const FailPoint point = windows.empty() ? FailPoint::TempWindow : FailPoint::MainWindow;
    if (Fails(point) || !classRegistered) return 0;
    HeadlessWindow window;
    window.handle = kFirstWindow + windows.size();
    window.className = request.className ? request.className : "";
    window.style = request.style;
    window.x = request.x;
    window.y = request.y;
    window.width = request.width;
    window.height = request.height;
    windows.push_back(window);
    return window.handle;
}

const HeadlessWindow* HeadlessPlatform::Find(WindowHandle window) const {
    // The lower bound is tested before subtracting, so handle 0 cannot turn into an index.
    // Destroyed windows are still found; callers that care test the flag.
    if (window < kFirstWindow || window - kFirstWindow >= windows.size()) return nullptr;
    return &windows[window - kFirstWindow];
}

// Prefers the first window that was shown; until one is, the newest stands in for it.
WindowHandle HeadlessPlatform::MainWindow() const {
    for (const HeadlessWindow& window : windows) {
        if (window.shown) return window.handle;
    }
    return windows.empty() ? 0 : windows.back().handle;
}

bool HeadlessPlatform::GetClientSize(WindowHandle handle, int* width, int* height) {
    const HeadlessWindow* window = Find(handle);
    if (!window) return false;
    // A popup window has no frame, so its client area is the whole window. With side edges of 4
    // each, a framed width of 648 leaves 640.
    const bool framed = !(window->style & win::WS_POPUP);
    *width = window->width - (framed ? frameLeft + frameRight : 0);
    *height = window->height - (framed ? frameTop + frameBottom : 0);
    return true;
}

// Adds to the values passed in: they enter as a point in the client area and leave as one on the
// screen.
bool HeadlessPlatform::ClientToScreen(WindowHandle handle, int* x, int* y) {
    const HeadlessWindow* window = Find(handle);
    if (!window) return false;
    const bool framed = !(window->style & win::WS_POPUP);
    *x += window->x + (framed ? frameLeft : 0);
    *y += window->y + (framed ? frameTop : 0);
    return true;
}

void HeadlessPlatform::ShowWindow(WindowHandle handle, int) {
    if (const HeadlessWindow* window = Find(handle)) {
        // Set whatever the show command was; MainWindow depends on it.
        windows[window->handle - kFirstWindow].shown = true;
    }
}

bool HeadlessPlatform::UpdateWindow(WindowHandle handle) {
    // ShowWindow returns nothing, so a failure to show is reported here.
    return Find(handle) != nullptr && !Fails(FailPoint::Show);
}

WindowHandle HeadlessPlatform::ForegroundWindow() { return foreground ? foreground : MainWindow(); }

bool HeadlessPlatform::DestroyWindow(WindowHandle handle) {
    const HeadlessWindow* window = Find(handle);
    if (!window || window->destroyed) return false;
    // Marked before the procedure is told, so a nested call for the same window returns false
    // instead of announcing it twice. The procedure is called directly because DispatchMessage
    // drops messages for destroyed windows.
    windows[handle - kFirstWindow].destroyed = true;
    // Destruction is announced to the window procedure before the call returns.
    if (registered.procedure) registered.procedure(handle, win::WM_DESTROY, 0, 0);
    return true;
}

// --- devices ------------------------------------------------------------------------------

bool HeadlessPlatform::CreateDisplay(Display** out) {
    if (Fails(FailPoint::DisplayObject)) return false;
    // The platform keeps ownership, so the caller's pointer remains valid after Release, for as
    // long as the platform exists.
    displays_.push_back(std::make_unique<HeadlessDisplay>(this));
    *out = displays_.back().get();
    return true;
}

bool HeadlessPlatform::CreateSoundDevice(SoundDevice** out) {
    if (Fails(FailPoint::SoundObject)) return false;
    sounds_.push_back(std::make_unique<HeadlessSound>(this));
    *out = sounds_.back().get();
    return true;
}

}  // namespace platform
