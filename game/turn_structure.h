// The match's turn structure: whose frame is next, read from the game state, and what a step
// did to the turn, from the step's events. The one place that decodes turns for those who
// watch the match from outside the rules: the recorder, the session's progress and the network.
#pragma once

#include <cstdint>

#include "roster.h"
#include "step_events.h"

// The side whose player owns the next frame, given the state before it: the Friendly turn's
// states, menus, panels and Next Map belong to Friendly, the Enemy turn's to Enemy; the help
// screen belongs to the side it returns to; the turn banner belongs to the side it announces,
// whose player confirms it.
Side FrameOwner(int32_t state, int32_t returnSide);
// The same for the game as it stands.
Side FrameOwnerNow();

// What one step did to the turn, as the step told it (and the owners before and after it).
struct TurnChange {
    bool enteredEndOfTurn = false;       // End Turn was chosen: the banner now shows
    bool nextTurnBegan = false;          // the banner was confirmed: the other side's turn begins
    bool scenarioLoaded = false;         // Next Map loaded a scenario: turns count from 1 again
    bool ownerChanged = false;           // the next frame belongs to the other side's player
    const StepEvents* events = nullptr;  // everything the step did, for observers that want more
};

// The turn's facts of a step: the owner of the next frame taken before it, the rest from what
// the step told.
class TurnWatch {
  public:
    // Before the step.
    void Before();
    // After the step: what it did to the turn.
    TurnChange After(const StepEvents& events) const;

  private:
    Side owner_ = FRIENDLY;
};
