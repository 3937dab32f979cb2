// How long each frame keeps the program busy: from the end of the wait for its frame to the
// start of the next wait, drawing and presentation included. The same measure in a window and
// in a browser page, so the two can be compared on one machine.
#pragma once

#include <string>
#include <vector>

namespace platform {

class FrameWorkMeter {
public:
    // Reports after every `frames` frames; 0 measures nothing.
    explicit FrameWorkMeter(int frames = 0) : frames_(frames) {}
    bool On() const { return frames_ > 0; }
    // Times in milliseconds on one clock. WaitEnds starts a frame's work, WaitBegins ends it.
    void WaitEnds(double nowMs);
    // A report line once `frames` frames are measured (they are then forgotten), else empty:
    // "frame work over N frames: median A ms, mean M ms, 95th percentile B ms, F frames per
    // second".
    std::string WaitBegins(double nowMs);

private:
    int frames_;
    double workStarted_ = -1;
    double firstStart_ = -1;
    double lastStart_ = -1;
    std::vector<double> work_;
};

}  // namespace platform
