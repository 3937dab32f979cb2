/*
 * Plays matches between two computer levels on the game's global state and turns the figures into
 * a text report. For each match PlayTournament loads the scenario through
 * StartScenarioForComputer, then loops over frames: the hand of the side that owns the frame
 * produces the input, StepAndObserve feeds it to the game, and the events and turn change that
 * come back update the match's own counters. These flow into the TournamentResult, which
 * TournamentReport only reads. As the game state is shared, the matches run one after another.
 */
#include "tournament.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

#include "battle_now.h"
#include "battle_result.h"
#include "computer_source.h"
#include "frame_driver.h"
#include "game_state.h"
#include "map_cursor.h"
#include "scenario_play.h"
#include "turn_states.h"

namespace {

// No match of the game lasts this long: a hand that stopped pressing would otherwise hold the
// tournament up for ever. Counted as a draw.
constexpr int64_t kFrameLimit = 3'000'000;

// The calling thread's processor time (the hands decide on it: no worker in the tournament).
double ThreadCpuMilliseconds() {
    // Zeroed first, so that a failed call reads as 0. Seconds and nanoseconds become milliseconds:
    // 2 s and 500,000,000 ns give 2500. Only the difference of two readings on the same thread
    // means anything.
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Only the sign of outcome counts. The turns of draws are added too, as the report divides the sum
// by all matches.
void Count(SideTally* tally, int outcome, int turns) {
    if (outcome > 0)
        ++tally->wins;
    else if (outcome < 0)
        ++tally->losses;
    else
        ++tally->draws;
    tally->turns += turns;
}

}  // namespace

void StartScenarioForComputer(int scenario) {
    // scenario counts from 1 and LoadScenarioAt from 0, so 3 loads place 2. GameSetup serves only
    // the way back to the first scenario from another; when the first is already current, it is
    // loaded again as place 0.
    if (scenario == 1 && CurrentScenario != 0)
        GameSetup();  // back to the first map as a fresh start
    else
        LoadScenarioAt(scenario - 1);
    // Set after the load, so that these values hold whatever state the last match ended in.
    MapCursor.enterArmed = 0;
    ReturnSide = 0;
    GameState = STATE_IDLE;
}

SideTally TournamentResult::Total() const {
    SideTally t;
    t.wins = asFriendly.wins + asEnemy.wins;
    t.losses = asFriendly.losses + asEnemy.losses;
    t.draws = asFriendly.draws + asEnemy.draws;
    t.turns = asFriendly.turns + asEnemy.turns;
    return t;
}

TournamentResult PlayTournament(const TournamentSetup& setup,
                                const std::function<void(int, const TournamentResult&)>& after) {
    TournamentResult result;
    const std::vector<FrameObserver*> observers;
    for (int m = 0; m < setup.matches; ++m) {
        // The levels swap sides every match, so that moving first favours neither; an odd number
        // of matches gives A one more as Friendly.
        const Side sideA = m % 2 == 0 ? FRIENDLY : ENEMY;
        ComputerSettings settings;
        settings.plays[FRIENDLY] = settings.plays[ENEMY] = true;
        settings.level[sideA] = setup.a;
        settings.level[Opposite(sideA)] = setup.b;
        settings.seed = computer::DecisionSeed(setup.seed, m, FRIENDLY, 0x7a11);
        settings.instant = true;
        // With a worker the decisions would run on another thread, and the processor time read
        // around Produce would miss them.
        settings.worker = false;
        ComputerHand hands[2] = {ComputerHand(&settings), ComputerHand(&settings)};
        StartScenarioForComputer(setup.scenario);
        int outcome = 0;  // for level A: 1 won, -1 lost, 0 drawn
        // Stands when the loop ends without a decision: with outcome still 0, the match counts as
        // a draw of turnLimit turns.
        int turns = setup.turnLimit;
        uint8_t attacked[2] = {0, 0};  // by side: the characters that struck or cast
        double thinking[2] = {0, 0};   // by side: the time its hand took in the turn so far
        double cpu[2] = {0, 0};        // the same in processor time
        // Files the side's summed times under the level playing it (0 for A, 1 for B) and clears
        // them for its next turn.
        auto turnDone = [&](Side side) {
            LevelFigures& level = result.levels[side == sideA ? 0 : 1];
            level.turnMilliseconds.push_back(thinking[side]);
            level.turnCpuMilliseconds.push_back(cpu[side]);
            thinking[side] = cpu[side] = 0;
        };
        for (int64_t frame = 0; frame < kFrameLimit; ++frame) {
            FrameInput input;
            const Side owner = FrameOwnerNow();
            // Read before the step, which may pass the turn on: afterwards the state would name
            // the side whose turn begins, not the one whose turn ended.
            const Side turnSide = TurnSideOf(GameState, ReturnSide);
            const auto began = std::chrono::steady_clock::now();
            const double cpuBegan = ThreadCpuMilliseconds();
            hands[owner].Produce(&input);
            thinking[owner] +=
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began)
                    .count();
            cpu[owner] += ThreadCpuMilliseconds() - cpuBegan;
            const TurnChange change = StepAndObserve(input, nullptr, observers);
            ++result.frames;
            // Gathered before the check for a decided match, so that the blow that ends it counts.
            // One bit per character: 0 and 2 attacking give 1 | 4 = 5, a second attack by 2 leaves
            // 5, and popcount makes it 2 characters.
            for (const StepEvent& e : *change.events) {
                if (e.kind == StepEventKind::Rules && (e.rule.kind == rules::EventKind::Struck ||
                                                       e.rule.kind == rules::EventKind::Cast)) {
                    attacked[e.rule.side] |= static_cast<uint8_t>(1u << e.rule.index);
                }
            }
            if (change.nextTurnBegan) turnDone(turnSide);
            if (MatchDecided()) {
                turnDone(turnSide);
                const MatchWinner winner = MatchResultWinner();
                // Replaces the turn limit for draws the game itself declares as well, so these
                // count the turn they were decided on.
                turns = MatchDecidedTurn();
                if (winner != MatchWinner::None) {
                    const Side won = winner == MatchWinner::Friendly ? FRIENDLY : ENEMY;
                    outcome = won == sideA ? 1 : -1;
                    ++result.decided;
                    if (won == FRIENDLY) ++result.firstMoverWins;
                    LevelFigures& winner = result.levels[won == sideA ? 0 : 1];
                    ++winner.won;
                    winner.attackersInWins += std::popcount(attacked[won]);
                    winner.slowestWin = std::max(winner.slowestWin, turns);
                    winner.quickWins += turns <= kQuickWinTurn ? 1 : 0;
                } else if (DrawnByQuiet()) {
                    ++result.quietDraws;
                }
                break;
            }
            // Looked at only as a turn begins, so the last allowed turn is played out: with a
            // limit of 60 the match stops when the count reaches 61.
            if (change.nextTurnBegan && MatchTurnCount() > setup.turnLimit) break;
        }
        Count(sideA == FRIENDLY ? &result.asFriendly : &result.asEnemy, outcome, turns);
        // Called after Count, so the result passed already includes match m.
        if (after) after(m, result);
    }
    return result;
}

