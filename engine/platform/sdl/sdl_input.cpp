/*
 * Turns SDL pointer and gamepad events into the engine's window messages. Translate is the way in:
 * pointer events pass the resting check and the button bookkeeping, then are mapped to picture
 * pixels and posted. Pad events update that pad's stored state, from which seat_ works out key
 * changes for the main window. Button and motion events share leftHeld_ and rightHeld_, so either
 * can make up for a release that was never reported. Pads need a successful StartPads first, and
 * until SetPicture is called the window's own size stands in for the picture's.
 */
#include "platform/sdl/sdl_input.h"

#include <SDL.h>

#include <cstdio>

#include "pointer.h"

namespace platform {

namespace {

using namespace win;

// SDL's controller buttons by position, in the order of SDL_GameControllerButton.
PadButton ButtonFor(uint8_t button, bool* known) {
    *known = true;
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A: return PadButton::South;
        case SDL_CONTROLLER_BUTTON_B: return PadButton::East;
        case SDL_CONTROLLER_BUTTON_X: return PadButton::West;
        case SDL_CONTROLLER_BUTTON_Y: return PadButton::North;
        case SDL_CONTROLLER_BUTTON_BACK: return PadButton::Back;
        case SDL_CONTROLLER_BUTTON_GUIDE: return PadButton::Guide;
        case SDL_CONTROLLER_BUTTON_START: return PadButton::Start;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: return PadButton::LeftStick;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return PadButton::RightStick;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return PadButton::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return PadButton::RightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadButton::DpadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadButton::DpadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadButton::DpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadButton::DpadRight;
        // Extra controls such as paddles end up here. Count is only a filler, so callers must test
        // known before using the result.
        default: *known = false; return PadButton::Count;
    }
}

PadAxis AxisFor(uint8_t axis, bool* known) {
    *known = true;
    switch (axis) {
        case SDL_CONTROLLER_AXIS_LEFTX: return PadAxis::LeftX;
        case SDL_CONTROLLER_AXIS_LEFTY: return PadAxis::LeftY;
        case SDL_CONTROLLER_AXIS_RIGHTX: return PadAxis::RightX;
        case SDL_CONTROLLER_AXIS_RIGHTY: return PadAxis::RightY;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT: return PadAxis::LeftTrigger;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: return PadAxis::RightTrigger;
        default: *known = false; return PadAxis::Count;
    }
}

}  // namespace

SdlInput::SdlInput(Post post, MainWindow mainWindow)
    : post_(std::move(post)), mainWindow_(std::move(mainWindow)) {
    // SDL would capture the pointer while a button is held; the pointer stays the desktop's.
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
}

SdlInput::~SdlInput() { StopPads(); }

// Can be called again at no cost, and after a failure a later call tries afresh. No scan for pads
// is needed, because SDL announces those already connected with device-added events.
bool SdlInput::StartPads() {
    if (padsStarted_) return true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        std::fprintf(stderr, "valdren: no gamepads: %s\n", SDL_GetError());
        return false;
    }
    padsStarted_ = true;
    return true;
}

void SdlInput::StopPads() {
    if (!padsStarted_) return;
    // Controllers are closed while the subsystem still runs, since quitting it would leave their
    // handles invalid.
    for (auto& entry : pads_) SDL_GameControllerClose(entry.second.controller);
    pads_.clear();
    seat_ = PadSeat{};
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    padsStarted_ = false;
}

void SdlInput::SetPicture(int width, int height, ScaleMode mode) {
    pictureWidth_ = width;
    pictureHeight_ = height;
    mode_ = mode;
}

// Reads the pointer in desktop coordinates, since no event has yet given its place within the
// window.
void SdlInput::NoteWindowOpened() {
    int x = 0, y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    NoteRestingPointer(x, y);
}

void SdlInput::NoteRestingPointer(int screenX, int screenY) {
    resting_ = true;
    restX_ = screenX;
    restY_ = screenY;
}

// --- pointer --------------------------------------------------------------------------------

