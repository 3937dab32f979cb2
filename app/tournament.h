// Matches between two computer levels without a window: the measure of how strong each level
// is. The game is stepped frame by frame through its input, as in any match, with both sides'
// keys pressed by computer hands at full speed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "computer_player.h"

// The turn by which a level should have beaten a side that will not come (the tournament counts
// the wins by then).
constexpr int kQuickWinTurn = 40;

struct TournamentSetup {
    ComputerLevel a = ComputerLevel::Normal;  // the level the tallies count for
    ComputerLevel b = ComputerLevel::Normal;
    int matches = 1;
    uint64_t seed = 1;
    int scenario = 1;    // the place in MatchScenarios(), counting from 1
    int turnLimit = 60;  // a draw once this many turns have passed without a result
};

struct SideTally {
    int wins = 0, losses = 0, draws = 0;
    int64_t turns = 0;  // summed over the matches, a draw counting the turn limit
    int Matches() const { return wins + losses + draws; }
};

// What one of the two levels did over the tournament.
struct LevelFigures {
    int won = 0;
    // Its characters that attacked at least once, summed over the matches it won.
    int64_t attackersInWins = 0;
    int slowestWin = 0;                    // the latest turn on which it won a match
    int quickWins = 0;                     // the matches it won by kQuickWinTurn
    std::vector<double> turnMilliseconds;  // the time each of its whole turns took to decide
    // The same in processor time of the deciding thread: what the decisions cost, whatever else
    // the machine runs meanwhile.
    std::vector<double> turnCpuMilliseconds;
};

struct TournamentResult {
    SideTally asFriendly;  // level A's matches as Friendly (the side that moves first)
    SideTally asEnemy;
    int firstMoverWins = 0;  // matches won by the side that moved first
    int decided = 0;
    int quietDraws = 0;  // drawn after 20 turns without damage (the rest of the draws: the limit)
    int64_t frames = 0;
    LevelFigures levels[2];  // A, B
    SideTally Total() const;
};

// Plays the matches on the game as set up (GameSetup on some backend). Each match starts its
// scenario afresh on the Friendly turn; level A plays Friendly in even-numbered matches and
// Enemy in the others, and match m's tie-break seed is derived from seed and m. `after` is
// told of each match as it ends (for progress lines).
TournamentResult PlayTournament(
    const TournamentSetup& setup,
    const std::function<void(int match, const TournamentResult&)>& after = {});

// The report: one line per side, the first mover's share, how the draws came about, how many of
// each level's characters attacked in the matches it won, each level's thinking time per turn
// (median, 99th percentile, worst; in wall time, which varies with the machine's load, and in the
// deciding thread's processor time), and last the line
// scripts read:
// "A vs B: W wins, L losses, D draws, T turns on average".
std::string TournamentReport(const TournamentSetup& setup, const TournamentResult& result);

// Starts the scenario (1, 2, ... by its place in MatchScenarios()) afresh at its first turn, as
// Enter on the result screen does.
void StartScenarioForComputer(int scenario);
