#include "frame_input.h"

#include <cstring>

#include "pointer.h"
#include "pointer_control.h"
#include "turn_states.h"

namespace {

// What the capture remembers between frames.
struct Capture {
    int32_t drainedCount = 0;    // key buffer size after the previous frame drained it
    uint32_t pointerEvents = 0;  // pointer messages seen by the previous capture
    FrameHook hook = nullptr;
};
constinit Capture g_capture;

}  // namespace

void CaptureLiveInput(FrameInput* input) {
    std::memcpy(input->keys, Tavrik.keyState, sizeof input->keys);
    const int32_t from = g_capture.drainedCount < Tavrik.keyCount ? g_capture.drainedCount : Tavrik.keyCount;
    input->typedCount = Tavrik.keyCount - from;
    std::memcpy(input->typed, Tavrik.keyBuffer + from, static_cast<size_t>(input->typedCount));
    PointerInput& pointer = input->pointer;
    pointer.moved = Pointer.events != g_capture.pointerEvents;
    g_capture.pointerEvents = Pointer.events;
    pointer.x = static_cast<int16_t>(Pointer.x);
    pointer.y = static_cast<int16_t>(Pointer.y);
    pointer.left = Pointer.left;
    pointer.right = Pointer.right;
}

void StepGame(const FrameInput& input) {
    uint8_t live[sizeof Tavrik.keyState];
    std::memcpy(live, Tavrik.keyState, sizeof live);
    std::memcpy(Tavrik.keyState, input.keys, sizeof live);
    // The pointer moves the cursor or a menu's highlight first; a click joins the keys as the
    // Enter or Escape it stands for.
    ApplyPointer(input.pointer, Tavrik.keyState);
    UpdateTurnState();
    std::memcpy(Tavrik.keyState, live, sizeof live);
}

void FeedTypedCharacters(const FrameInput& input) {
    for (int32_t i = 0; i < input.typedCount; ++i) Tavrik.AddKey(static_cast<char>(input.typed[i]));
}

void NoteKeyBufferDrained() { g_capture.drainedCount = Tavrik.keyCount; }

void SetFrameHook(FrameHook hook) { g_capture.hook = hook; }

FrameHook CurrentFrameHook() { return g_capture.hook; }

void ResetFrameInput() {
    g_capture = Capture{};
    ResetPointerControl();
}
