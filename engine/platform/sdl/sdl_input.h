// The mouse and gamepads on SDL. Pointer events become the pointer's window messages, with
// positions in picture pixels (through the letterbox placement; (-1, -1) over a bar or outside
// the window). Game controllers, opened and closed as they are plugged in and out, become key
// messages through the shared pad seat, so the game sees a pad as it sees the keyboard. The
// pointer is never hidden, captured or confined.
#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "platform/letterbox.h"
#include "platform/pad_mapping.h"
#include "platform/platform.h"

union SDL_Event;
struct SDL_Window;
struct _SDL_GameController;

namespace platform {

class SdlInput {
public:
    using Post = std::function<void(WindowHandle window, unsigned message, uintptr_t param1,
                                    intptr_t param2)>;
    using MainWindow = std::function<WindowHandle()>;

    SdlInput(Post post, MainWindow mainWindow);
    ~SdlInput();

    // Starts SDL's game controllers, with SDL's mapping database (and any mappings given in
    // SDL_GAMECONTROLLERCONFIG or SDL_GAMECONTROLLERCONFIG_FILE). Pads already plugged in
    // arrive as device-added events. False when the subsystem is missing: the game runs on.
    bool StartPads();
    void StopPads();

    // The picture's size and how it is scaled into the window, for windows whose renderer does
    // not scale the events itself. 0 x 0 (the default) means the picture is the window's size.
    void SetPicture(int width, int height, ScaleMode mode);

    // The pointer's place, in screen pixels, when the window opened: motion reported while it
    // is still there is not motion the player made, and is dropped.
    void NoteWindowOpened();
    void NoteRestingPointer(int screenX, int screenY);

    // Handles a pointer or controller event; true when the event was one of those. A window
    // event the pointer cares about (leaving the window) is handled and false is returned, so
    // that the backend's own handling goes on.
    bool Translate(const SDL_Event& event);

    int OpenPads() const { return static_cast<int>(pads_.size()); }

private:
    struct Pad {
        _SDL_GameController* controller = nullptr;
        PadState state;
    };

    void PostPointer(uint32_t windowId, unsigned message, int x, int y);
    void PostButton(uint32_t windowId, bool down, bool* held, unsigned downMessage,
                    unsigned upMessage, int x, int y);
    bool PicturePixel(uint32_t windowId, int x, int y, int* pictureX, int* pictureY) const;
    bool StillResting(uint32_t windowId, int x, int y);
    void SyncButtons(uint32_t windowId, uint32_t held, int x, int y);
    void PostKeys(const KeyChanges& changes);
    void AddPad(int deviceIndex);
    void RemovePad(int32_t instance);
    void PadChanged(int32_t instance, const PadState& state);

    Post post_;
    MainWindow mainWindow_;
    bool padsStarted_ = false;
    std::map<int32_t, Pad> pads_;  // by SDL's joystick instance id
    PadSeat seat_;
    int pictureWidth_ = 0, pictureHeight_ = 0;
    ScaleMode mode_ = ScaleMode::Fit;
    bool leftHeld_ = false, rightHeld_ = false;
    bool resting_ = false;
    int restX_ = 0, restY_ = 0;
};

}  // namespace platform
