/*
 * Keeps the match's result in globals and lets the rules decide it. Each deciding function takes a
 * fresh BattleNow value, runs a rule on it and stores the match fields only when the result is to
 * be kept; the queries just read the globals.
 */
#include "battle_result.h"

#include <cstdio>

#include "battle_now.h"

bool MatchDecided() {
    return MatchOutcome != MATCH_OPEN;
}

MatchWinner MatchResultWinner() {
    if (MatchOutcome == MATCH_FRIENDLY_WON) return MatchWinner::Friendly;
    if (MatchOutcome == MATCH_ENEMY_WON) return MatchWinner::Enemy;
    return MatchWinner::None;
}

int32_t MatchDecidedTurn() {
    return MatchDecided() ? DecidedTurn : 0;
}

int32_t MatchTurnCount() {
    return TurnCount;
}

Side MatchResultOwner() {
    return MatchOutcome == MATCH_ENEMY_WON ? ENEMY : FRIENDLY;
}

std::string MatchResultText() {
    const char* winner = MatchOutcome == MATCH_FRIENDLY_WON ? "Friendly"
                         : MatchOutcome == MATCH_ENEMY_WON  ? "Enemy"
                                                            : "none";
    char text[64];
    if (MatchDecided()) {
        std::snprintf(text, sizeof text, "winner=%s decided=%d", winner, DecidedTurn);
    } else {
        std::snprintf(text, sizeof text, "winner=none decided=no");
    }
    return text;
}

void ResetMatchResult() {
    TurnCount = 1;
    MatchOutcome = MATCH_OPEN;
    DecidedTurn = 0;
    DamageTaken[FRIENDLY] = 0;
    DamageTaken[ENEMY] = 0;
    LastDamageTurn = 0;
}

bool DecideMatch() {
    rules::Battle b = BattleNow();
    if (!rules::SettleIfWiped(b)) return false;
    StoreMatchFields(b);
    return true;
}

void CountTurn() {
    rules::Battle b = BattleNow();
    rules::EndTurn(b);
    StoreMatchFields(b);
}

bool DrawIfQuiet() {
    rules::Battle b = BattleNow();
    // EndTurn runs on a copy: without a Decided event the copy is dropped, so asking does not
    // advance TurnCount.
    if (!rules::EndTurn(b).Find(rules::EventKind::Decided)) return false;
    StoreMatchFields(b);
    return true;
}

bool DrawnByQuiet() {
    // Both kinds of draw share one outcome, so the rosters are asked again: if no wipe settles
    // them, quiet turns did.
    return MatchOutcome == MATCH_DRAWN && rules::WipeOutcome(BattleNow()) == MATCH_OPEN;
}
