#include "platform/frame_work_meter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace platform {

void FrameWorkMeter::WaitEnds(double nowMs) {
    if (!On()) return;
    workStarted_ = nowMs;
    lastStart_ = nowMs;
    if (firstStart_ < 0) firstStart_ = nowMs;
}

std::string FrameWorkMeter::WaitBegins(double nowMs) {
    if (!On() || workStarted_ < 0) return {};
    work_.push_back(nowMs - workStarted_);
    workStarted_ = -1;
    if (static_cast<int>(work_.size()) < frames_) return {};
    std::vector<double> sorted = work_;
    std::sort(sorted.begin(), sorted.end());
    const size_t n = sorted.size();
    const double median = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    double sum = 0;
    for (double w : sorted) sum += w;
    // Nearest rank: the smallest value with at least 95 % of the frames at or below it.
    const double p95 = sorted[static_cast<size_t>(std::ceil(0.95 * n)) - 1];
    // Starts of frames 1 to n are n - 1 frame periods apart.
    const double elapsed = lastStart_ - firstStart_;
    const double rate = elapsed > 0 ? 1000.0 * static_cast<double>(n - 1) / elapsed : 0.0;
    char line[160];
    std::snprintf(line, sizeof line,
                  "frame work over %zu frames: median %.2f ms, mean %.2f ms, "
                  "95th percentile %.2f ms, %.1f frames per second",
                  n, median, sum / static_cast<double>(n), p95, rate);
    work_.clear();
    firstStart_ = -1;
    return line;
}

}  // namespace platform
