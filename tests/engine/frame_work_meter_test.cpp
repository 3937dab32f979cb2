// The frame-work figures: the median and 95th percentile of the busy part of each frame, the
// frame rate from the frames' starts, nothing before a whole batch, and nothing when off.
#include "platform/frame_work_meter.h"

#include <gtest/gtest.h>

namespace {

using platform::FrameWorkMeter;

TEST(FrameWorkMeterTest, ReportsEachBatchOfFrames) {
    FrameWorkMeter meter(20);
    // Frames start 20 ms apart (50 per second) and work 1, 2, ..., 20 ms.
    std::string report;
    for (int i = 0; i < 20; ++i) {
        EXPECT_TRUE(report.empty()) << "reported after " << i << " frames";
        meter.WaitEnds(1000.0 + 20 * i);
        report = meter.WaitBegins(1000.0 + 20 * i + (i + 1));
    }
    EXPECT_EQ(report, "frame work over 20 frames: median 10.50 ms, mean 10.50 ms, 95th percentile 19.00 ms, "
                      "50.0 frames per second");
    // The next batch starts afresh: one slow frame among quick ones.
    for (int i = 0; i < 20; ++i) {
        meter.WaitEnds(5000.0 + 10 * i);
        report = meter.WaitBegins(5000.0 + 10 * i + (i == 7 ? 9.5 : 0.5));
    }
    EXPECT_EQ(report, "frame work over 20 frames: median 0.50 ms, mean 0.95 ms, 95th percentile 0.50 ms, "
                      "100.0 frames per second");
}

TEST(FrameWorkMeterTest, AWaitWithoutAFrameIsNotCounted) {
    FrameWorkMeter meter(2);
    EXPECT_EQ(meter.WaitBegins(5), "");  // the first wait comes before any frame
    meter.WaitEnds(10);
    EXPECT_EQ(meter.WaitBegins(13), "");
    EXPECT_EQ(meter.WaitBegins(14), "");  // two waits in a row: the second adds nothing
    meter.WaitEnds(30);
    EXPECT_EQ(meter.WaitBegins(31), "frame work over 2 frames: median 2.00 ms, mean 2.00 ms, "
                                     "95th percentile 3.00 ms, 50.0 frames per second");
}

TEST(FrameWorkMeterTest, OffMeasuresNothing) {
    FrameWorkMeter meter;
    EXPECT_FALSE(meter.On());
    for (int i = 0; i < 100; ++i) {
        meter.WaitEnds(i);
        EXPECT_EQ(meter.WaitBegins(i + 0.5), "");
    }
}

}  // namespace
