#include "frame_input.h"

#include <cstring>

#include "aids.h"
#include "pointer.h"
#include "pointer_control.h"
#include "step_events.h"
#include "turn_states.h"

namespace {

// Pointer messages seen by the previous capture: motion is news only once.
constinit uint32_t g_pointerEvents = 0;

}  // namespace

void CaptureLiveInput(FrameInput* input) {
    for (int k = 0; k < 256; ++k) input->keys[k] = Tavrik.keyState[k] ? 1 : 0;
    PointerInput& pointer = input->pointer;
    pointer.moved = Pointer.events != g_pointerEvents;
    g_pointerEvents = Pointer.events;
    pointer.x = static_cast<int16_t>(Pointer.x);
    pointer.y = static_cast<int16_t>(Pointer.y);
    // Over a menu the aids drew aside, the input holds where the game has it, so the match
    // reads the same click with the aids shown or hidden, live, replayed or on the network.
    MapPointerThroughAids(&pointer.x, &pointer.y);
    pointer.left = Pointer.left ? 1 : 0;
    pointer.right = Pointer.right ? 1 : 0;
}

void StepFrame(const FrameInput& input) {
    uint8_t live[sizeof Tavrik.keyState];
    std::memcpy(live, Tavrik.keyState, sizeof live);
    std::memcpy(Tavrik.keyState, input.keys, sizeof live);
    // The pointer moves the cursor or a menu's highlight first; a click joins the keys as the
    // Enter or Escape it stands for.
    CurrentStepEvents().Clear();
    ApplyPointer(input.pointer, Tavrik.keyState);
    UpdateTurnState();
    std::memcpy(Tavrik.keyState, live, sizeof live);
}

void ResetFrameInput() {
    g_pointerEvents = 0;
    ResetPointerControl();
    ResetNextCharacterKey();
}
