#include "tournament.h"

#include <cstdio>
#include <vector>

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
    if (scenario == 1 && CurrentScenario != 0)
        GameSetup();  // back to the first map as a fresh start
    else
        LoadScenarioAt(scenario - 1);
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
        const Side sideA = m % 2 == 0 ? FRIENDLY : ENEMY;
        ComputerSettings settings;
        settings.plays[FRIENDLY] = settings.plays[ENEMY] = true;
        settings.level[sideA] = setup.a;
        settings.level[Opposite(sideA)] = setup.b;
        settings.seed = computer::DecisionSeed(setup.seed, m, FRIENDLY, 0x7a11);
        settings.instant = true;
        settings.worker = false;
        ComputerHand hands[2] = {ComputerHand(&settings), ComputerHand(&settings)};
        StartScenarioForComputer(setup.scenario);
        int outcome = 0;  // for level A: 1 won, -1 lost, 0 drawn
        int turns = setup.turnLimit;
        for (int64_t frame = 0; frame < kFrameLimit; ++frame) {
            FrameInput input;
            hands[FrameOwnerNow()].Produce(&input);
            const TurnChange change = StepAndObserve(input, nullptr, observers);
            ++result.frames;
            if (MatchDecided()) {
                const MatchWinner winner = MatchResultWinner();
                turns = MatchDecidedTurn();
                if (winner != MatchWinner::None) {
                    const Side won = winner == MatchWinner::Friendly ? FRIENDLY : ENEMY;
                    outcome = won == sideA ? 1 : -1;
                    ++result.decided;
                    if (won == FRIENDLY) ++result.firstMoverWins;
                } else if (DrawnByQuiet()) {
                    ++result.quietDraws;
                }
                break;
            }
            if (change.nextTurnBegan && MatchTurnCount() > setup.turnLimit) break;
        }
        Count(sideA == FRIENDLY ? &result.asFriendly : &result.asEnemy, outcome, turns);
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
    out += line(std::string(a) + " vs " + b, r.Total()) + "\n";
    return out;
}
