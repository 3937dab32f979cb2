// The match's turn structure, read from the game state: whose frame is next, and what a step
// did to the turn. The one place that decodes turns from state numbers for those who watch the
// match from outside the rules: the recorder, the session's progress and the network.
#pragma once

#include <cstdint>

#include "roster.h"

// The side whose player owns the next frame, given the state before it: the Friendly turn's
// states, menus, panels and Next Map belong to Friendly, the Enemy turn's to Enemy; the help
// screen belongs to the side it returns to; the turn banner belongs to the side it announces,
// whose player confirms it.
Side FrameOwner(int32_t state, int32_t returnSide);
// The same for the game as it stands.
Side FrameOwnerNow();

// What one step did to the turn, from the states before and after it.
struct TurnChange {
    bool enteredEndOfTurn = false;  // End Turn was chosen: the banner now shows
    bool nextTurnBegan = false;     // the banner was confirmed: the other side's turn begins
    bool scenarioLoaded = false;    // Next Map loaded a scenario: turns count from 1 again
    bool ownerChanged = false;      // the next frame belongs to the other side's player
};

// The facts of a step's turn, taken before it and compared after it.
class TurnWatch {
  public:
    // Before the step.
    void Before();
    // After the step: what changed.
    TurnChange After() const;

  private:
    int32_t state_ = 0;
    int32_t returnSide_ = 0;
    int32_t scenarioLoads_ = 0;
};
