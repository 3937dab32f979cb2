// The character messages that a key press produces besides its key-down, for the keys the
// window system translates itself (letters and other printable keys arrive as text input).
#pragma once

namespace platform {

// The character for a key-down of this virtual key, or 0 when it produces none here.
inline char ControlCharacterForKey(int vk) {
    switch (vk) {
        case win::VK_RETURN: return 13;
        case win::VK_ESCAPE: return 27;
        case win::VK_BACK: return 8;
        case win::VK_TAB: return 9;
        default: return 0;
    }
}

}  // namespace platform
