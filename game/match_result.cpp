/*
 * Keeps the score of a match in shared globals: the turn counter, the damage tallies, the outcome
 * and the turn it was decided. ResetMatchResult must run before a new match; TallyExchange then
 * dates the latest damage, and DecideMatch or DrawIfQuiet closes the match by setting the outcome
 * and DecidedTurn together. The query functions derive their answers from those globals.
 */
#include "match_result.h"

#include <algorithm>
#include <cstdio>

namespace {

bool Wiped(const Roster& roster) {
    return std::all_of(std::begin(roster), std::end(roster),
                       [](const Character& c) { return c.removed; });
}

// Hit points lost, held within 0..INT32_MAX: a roster file may hold any values, and a tally
// that has reached the largest int stays there.
// Returns whether any hit point was lost.
bool AddLoss(int32_t& tally, int32_t before, int32_t after) {
    // From 10 to 4 adds 6; from 4 to 10 gives -6, held at 0, so healing never lowers a tally. The
    // 64-bit sums cannot overflow.
    const int64_t lost = std::max<int64_t>(int64_t{before} - after, 0);
    tally = static_cast<int32_t>(std::min<int64_t>(int64_t{tally} + lost, INT32_MAX));
    return lost > 0;
}

}  // namespace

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

// A drawn or open match also yields FRIENDLY, so this alone does not prove a win.
Side MatchResultOwner() {
    return MatchOutcome == MATCH_ENEMY_WON ? ENEMY : FRIENDLY;
}

std::string MatchResultText() {
    const char* winner = MatchOutcome == MATCH_FRIENDLY_WON ? "Friendly"
                         : MatchOutcome == MATCH_ENEMY_WON  ? "Enemy"
                                                            : "none";
    char text[64];
    // A draw on turn 12 reads "winner=none decided=12"; only an open match reads "decided=no".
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

void TallyExchange(Side side, int32_t actorHp, int32_t actorHpAfter, int32_t targetHp,
                   int32_t targetHpAfter) {
    const bool actorHurt = AddLoss(DamageTaken[side], actorHp, actorHpAfter);
    const bool targetHurt = AddLoss(DamageTaken[Opposite(side)], targetHp, targetHpAfter);
    if (actorHurt || targetHurt) LastDamageTurn = TurnCount;
}

bool DecideMatch() {
    const bool friendlyGone = Wiped(FriendlyRoster);
    const bool enemyGone = Wiped(EnemyRoster);
    if (!friendlyGone && !enemyGone) return false;
    MatchOutcome = friendlyGone && enemyGone ? MATCH_DRAWN
                   : friendlyGone            ? MATCH_ENEMY_WON
                                             : MATCH_FRIENDLY_WON;
    DecidedTurn = TurnCount;
    return true;
}

void CountTurn() {
    if (TurnCount < INT32_MAX) ++TurnCount;
}

bool DrawIfQuiet() {
    // Widened so that the subtraction cannot overflow, whatever the two counters hold.
    if (int64_t{TurnCount} - LastDamageTurn < QUIET_TURNS_TO_DRAW) return false;
    MatchOutcome = MATCH_DRAWN;
    DecidedTurn = TurnCount;
    return true;
}

// DecideMatch draws only when both rosters are wiped, so a draw with both sides still standing
// came from DrawIfQuiet.
bool DrawnByQuiet() {
    return MatchOutcome == MATCH_DRAWN && !Wiped(FriendlyRoster) && !Wiped(EnemyRoster);
}
