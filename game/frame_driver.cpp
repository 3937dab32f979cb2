/*
 * Each shown frame's live input goes to the source first, which then hands out inputs one at a
 * time; every input is stepped and reported to the observers, then to the source, before the next
 * is asked for.
 */
#include "frame_driver.h"

#include <algorithm>

TurnChange StepAndObserve(const FrameInput& input, FrameSource* source,
                          const std::vector<FrameObserver*>& observers) {
    TurnWatch watch;
    watch.Before();
    StepFrame(input);
    const TurnChange change = watch.After(CurrentStepEvents());
    for (FrameObserver* observer : observers) observer->FrameStepped(input, change);
    if (source) source->FrameStepped(input, change);
    return change;
}

void FrameDriver::RemoveObserver(FrameObserver* observer) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

void FrameDriver::RunShownFrame(const FrameInput& live) {
    FrameSource* source = Source();
    source->BeginShownFrame(live);
    FrameInput input;
    while (!source->Finished() && source->NextFrame(&input)) {
        StepAndObserve(input, source, observers_);
        ++frames_;
    }
    // This runs even when no frame was due, so a waiting source still gets shown.
    if (after_) after_(*source);
}

void FrameDriver::Reset() { *this = FrameDriver(); }

FrameDriver& TheFrameDriver() {
    static FrameDriver driver;
    return driver;
}
