// Whether a frame about to be presented differs from the last one that was: the window shows
// the same picture until something moves, so an unchanged frame need not be presented again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

class FrameChangeDetector {
public:
    // True when the rows (width pixels each, pitchBytes apart) differ from the last frame this
    // answered true for, or when Invalidate was called since; the frame is then kept.
    bool Changed(const uint16_t* pixels, int width, int height, int pitchBytes);
    // The picture on screen is no longer known (an expose, a resize, a restore, a reset).
    void Invalidate() { valid_ = false; }
    // The last frame kept (width x height pixels, rows packed), to show it again; null when
    // none has been.
    const uint16_t* LastFrame(int* width, int* height) const {
        *width = width_;
        *height = height_;
        return last_.empty() ? nullptr : last_.data();
    }

private:
    std::vector<uint16_t> last_;
    int width_ = 0, height_ = 0;
    bool valid_ = false;
};

}  // namespace platform