std::string TournamentReport(const TournamentSetup& setup, const TournamentResult& r) {
    const char* a = LevelName(setup.a);
    const char* b = LevelName(setup.b);
    auto line = [](const std::string& who, const SideTally& t) {
        char text[200];
        std::snprintf(text, sizeof text, "%s: %d wins, %d losses, %d draws, %.1f turns on average",
                      who.c_str(), t.wins, t.losses, t.draws,
                      t.Matches() ? static_cast<double>(t.turns) / t.Matches() : 0.0);
        return std::string(text);
    };
    std::string out;
    char head[200];
    const std::vector<Scenario>& scenarios = MatchScenarios();
    // A scenario of 0 or less wraps to a huge index here, fails the size check below and is named
    // "?", as is one past the end.
    const size_t place = static_cast<size_t>(setup.scenario - 1);
    const std::string name = place < scenarios.size() ? scenarios[place].name : "?";
    std::snprintf(head, sizeof head, "scenario %s, %d matches, seed %llu, draw after %d turns\n",
                  name.c_str(), setup.matches, static_cast<unsigned long long>(setup.seed),
                  setup.turnLimit);
    out += head;
    out += line(std::string(a) + " as Friendly (moving first)", r.asFriendly) + "\n";
    out += line(std::string(a) + " as Enemy", r.asEnemy) + "\n";
    char first[160];
    std::snprintf(first, sizeof first, "the side moving first won %d of %d decided matches\n",
                  r.firstMoverWins, r.decided);
    out += first;
    const SideTally total = r.Total();
    if (total.draws > 0) {
        char draws[160];
        std::snprintf(draws, sizeof draws,
                      "draws: %d after %d turns without damage, %d at the %d-turn limit\n",
                      r.quietDraws, QUIET_TURNS_TO_DRAW, total.draws - r.quietDraws,
                      setup.turnLimit);
        out += draws;
    }
    const char* names[2] = {a, b};
    const int levels = setup.a == setup.b ? 1 : 2;  // one level against itself: one figure
    std::string attackers = "characters that attacked in won matches:";
    std::string thinking = "thinking time per turn:";
    std::string processor = "processor time per turn:";
    for (int k = 0; k < levels; ++k) {
        // A copy, because the merge and the sorting below change it while r stays as given. With
        // equal levels both entries describe the same level: counts add up, the slowest win is the
        // later of the two, and the turn times are joined.
        LevelFigures f = r.levels[k];
        if (levels == 1) {
            f.won += r.levels[1].won;
            f.attackersInWins += r.levels[1].attackersInWins;
            f.slowestWin = std::max(f.slowestWin, r.levels[1].slowestWin);
            f.quickWins += r.levels[1].quickWins;
            f.turnMilliseconds.insert(f.turnMilliseconds.end(),
                                      r.levels[1].turnMilliseconds.begin(),
                                      r.levels[1].turnMilliseconds.end());
            f.turnCpuMilliseconds.insert(f.turnCpuMilliseconds.end(),
                                         r.levels[1].turnCpuMilliseconds.begin(),
                                         r.levels[1].turnCpuMilliseconds.end());
        }
        char text[200];
        // The mean divides by f.won, so a level without a win gets its own wording.
        if (f.won > 0) {
            std::snprintf(text, sizeof text,
                          "%s %s mean %.1f of %d (%d matches, %d by turn %d, the slowest won on "
                          "turn %d)",
                          k ? ";" : "", names[k], static_cast<double>(f.attackersInWins) / f.won,
                          ROSTER_SIZE, f.won, f.quickWins, kQuickWinTurn, f.slowestWin);
        } else {
            std::snprintf(text, sizeof text, "%s %s none won", k ? ";" : "", names[k]);
        }
        attackers += text;
        // Writes into the same text buffer as the attackers' part, which must therefore be
        // appended before this is called. Without turns it adds nothing, since ms.back() and
        // ms.size() - 1 need at least one entry.
        auto spread = [&](std::vector<double>& ms, std::string* into) {
            std::sort(ms.begin(), ms.end());
            if (ms.empty()) return;
            // Needs ms sorted. Of ten turns, share 0.5 gives index 5, the sixth smallest, and 0.99
            // gives 9.9, cut to 9, which is also the worst.
            auto at = [&ms](double share) {
                return ms[std::min(ms.size() - 1, static_cast<size_t>(share * ms.size()))];
            };
            std::snprintf(
                text, sizeof text,
                "%s %s median %.2f ms, 99th percentile %.2f ms, worst %.2f ms (%zu turns)",
                k ? ";" : "", names[k], at(0.5), at(0.99), ms.back(), ms.size());
            *into += text;
        };
        spread(f.turnMilliseconds, &thinking);
        spread(f.turnCpuMilliseconds, &processor);
    }
    out += attackers + "\n" + thinking + "\n" + processor + "\n";
    out += line(std::string(a) + " vs " + b, r.Total()) + "\n";
    return out;
}