// A renderer given a logical size has already scaled the event into picture pixels (SDL does
// that for the window it draws in); otherwise the event is in window pixels and the letterbox
// placement finds the picture pixel.
bool SdlInput::PicturePixel(uint32_t windowId, int x, int y, int* pictureX, int* pictureY) const {
    SDL_Window* window = SDL_GetWindowFromID(windowId);
    if (!window) return false;
    int logicalWidth = 0, logicalHeight = 0;
    if (SDL_Renderer* renderer = SDL_GetRenderer(window)) {
        SDL_RenderGetLogicalSize(renderer, &logicalWidth, &logicalHeight);
    }
    if (logicalWidth > 0 && logicalHeight > 0) {
        // Valid positions run from 0 to size - 1: with a logical width of 640, x = 639 is inside
        // and 640 is not.
        if (x < 0 || y < 0 || x >= logicalWidth || y >= logicalHeight) return false;
        *pictureX = x;
        *pictureY = y;
        return true;
    }
    int width = 0, height = 0;
    // SDL reports mouse positions in window units, so the placement is computed in them too; on a
    // high-DPI window the output size in pixels would differ.
    SDL_GetWindowSize(window, &width, &height);
    // Before the first SetPicture the picture is taken to be as large as the window.
    const int pw = pictureWidth_ > 0 ? pictureWidth_ : width;
    const int ph = pictureHeight_ > 0 ? pictureHeight_ : height;
    const Placement placed = PlacePicture(width, height, pw, ph, mode_);
    return WindowToPicture(placed, pw, ph, x, y, pictureX, pictureY);
}

// True while the pointer is still where it was when the window opened. Once it has been
// anywhere else it is the player's.
bool SdlInput::StillResting(uint32_t windowId, int x, int y) {
    // A window that opens under the pointer can bring a motion event although nobody moved the
    // mouse. Window position plus event position gives the desktop position: a window at (300,
    // 200) and an event at (20, 30) make (320, 230), which is compared with the noted spot. Once
    // they differ, resting_ stays false until a position is noted again.
    if (!resting_) return false;
    SDL_Window* window = SDL_GetWindowFromID(windowId);
    int wx = 0, wy = 0;
    if (window) SDL_GetWindowPosition(window, &wx, &wy);
    if (wx + x == restX_ && wy + y == restY_) return true;
    resting_ = false;
    return false;
}

void SdlInput::PostPointer(uint32_t windowId, unsigned message, int x, int y) {
    int px = -1, py = -1;
    // A position outside the picture is still posted, as (-1, -1), so that a release there is not
    // lost. Both values are set again, whatever the failed mapping left in them.
    if (!PicturePixel(windowId, x, y, &px, &py)) px = py = -1;
    post_(windowId, message, 0, PointerPosition(px, py));
}

// A press while held means its release was missed: that is reported first. A release of a
// button never seen pressed (pressed outside the window) is dropped.
void SdlInput::PostButton(uint32_t windowId, bool down, bool* held, unsigned downMessage,
                          unsigned upMessage, int x, int y) {
    if (down && *held) PostPointer(windowId, upMessage, x, y);
    if (down || *held) PostPointer(windowId, down ? downMessage : upMessage, x, y);
    *held = down;
}

// Without capture a button released outside the window may never be reported; motion carries
// the buttons' state, so a missed release (or press) is made up before the motion.
void SdlInput::SyncButtons(uint32_t windowId, uint32_t held, int x, int y) {
    const bool left = held & SDL_BUTTON_LMASK;
    const bool right = held & SDL_BUTTON_RMASK;
    // After an ordinary click the flags already agree with the motion's state and nothing is
    // posted. If the left button was let go unseen, leftHeld_ is still true while the state has no
    // left bit, so WM_LBUTTONUP goes out at the motion's position.
    if (left != leftHeld_) PostPointer(windowId, left ? WM_LBUTTONDOWN : WM_LBUTTONUP, x, y);
    if (right != rightHeld_) PostPointer(windowId, right ? WM_RBUTTONDOWN : WM_RBUTTONUP, x, y);
    leftHeld_ = left;
    rightHeld_ = right;
}

// --- pads -----------------------------------------------------------------------------------

void SdlInput::PostKeys(const KeyChanges& changes) {
    // Pad events belong to no window, so their keys go to the main one; while there is none, the
    // changes are dropped.
    const WindowHandle window = mainWindow_();
    if (!window) return;
    for (int i = 0; i < changes.count; ++i) {
        const KeyChange& change = changes.changes[i];
        post_(window, change.down ? WM_KEYDOWN : WM_KEYUP, static_cast<uintptr_t>(change.key), 0);
    }
}

