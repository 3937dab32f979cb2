// How far a match has come, and its summary line: an observer of the frames stepped.
#pragma once

#include <cstdint>
#include <string>

#include "frame_driver.h"
#include "match_record.h"

// Frames stepped and the turn in play (1 is the first Friendly turn; each hand-over starts the
// next, a scenario loaded by Next Map starts over at 1).
class MatchProgress : public FrameObserver {
  public:
    void FrameStepped(const FrameInput& input, const TurnChange& change) override;

    int64_t frames = 0;
    int32_t turn = 1;
};

// "state 21, turn 4, frame 1200 | F0 (4,5) hp 30 mp 5 | ... | E7 (1,2) hp 0 mp 0 |
// winner=none decided=no | hash ...": the winner (Friendly, Enemy, or none while the match is
// open or drawn) and the turn it was decided in.
std::string MatchSummary(const MatchProgress& progress);

// After setup: plays the whole record as fast as it can, without drawing, and returns the
// summary.
std::string ReplayWithoutWindow(const Record& record);
