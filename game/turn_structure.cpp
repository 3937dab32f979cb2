/*
 * Works out whose player acts next from the state number and compares that owner across one step.
 * Before has to run ahead of the step, because After compares with the state the step has left.
 */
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

Side FrameOwnerNow() {
    return FrameOwner(GameState, ReturnSide);
}

void TurnWatch::Before() {
    owner_ = FrameOwnerNow();
}

TurnChange TurnWatch::After(const StepEvents& events) const {
    TurnChange change;
    change.enteredEndOfTurn = events.Has(StepEventKind::EndTurnChosen);
    change.nextTurnBegan = events.Has(StepEventKind::TurnBegan);
    change.scenarioLoaded = events.Has(StepEventKind::ScenarioLoaded);
    change.ownerChanged = owner_ != FrameOwnerNow();
    // Only the address is kept, so the events must outlive the returned change.
    change.events = &events;
    return change;
}
