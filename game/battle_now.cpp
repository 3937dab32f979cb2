/*
 * Copies the match out of the globals into a value the rules can work on, and writes back only
 * turn, outcome and tallies. Changes to units, terrain or toMove in that value are not stored
 * here.
 */
#include "battle_now.h"

#include <cstring>

#include "battle_map.h"
#include "game_state.h"
#include "battle_result.h"
#include "roster.h"
#include "turn_states.h"

Side TurnSideOf(int32_t state, int32_t returnSide) {
    // Help is tested first because its number lies outside the enemy range, so the range test
    // below would call it FRIENDLY.
    if (state == STATE_HELP) return returnSide == 1 ? ENEMY : FRIENDLY;
    return state >= ENEMY_STATES && state < STATE_HELP ? ENEMY : FRIENDLY;
}

rules::Battle BattleNow() {
    rules::Battle b;
    // The memcpy below takes its length from b.terrain, so both grids must have the same size.
    static_assert(sizeof b.terrain == sizeof TerrainGrid);
    std::memcpy(b.terrain, TerrainGrid, sizeof b.terrain);
    for (Side side : {FRIENDLY, ENEMY}) {
        for (int i = 0; i < ROSTER_SIZE; ++i) b.units[side][i] = RosterOf(side)[i];
    }
    b.toMove = TurnSideOf(GameState, ReturnSide);
    b.turn = TurnCount;
    b.outcome = MatchOutcome;
    b.decidedTurn = DecidedTurn;
    b.damageTaken[FRIENDLY] = DamageTaken[FRIENDLY];
    b.damageTaken[ENEMY] = DamageTaken[ENEMY];
    b.lastDamageTurn = LastDamageTurn;
    return b;
}

void StoreTallies(const rules::Battle& b) {
    DamageTaken[FRIENDLY] = b.damageTaken[FRIENDLY];
    DamageTaken[ENEMY] = b.damageTaken[ENEMY];
    LastDamageTurn = b.lastDamageTurn;
}

void StoreMatchFields(const rules::Battle& b) {
    TurnCount = b.turn;
    MatchOutcome = b.outcome;
    DecidedTurn = b.decidedTurn;
    DamageTaken[FRIENDLY] = b.damageTaken[FRIENDLY];
    DamageTaken[ENEMY] = b.damageTaken[ENEMY];
    LastDamageTurn = b.lastDamageTurn;
}
