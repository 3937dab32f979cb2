#include "turn_structure.h"

#include "game_state.h"
#include "turn_states.h"

Side FrameOwner(int32_t state, int32_t returnSide) {
    if (state == STATE_HELP) return returnSide == 1 ? ENEMY : FRIENDLY;
    // The banner shows the side the turn is handed to.
    if (state == STATE_END_OF_TURN) return ENEMY;
    if (state == ENEMY_STATES + STATE_END_OF_TURN) return FRIENDLY;
    return state >= ENEMY_STATES && state < STATE_HELP ? ENEMY : FRIENDLY;
}

Side FrameOwnerNow() { return FrameOwner(GameState, ReturnSide); }

void TurnWatch::Before() {
    state_ = GameState;
    returnSide_ = ReturnSide;
    scenarioLoads_ = ScenarioLoads;
}

TurnChange TurnWatch::After() const {
    TurnChange change;
    change.scenarioLoaded = ScenarioLoads != scenarioLoads_;
    change.enteredEndOfTurn =
        GameState != state_ && GameState % ENEMY_STATES == STATE_END_OF_TURN && GameState < STATE_HELP;
    change.nextTurnBegan = (state_ == STATE_END_OF_TURN && GameState == ENEMY_STATES) ||
                           (state_ == ENEMY_STATES + STATE_END_OF_TURN && GameState == STATE_IDLE);
    change.ownerChanged = FrameOwner(state_, returnSide_) != FrameOwnerNow();
    return change;
}
