/*
 * Compares a frame with a packed copy of the last differing one and replaces the copy when they
 * differ.
 */
#include "platform/frame_change.h"

#include <cstring>

namespace platform {

bool FrameChangeDetector::Changed(const uint16_t* pixels, int width, int height, int pitchBytes) {
    const size_t rowBytes = static_cast<size_t>(width) * 2;
    const auto* bytes = reinterpret_cast<const uint8_t*>(pixels);
    // Size is compared first, because the row offsets into last_ hold only for the same width and
    // height.
    bool same = valid_ && width == width_ && height == height_;
    for (int row = 0; same && row < height; ++row) {
        // Only the pixels of a row are compared; padding up to the pitch is ignored.
        same = std::memcmp(&last_[static_cast<size_t>(row) * width], bytes + row * static_cast<size_t>(pitchBytes),
                           rowBytes) == 0;
    }
    if (same) return false;
    width_ = width;
    height_ = height;
    last_.resize(static_cast<size_t>(width) * height);
    for (int row = 0; row < height; ++row) {
        std::memcpy(&last_[static_cast<size_t>(row) * width], bytes + row * static_cast<size_t>(pitchBytes),
                    rowBytes);
    }
    valid_ = true;
    return true;
}

}  // namespace platform
