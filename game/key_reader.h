// Edge-triggered key reading shared by every object that takes keys: a key counts once, on
// the first read that finds it down after having found it up.
#pragma once

#include <cstdint>

#include "windx.h"

// Returns true when the key is accepted now; keeps the armed flag as the rule says.
inline bool KeyPressed(int key, int32_t& armed) {
    if (!Tavrik.IsKeyDown(key)) {
        armed = 1;
        return false;
    }
    if (armed == 1) {
        armed = 0;
        return true;
    }
    return false;
}

// Enter, then Escape, after whatever the reader read before (result): the last key accepted is
// the one reported, so Escape wins when both are accepted in one read.
inline int EnterOrEscape(int32_t& enterArmed, int32_t& escapeArmed, int result = 0) {
    if (KeyPressed(win::VK_RETURN, enterArmed)) result = win::VK_RETURN;
    if (KeyPressed(win::VK_ESCAPE, escapeArmed)) result = win::VK_ESCAPE;
    return result;
}
