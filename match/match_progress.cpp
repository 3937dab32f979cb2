/*
 * Counts frames and turns as steps are reported and prints the match as one line. The counts come
 * from the MatchProgress, but the rest is read from the live game globals, so MatchSummary must
 * run before the game moves on.
 */
#include "match_progress.h"

#include <cstdio>

#include "game_state.h"
#include "game_state_hash.h"
#include "battle_result.h"
#include "roster.h"

void MatchProgress::FrameStepped(const FrameInput&, const TurnChange& change) {
    ++frames;
    // A load wins over a new turn: a step reporting both leaves the turn at 1, not 2.
    if (change.scenarioLoaded) {
        turn = 1;
    } else if (change.nextTurnBegan) {
        ++turn;
    }
}

std::string MatchSummary(const MatchProgress& progress) {
    char text[128];
    std::snprintf(text, sizeof text, "state %d, turn %d, frame %lld", GameState, progress.turn,
                  static_cast<long long>(progress.frames));
    // Copied out here because the buffer is reused for each character and for the hash.
    std::string summary = text;
    for (int side = 0; side < 2; ++side) {
        const Roster& roster = side == 0 ? FriendlyRoster : EnemyRoster;
        for (int i = 0; i < ROSTER_SIZE; ++i) {
            const Character& c = roster[i];
            std::snprintf(text, sizeof text, " | %c%d (%d,%d) hp %d mp %d", side ? 'E' : 'F', i,
                          c.x, c.y, c.hp, c.mp);
            summary += text;
        }
    }
    summary += " | " + MatchResultText();
    std::snprintf(text, sizeof text, " | hash %016llx",
                  static_cast<unsigned long long>(GameStateHash()));
    return summary + text;
}

std::string ReplayWithoutWindow(const Record& record) {
    MatchProgress progress;
    const std::vector<FrameObserver*> observers{&progress};
    RecordPlayer player(record);
    while (!player.AtEnd()) StepAndObserve(player.Next(), nullptr, observers);
    return MatchSummary(progress);
}