void SdlInput::AddPad(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    // A device index shifts as devices come and go, while the instance id stays the same as long
    // as the pad is connected. Later events carry the id, so pads_ is keyed by it.
    const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    if (pads_.count(instance)) return;  // announced twice: at start-up and by the hotplug scan
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller) {
        std::fprintf(stderr, "valdren: gamepad %d not opened: %s\n", deviceIndex, SDL_GetError());
        return;
    }
    // The entry is made only after the open succeeded, so every entry in pads_ has a controller to
    // close.
    pads_[instance].controller = controller;
}

void SdlInput::RemovePad(int32_t instance) {
    auto it = pads_.find(instance);
    if (it == pads_.end()) return;
    SDL_GameControllerClose(it->second.controller);
    pads_.erase(it);
    // Once the pad is gone, no further event of its own could release a key it held down, so the
    // changes that seat_ reports for its departure are posted now.
    PostKeys(seat_.Remove(instance));
}

void SdlInput::PadChanged(int32_t instance, const PadState& state) {
    // The seat is given the pad's complete state, not just the control that changed, and returns
    // the resulting key changes.
    PostKeys(seat_.Update(instance, state));
}

// True means the event was dealt with here, even if nothing was posted; false hands it back to the
// caller.
bool SdlInput::Translate(const SDL_Event& event) {
    switch (event.type) {
        case SDL_MOUSEMOTION: {
            const SDL_MouseMotionEvent& m = event.motion;
            // Swallowed before SyncButtons, so a motion without movement posts neither a button
            // message nor a position.
            if (StillResting(m.windowID, m.x, m.y)) return true;
            SyncButtons(m.windowID, m.state, m.x, m.y);
            PostPointer(m.windowID, WM_MOUSEMOVE, m.x, m.y);
            return true;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const SDL_MouseButtonEvent& b = event.button;
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            // A click is the player's own act even if the pointer has not moved, so from here on
            // motion counts.
            resting_ = false;
            if (b.button == SDL_BUTTON_LEFT) {
                PostButton(b.windowID, down, &leftHeld_, WM_LBUTTONDOWN, WM_LBUTTONUP, b.x, b.y);
            } else if (b.button == SDL_BUTTON_RIGHT) {
                PostButton(b.windowID, down, &rightHeld_, WM_RBUTTONDOWN, WM_RBUTTONUP, b.x, b.y);
            }
            // Other buttons, such as the middle one, are consumed without a message.
            return true;
        }
        case SDL_WINDOWEVENT:
            // Gone from the window: whatever tile the pointer rested on, it rests there no more.
            if (event.window.event == SDL_WINDOWEVENT_LEAVE) {
                post_(event.window.windowID, WM_MOUSEMOVE, 0, PointerPosition(-1, -1));
            }
            // Window events, the leave included, are handed back so that the caller can act on
            // them too.
            return false;
        // The field means two things: a device index when a pad is added, an instance id when it
        // is removed.
        case SDL_CONTROLLERDEVICEADDED: AddPad(event.cdevice.which); return true;
        case SDL_CONTROLLERDEVICEREMOVED: RemovePad(event.cdevice.which); return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            auto it = pads_.find(event.cbutton.which);
            bool known = false;
            const PadButton button = ButtonFor(event.cbutton.button, &known);
            // A pad that was not opened or is already removed can still have events queued. Those,
            // and controls without a counterpart, are consumed without touching any state.
            if (it == pads_.end() || !known) return true;
            it->second.state.Set(button, event.type == SDL_CONTROLLERBUTTONDOWN);
            PadChanged(it->first, it->second.state);
            return true;
        }
        case SDL_CONTROLLERAXISMOTION: {
            auto it = pads_.find(event.caxis.which);
            bool known = false;
            const PadAxis axis = AxisFor(event.caxis.axis, &known);
            if (it == pads_.end() || !known) return true;
            // The raw SDL value is stored, -32768 to 32767 for sticks and 0 to 32767 for triggers;
            // deciding when it counts as a key is left to seat_.
            it->second.state.SetAxis(axis, event.caxis.value);
            PadChanged(it->first, it->second.state);
            return true;
        }
        default: return false;
    }
}

}  // namespace platform
