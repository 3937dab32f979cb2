// The computer player: its choices in small positions with one obviously best move, its keys
// at the frame input (F2 hands a side over and back), whole matches that keep the game's
// invariants and never have a choice refused, and a match against it replayed from its record.
#include "computer_player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "battle_result.h"
#include "computer_source.h"
#include "file_notes.h"
#include "frame_driver.h"
#include "game_fixture.h"
#include "game_invariants.h"
#include "game_state.h"
#include "game_state_hash.h"
#include "match_files.h"
#include "match_harness.h"
#include "match_progress.h"
#include "movement_rules.h"
#include "notice.h"
#include "outlook.h"
#include "scenario_fixture.h"
#include "support/program_state.h"
#include "support/run_program.h"
#include "support/test_dir.h"
#include "terrain.h"
#include "tournament.h"
#include "version.h"

using rules::Action;
using rules::Order;
using rules::Unit;
using Position = rules::Battle;

namespace {

// A fighter of the tables below: attack, defense, move range, attack range, spell.
Unit Fighter(int x, int y, int hp, int attack, int defense, int move = 3, int range = 1,
             int spell = 0, int mp = 0) {
    Unit u;
    u.x = x;
    u.y = y;
    u.hp = u.maxHp = hp;
    u.mp = u.maxMp = mp;
    u.attack = attack;
    u.defense = defense;
    u.moveRange = move;
    u.attackRange = range;
    u.spell = spell;
    u.removed = false;
    return u;
}

// Open grass, Friendly to move; slots not given stay removed (off the map).
Position Board(std::vector<Unit> friendly, std::vector<Unit> enemy) {
    Position p;
    for (auto& side : p.units) {
        for (Unit& u : side) {
            u.removed = true;
            u.x = u.y = -1;
        }
    }
    for (size_t i = 0; i < friendly.size(); ++i) p.units[FRIENDLY][i] = friendly[i];
    for (size_t i = 0; i < enemy.size(); ++i) p.units[ENEMY][i] = enemy[i];
    return p;
}

struct DecisionCase {
    const char* name;
    Position position;
    // What the one obviously best move must satisfy (Friendly to move).
    bool (*good)(const Position& before, const Order& order);
};

int DistanceFrom(const Position& p, int x, int y, int enemy) {
    const Unit& e = p.units[ENEMY][enemy];
    return Distance(x, y, e.x, e.y);
}

const DecisionCase kCases[] = {
    {"a kill in reach is taken, on the wounded opponent rather than the whole one",
     Board({Fighter(5, 5, 100, 40, 10)}, {Fighter(7, 5, 100, 30, 10), Fighter(5, 7, 25, 30, 10)}),
     [](const Position&, const Order& o) {
         return o.index == 0 && o.action == Action::Attack && o.target == 1;
     }},
    {"a spell that kills where melee would not",
     // Melee does nothing against defense 30; Incinerate (32 damage) takes all 30 hit points.
     Board({Fighter(5, 5, 60, 20, 5, 3, 1, 1, 5)}, {Fighter(8, 5, 30, 10, 30, 2)}),
     [](const Position&, const Order& o) {
         return o.index == 0 && o.action == Action::Magic && o.target == 0;
     }},
    {"a wounded caster leaves the reach of certain death",
     // Nothing to kill (the knights have 200 hit points); both can reach the caster's tile.
     Board({Fighter(7, 7, 15, 10, 5, 4, 1, 5, 1)},
           {Fighter(7, 10, 200, 40, 20, 3, 1), Fighter(10, 7, 200, 40, 20, 3, 1)}),
     [](const Position& p, const Order& o) {
         // Out of reach: more than move + range (4) from both.
         return o.index == 0 && DistanceFrom(p, o.destX, o.destY, 0) > 4 &&
                DistanceFrom(p, o.destX, o.destY, 1) > 4;
     }},
    {"no attack into a counter-attack that kills the attacker",
     // 10 damage against 300 hit points; the answer (60 - 5) takes the attacker's 50.
     Board({Fighter(5, 5, 50, 30, 5, 3, 1)}, {Fighter(7, 5, 300, 60, 20, 0, 1)}),
     [](const Position&, const Order& o) { return o.action != Action::Attack; }},
    {"a ranged attack from beyond the counter-attack's reach",
     // An archer (range 3) against a knight that can only answer at range 1.
     Board({Fighter(5, 5, 80, 40, 5, 3, 3)}, {Fighter(9, 5, 30, 50, 15, 0, 1)}),
     [](const Position& p, const Order& o) {
         return o.action == Action::Attack && o.target == 0 &&
                DistanceFrom(p, o.destX, o.destY, 0) >= 2;
     }},
};

TEST(ComputerDecisionTest, TakesTheOneObviouslyBestMove) {
    for (const DecisionCase& c : kCases) {
        for (ComputerLevel level : {ComputerLevel::Normal, ComputerLevel::Hard}) {
            for (uint64_t seed : {1u, 2u, 3u}) {
                const Order order = computer::ChooseOrder(c.position, level, seed);
                EXPECT_TRUE(c.good(c.position, order))
                    << c.name << " (" << LevelName(level) << ", seed " << seed << "): character "
                    << order.index << " to " << order.destX << "," << order.destY << " action "
                    << static_cast<int>(order.action) << " target " << order.target;
                if (order.index >= 0) {
                    EXPECT_TRUE(rules::IsLegal(c.position, order)) << c.name;
                }
            }
        }
    }
}

TEST(ComputerDecisionTest, EveryLevelEndsItsTurnWhenNobodyCanAct) {
    Position p = Board({Fighter(5, 5, 50, 30, 5)}, {Fighter(9, 9, 50, 30, 5)});
    p.units[FRIENDLY][0].done = true;
    for (ComputerLevel level : {ComputerLevel::Random, ComputerLevel::Greedy, ComputerLevel::Easy,
                                ComputerLevel::Normal, ComputerLevel::Hard}) {
        EXPECT_EQ(computer::ChooseOrder(p, level, 7).index, -1) << LevelName(level);
    }
}

TEST(ComputerDecisionTest, LevelNamesReadBack) {
    for (ComputerLevel level : {ComputerLevel::Random, ComputerLevel::Greedy, ComputerLevel::Easy,
                                ComputerLevel::Normal, ComputerLevel::Hard}) {
        ComputerLevel read = ComputerLevel::Random;
        EXPECT_TRUE(ParseLevel(LevelName(level), &read));
        EXPECT_EQ(read, level);
    }
    ComputerLevel read = ComputerLevel::Normal;
    EXPECT_FALSE(ParseLevel("Hard", &read));
    EXPECT_FALSE(ParseLevel("", &read));
}

// Walking steps from (x, y) to the nearest tile beside the Enemy character, around trees and
// water: the test's own count, to hold the computer's against.
int WalkToEnemy(const Position& p, int x, int y, int enemy) {
    int32_t steps[MAP_CELLS];
    std::fill(steps, steps + MAP_CELLS, -1);
    std::vector<int> queue{Cell(x, y)};
    steps[Cell(x, y)] = 0;
    const Unit& e = p.units[ENEMY][enemy];
    for (size_t head = 0; head < queue.size(); ++head) {
        const int cell = queue[head];
        const int cx = cell / MAP_SIZE, cy = cell % MAP_SIZE;
        if (Distance(cx, cy, e.x, e.y) == 1) return steps[cell];
        for (const auto& d : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
            const int nx = cx + d.first, ny = cy + d.second;
            if (!OnMap(nx, ny) || steps[Cell(nx, ny)] >= 0 || !Passable(p.terrain[Cell(nx, ny)]))
                continue;
            steps[Cell(nx, ny)] = steps[cell] + 1;
            queue.push_back(Cell(nx, ny));
        }
    }
    return -1;
}

// A river down column 6 with a ford at its foot (rows 13 and 14): the knight at (3, 7) and the
// enemy at (9, 7) are 6 tiles apart as the crow flies, 18 on foot.
Position RiverBoard() {
    Position p = Board({Fighter(3, 7, 100, 30, 10, 3)}, {Fighter(9, 7, 100, 30, 10, 0)});
    for (int y = 0; y < 13; ++y) p.terrain[Cell(6, y)] = WATER;
    return p;
}

// Every level that plans walks the way on foot: as far along the ford's way as its move allows,
// never to the bank across from the enemy (nearest as the crow flies, a dead end on foot).
TEST(ComputerDecisionTest, WalksAroundTheRiverNotToItsBank) {
    const Position p = RiverBoard();
    const int before = WalkToEnemy(p, 3, 7, 0);
    ASSERT_EQ(before, 17);
    for (ComputerLevel level : {ComputerLevel::Easy, ComputerLevel::Normal, ComputerLevel::Hard}) {
        for (uint64_t seed : {1u, 2u}) {
            const Order o = computer::ChooseOrder(p, level, seed);
            ASSERT_EQ(o.index, 0) << LevelName(level);
            EXPECT_EQ(WalkToEnemy(p, o.destX, o.destY, 0), before - 3)
                << LevelName(level) << " walked to " << o.destX << "," << o.destY;
        }
    }
}

// The estimate of a side's strike: each character strikes once, several together finish what
// none could alone, and a melee blow needs a free tile beside its target.
TEST(ComputerOutlookTest, EachCharacterStrikesOnceAndTogetherTheyKill) {
    // Two knights (30 damage each against defense 0) and two targets of 50 hit points that
    // cannot answer; both knights reach both targets.
    const Position p = Board({Fighter(5, 5, 100, 30, 10), Fighter(5, 9, 100, 30, 10)},
                             {Fighter(5, 7, 50, 0, 0, 0), Fighter(6, 7, 50, 0, 0, 0)});
    computer::Reach reach;
    computer::ComputeReach(p, FRIENDLY, computer::OnField(p, FRIENDLY), &reach);
    const double whole = computer::ValueOf(p.units[ENEMY][0]);

    const auto both = computer::EstimateStrike(p, FRIENDLY, reach, 0b11);
    EXPECT_EQ(both.kills, 1);
    EXPECT_DOUBLE_EQ(both.taken, whole);
    EXPECT_DOUBLE_EQ(both.countered, 0);

    // One knight alone: one blow of 30, not one on each target.
    const auto one = computer::EstimateStrike(p, FRIENDLY, reach, 0b01);
    EXPECT_EQ(one.kills, 0);
    EXPECT_DOUBLE_EQ(one.taken, 30);

    // Walled in by water on every free side but one, a target takes one melee blow a turn.
    Position walled = p;
    walled.units[ENEMY][1].removed = true;
    walled.units[ENEMY][1].x = walled.units[ENEMY][1].y = -1;
    walled.terrain[Cell(4, 7)] = walled.terrain[Cell(6, 7)] = walled.terrain[Cell(5, 8)] = WATER;
    computer::ComputeReach(walled, FRIENDLY, computer::OnField(walled, FRIENDLY), &reach);
    const auto once = computer::EstimateStrike(walled, FRIENDLY, reach, 0b11);
    EXPECT_EQ(once.kills, 0);
    EXPECT_DOUBLE_EQ(once.taken, 30);
}

// The baselines: passive ends every turn; corner walks toward a corner of the map and never
// attacks, not even a kill in reach.
TEST(ComputerDecisionTest, PassiveAndCornerBaselinesNeverAttack) {
    const Position p = Board({Fighter(7, 7, 100, 60, 10), Fighter(8, 6, 100, 60, 10)},
                             {Fighter(7, 9, 20, 10, 0, 3)});
    EXPECT_EQ(computer::ChooseOrder(p, ComputerLevel::Passive, 1).index, -1);
    Position q = p;
    auto corner = [](int x, int y) {
        int best = 4 * MAP_SIZE;
        for (int cx : {0, MAP_SIZE - 1})
            for (int cy : {0, MAP_SIZE - 1}) best = std::min(best, Distance(x, y, cx, cy));
        return best;
    };
    int orders = 0;
    for (Order o; (o = computer::ChooseOrder(q, ComputerLevel::Corner, 1)).index >= 0;) {
        ASSERT_EQ(o.action, Action::Rest);
        const Unit& u = q.units[FRIENDLY][o.index];
        EXPECT_LT(corner(o.destX, o.destY), corner(u.x, u.y));
        ASSERT_TRUE(rules::IsLegal(q, o));
        rules::Apply(q, o);
        ASSERT_LE(++orders, 2);
    }
    EXPECT_EQ(orders, 2);
}

// Hard keeps what it played on for the turn's later decisions; a decision must not depend on
// what it decided before: the same position, with other positions decided between, gets the
// same order.
TEST(ComputerDecisionTest, HardDecidesTheSameWhateverCameBefore) {
    const Position river = RiverBoard();
    const Position open = Board({Fighter(3, 3, 100, 30, 10), Fighter(3, 5, 80, 20, 10, 4, 3)},
                                {Fighter(10, 10, 100, 30, 10), Fighter(11, 9, 60, 40, 5)});
    const Order first = computer::ChooseOrder(open, ComputerLevel::Hard, 9);
    computer::ChooseOrder(river, ComputerLevel::Hard, 9);
    Position after = open;
    rules::Apply(after, first);
    computer::ChooseOrder(after, ComputerLevel::Hard, 9);
    const Order again = computer::ChooseOrder(open, ComputerLevel::Hard, 9);
    EXPECT_EQ(again.index, first.index);
    EXPECT_EQ(again.destX, first.destX);
    EXPECT_EQ(again.destY, first.destY);
    EXPECT_EQ(again.action, first.action);
    EXPECT_EQ(again.target, first.target);
}

// ---- Whole matches on the game's own scenarios ---------------------------------------------

// The game's own positions, matches played to the end through the frame input at full speed.
class ComputerMatchTest : public GameTest {
  protected:
    struct Played {
        bool decided = false;
        int64_t frames = 0;
        std::vector<FrameInput> inputs;
        std::string broken;  // the first broken invariant, with its frame
        int refused = 0;     // Enter presses the game did not take in a target or tile step
        int gaveUp = 0;
    };

    // One match from the scenario's start: Friendly at level f, Enemy at level e.
    Played PlayMatch(int scenario, ComputerLevel f, ComputerLevel e, uint64_t seed,
                     bool keepInputs = false, int turnLimit = 60) {
        Played played;
        ComputerSettings settings;
        settings.plays[FRIENDLY] = settings.plays[ENEMY] = true;
        settings.level[FRIENDLY] = f;
        settings.level[ENEMY] = e;
        settings.seed = seed;
        settings.instant = true;
        settings.worker = false;
        ComputerHand hands[2] = {ComputerHand(&settings), ComputerHand(&settings)};
        StartScenarioForComputer(scenario);
        const std::vector<FrameObserver*> none;
        for (int64_t frame = 0; frame < 2'000'000; ++frame) {
            FrameInput input;
            hands[FrameOwnerNow()].Produce(&input);
            if (keepInputs) played.inputs.push_back(input);
            const int before = GameState;
            const TurnChange change = StepAndObserve(input, nullptr, none);
            ++played.frames;
            const int relative = before % ENEMY_STATES;
            if (input.keys[win::VK_RETURN] && before == GameState && before < STATE_HELP &&
                (relative == STATE_CHOOSE_DESTINATION || relative == STATE_CHOOSE_ATTACK_TARGET ||
                 relative == STATE_CHOOSE_SPELL_TARGET)) {
                ++played.refused;
            }
            if (played.broken.empty()) {
                const std::string broken = BrokenInvariant();
                if (!broken.empty())
                    played.broken = "frame " + std::to_string(frame) + ": " + broken;
            }
            if (MatchDecided()) {
                played.decided = true;
                break;
            }
            if (change.nextTurnBegan && MatchTurnCount() > turnLimit) break;
        }
        played.gaveUp = hands[0].GaveUp() + hands[1].GaveUp();
        return played;
    }

    // The result, the tallies and every character's tile and points.
    static std::string MatchEnd() {
        std::string text = MatchResultText() + " turn " + std::to_string(MatchTurnCount()) +
                           " taken " + std::to_string(DamageTaken[0]) + "/" +
                           std::to_string(DamageTaken[1]);
        for (Side side : {FRIENDLY, ENEMY}) {
            for (const Character& c : RosterOf(side)) {
                text += " " + std::to_string(c.x) + "," + std::to_string(c.y) + ":" +
                        std::to_string(c.hp) + "/" + std::to_string(c.mp);
            }
        }
        return text;
    }

    void SoakMatches(int matches) {
        int decided = 0;
        for (int scenario : {1, 2}) {
            for (ComputerLevel level : {ComputerLevel::Greedy, ComputerLevel::Easy,
                                        ComputerLevel::Normal, ComputerLevel::Hard}) {
                for (int m = 0; m < matches; ++m) {
                    const bool levelFirst = m % 2 == 0;
                    const Played played =
                        PlayMatch(scenario, levelFirst ? level : ComputerLevel::Random,
                                  levelFirst ? ComputerLevel::Random : level, 1000 + m);
                    const std::string what =
                        std::string(LevelName(level)) + " against random, scenario " +
                        std::to_string(scenario) + ", match " + std::to_string(m);
                    EXPECT_EQ(played.broken, "") << what;
                    EXPECT_EQ(played.refused, 0) << what;
                    EXPECT_EQ(played.gaveUp, 0) << what;
                    decided += played.decided ? 1 : 0;
                }
            }
        }
        // Random loses, and quickly: every one of these matches comes to a result.
        EXPECT_EQ(decided, 2 * 4 * matches);
    }
};

// A match normal plays against itself from each scenario's start, through the computer's source
// at each pace, as the window shows it: how many frames are shown from one End Turn to the
// next. At watch every frame of the match is shown; at fast five to a shown frame, so a
// whole turn is shown in under 15 seconds (900 frames at 60 a second); at instant a whole turn
// is stepped within one shown frame. The longest turn of each and the time the longest instant
// frame took are printed (the README's thinking-time figures).
TEST_F(ComputerMatchTest, AWholeTurnIsShortAtFastAndOneShownFrameAtInstant) {
    for (int scenario : {1, 2}) {
        int64_t stepped[3] = {};
        for (Pace pace : {Pace::Watch, Pace::Fast, Pace::Instant}) {
            // Each pace plays the same match: from the state of a program start.
            Tavrik.CleanUp();
            ResetProgramState();
            platform::SetHost(&host);
            SetUpGame();
            StartScenarioForComputer(scenario);
            ComputerSettings settings;
            settings.plays[FRIENDLY] = settings.plays[ENEMY] = true;
            settings.seed = 5;
            settings.worker = false;
            settings.pace = pace;
            LiveSource live;
            ComputerSource source(&live, settings);
            int longest = 0, shownThisTurn = 0, turns = 0, mostPerShown = 0;
            double slowestMs = 0;
            for (int shown = 0; shown < 400000 && !MatchDecided() && MatchTurnCount() <= 30;
                 ++shown) {
                const auto start = std::chrono::steady_clock::now();
                source.BeginShownFrame(FrameInput{});
                FrameInput input;
                bool turnEnded = false;
                int frames = 0;
                while (source.NextFrame(&input)) {
                    // A turn ends where End Turn is chosen and the banner shows.
                    turnEnded |= StepAndObserve(input, &source, {}).enteredEndOfTurn;
                    ++frames;
                }
                const std::chrono::duration<double, std::milli> took =
                    std::chrono::steady_clock::now() - start;
                slowestMs = std::max(slowestMs, took.count());
                stepped[static_cast<int>(pace)] += frames;
                mostPerShown = std::max(mostPerShown, frames);
                ++shownThisTurn;
                if (turnEnded) {
                    longest = std::max(longest, shownThisTurn);
                    shownThisTurn = 0;
                    ++turns;
                }
            }
            std::printf(
                "scenario %d, pace %s: %d turns, the longest shown in %d frames (%.1f s at "
                "60 a second); slowest shown frame %.1f ms\n",
                scenario, PaceName(pace), turns, longest, longest / 60.0, slowestMs);
            ASSERT_GT(turns, 5);
            switch (pace) {
                case Pace::Watch:
                    EXPECT_EQ(mostPerShown, 1);
                    break;
                case Pace::Fast:
                    EXPECT_EQ(mostPerShown, ComputerHand::kFastFrames);
                    EXPECT_LT(longest, 15 * 60);
                    break;
                case Pace::Instant:
                    EXPECT_EQ(longest, 1);
                    break;
            }
        }
        // Fast shows the same frames as watch, more of them to a shown frame.
        EXPECT_EQ(stepped[static_cast<int>(Pace::Fast)], stepped[static_cast<int>(Pace::Watch)]);
    }
}

// The long run: VALDREN_COMPUTER_SOAK_MATCHES matches per level and scenario (default 25).
class ComputerSoakTest : public ComputerMatchTest {};

TEST_F(ComputerSoakTest, ManyMatchesAgainstRandomKeepEveryRule) {
    SetUpGame();
    const char* env = std::getenv("VALDREN_COMPUTER_SOAK_MATCHES");
    SoakMatches(env && *env ? std::max(1, std::atoi(env)) : 25);
}

// Many seeded matches of the random baseline against each level, on both scenarios, with the
// game's invariants checked after every frame: the game never refuses a computer's choice.
TEST_F(ComputerMatchTest, NoChoiceIsRefusedAndTheInvariantsHold) {
    SetUpGame();
    SoakMatches(2);
}

// Against a side that never comes (it ends every turn, or hides in a corner and never attacks),
// every level takes the fight to it and wins, as either side, within 40 turns.
TEST_F(ComputerMatchTest, EveryLevelBeatsASideThatWillNotCome) {
    SetUpGame();
    for (ComputerLevel opponent : {ComputerLevel::Passive, ComputerLevel::Corner}) {
        for (ComputerLevel level :
             {ComputerLevel::Easy, ComputerLevel::Normal, ComputerLevel::Hard}) {
            TournamentSetup setup;
            setup.a = level;
            setup.b = opponent;
            setup.matches = 2;
            setup.seed = 11;
            setup.scenario = 1;
            const TournamentResult r = PlayTournament(setup);
            EXPECT_EQ(r.Total().wins, 2) << LevelName(level) << " vs " << LevelName(opponent);
            EXPECT_LE(r.levels[0].slowestWin, 40)
                << LevelName(level) << " vs " << LevelName(opponent);
            EXPECT_GE(r.levels[0].attackersInWins, 2 * 6)
                << LevelName(level) << " vs " << LevelName(opponent);
        }
    }
}

// The same input on the same frames plays the same match: the keys the computer pressed, played
// again from a fresh start, end in the same state, hash and result.
TEST_F(ComputerMatchTest, ItsKeysPlayTheSameMatchAgain) {
    SetUpGame();
    const GameStateSnapshot start = TakeGameStateSnapshot();
    const Played played = PlayMatch(1, ComputerLevel::Hard, ComputerLevel::Normal, 5, true);
    const std::string end = MatchEnd();
    ASSERT_GT(played.inputs.size(), 1000u);
    ASSERT_TRUE(played.decided);

    // A match's frames depend on where every animation counter stood at its start, as a record
    // starts from the program's start: back to the same state.
    ASSERT_TRUE(RestoreGameState(start));
    StartScenarioForComputer(1);
    EXPECT_NE(MatchEnd(), end);
    const std::vector<FrameObserver*> none;
    for (const FrameInput& input : played.inputs) StepAndObserve(input, nullptr, none);
    EXPECT_EQ(MatchEnd(), end);
}

TEST_F(ComputerMatchTest, TheSeedDecidesTheMatch) {
    SetUpGame();
    const GameStateSnapshot start = TakeGameStateSnapshot();
    const Played a = PlayMatch(2, ComputerLevel::Random, ComputerLevel::Normal, 11, true);
    ASSERT_TRUE(RestoreGameState(start));
    const Played b = PlayMatch(2, ComputerLevel::Random, ComputerLevel::Normal, 11, true);
    ASSERT_TRUE(RestoreGameState(start));
    const Played c = PlayMatch(2, ComputerLevel::Random, ComputerLevel::Normal, 12, true);
    EXPECT_TRUE(a.inputs == b.inputs);
    EXPECT_FALSE(a.inputs == c.inputs);
}

TEST_F(ComputerMatchTest, TournamentTalliesAddUpAndTheLastLineReads) {
    SetUpGame();
    TournamentSetup setup;
    setup.a = ComputerLevel::Normal;
    setup.b = ComputerLevel::Random;
    setup.matches = 4;
    setup.seed = 3;
    setup.scenario = 2;
    const TournamentResult r = PlayTournament(setup);
    EXPECT_EQ(r.asFriendly.Matches(), 2);
    EXPECT_EQ(r.asEnemy.Matches(), 2);
    const SideTally t = r.Total();
    EXPECT_EQ(t.wins, 4) << "normal loses to random";
    const std::string report = TournamentReport(setup, r);
    const std::string last = report.substr(report.rfind('\n', report.size() - 2) + 1);
    char expected[120];
    std::snprintf(expected, sizeof expected,
                  "normal vs random: 4 wins, 0 losses, 0 draws, %.1f turns on average\n",
                  static_cast<double>(t.turns) / 4);
    EXPECT_EQ(last, expected);
}

// ---- Rosters the reader accepts that the game's own never hold ------------------------------

class ComputerOddRosterTest : public ComputerMatchTest {
  protected:
    // Both scenarios become these rosters on open grass.
    void UseRosters(const std::vector<RosterEntry>& friendly,
                    const std::vector<RosterEntry>& enemy) {
        namespace fs = std::filesystem;
        for (const char* folder : {"chars", "maps"}) {
            fs::remove(folder);
            fs::create_directory(folder);
        }
        std::string grass;
        for (int row = 0; row < MAP_SIZE; ++row) {
            for (int column = 0; column < MAP_SIZE; ++column) grass += column ? " 0" : "0";
            grass += "\n";
        }
        auto lines = [](const std::vector<RosterEntry>& entries) {
            std::string text;
            for (const RosterEntry& e : entries) text += e.Line();
            return text;
        };
        auto write = [](const char* path, const std::string& text) { std::ofstream(path) << text; };
        for (const char* map : {"maps/boommap.txt", "maps/newmap.txt"}) write(map, grass);
        for (const char* f : {"chars/boomfriendly.txt", "chars/friendly.txt"})
            write(f, lines(friendly));
        for (const char* e : {"chars/boomenemy.txt", "chars/enemy.txt"}) write(e, lines(enemy));
        SetUpGame();
    }

    static std::vector<RosterEntry> Row(RosterEntry base, int row) {
        std::vector<RosterEntry> entries(ROSTER_SIZE, base);
        for (int i = 0; i < ROSTER_SIZE; ++i) {
            entries[i].x = 3 + i;
            entries[i].y = row;
        }
        return entries;
    }

    // Every level, on each side, plays a few turns and each turn ends. (Such rosters break the
    // invariants of the game's own scenarios by design: they are not checked here.)
    void EveryLevelGetsThroughTurns(int turns) {
        for (ComputerLevel level :
             {ComputerLevel::Random, ComputerLevel::Greedy, ComputerLevel::Easy,
              ComputerLevel::Normal, ComputerLevel::Hard}) {
            SCOPED_TRACE(LevelName(level));
            const Played played = PlayMatch(1, level, level, 7, false, turns);
            EXPECT_TRUE(played.decided || MatchTurnCount() > turns)
                << "stuck on turn " << MatchTurnCount() << " after " << played.frames << " frames";
            // A turn of eight characters takes well under 1,000 frames at full speed.
            EXPECT_LT(played.frames, 2'000 * (turns + 1));
        }
    }
};

// Two characters of one side and an opponent on one tile: Enter there opens the opponent's
// panel, so the plan to move either of them cannot work. The computer gives each up once and
// goes on with its turn instead of trying again for ever; the loader says which entries share
// the tile.
TEST_F(ComputerOddRosterTest, ATileHeldThriceNeverHoldsTheComputerUp) {
    static std::vector<std::string> notes;
    notes.clear();
    SetFileNoteSink([](const std::string& line) { notes.push_back(line); });
    std::vector<RosterEntry> friendly = Row({.picture = "knight_blue"}, 2);
    std::vector<RosterEntry> enemy = Row({.picture = "knight_red"}, 12);
    friendly[0].x = friendly[1].x = enemy[0].x = 7;
    friendly[0].y = friendly[1].y = enemy[0].y = 7;
    UseRosters(friendly, enemy);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_NE(notes[0].find("chars/boomfriendly.txt:2: entry 2 stands on column 7, row 7, which "
                            "entry 1 (line 1) holds too"),
              std::string::npos)
        << notes[0];
    EXPECT_NE(notes[1].find("chars/boomenemy.txt:1: entry 1 stands on column 7, row 7, which "
                            "entry 1 of "),
              std::string::npos)
        << notes[1];
    EXPECT_NE(notes[1].find("chars/boomfriendly.txt (line 1) holds too"), std::string::npos);
    EveryLevelGetsThroughTurns(4);
}

// The largest values a roster may hold, in every field the rules and the computer weigh: all
// their arithmetic stays defined (the sanitizer build stops at the first overflow).
TEST_F(ComputerOddRosterTest, ExtremeValuesKeepEveryRuleDefined) {
    const int big = INT32_MAX, least = INT32_MIN;
    RosterEntry strong{.picture = "mage_blue",
                       .hp = big,
                       .mp = big,
                       .attack = 2'000'000'000,
                       .defense = least,
                       .skill = big,
                       .move = big,
                       .range = big,
                       .spell = 1};
    RosterEntry odd{.picture = "knight_red",
                    .hp = least,
                    .mp = least,
                    .attack = big,
                    .defense = big,
                    .skill = least,
                    .move = least,
                    .range = least,
                    .spell = big};
    std::vector<RosterEntry> friendly = Row(strong, 6);
    std::vector<RosterEntry> enemy = Row({.picture = "knight_red",
                                          .hp = big,
                                          .mp = least,
                                          .attack = 2'000'000'000,
                                          .defense = least,
                                          .move = big,
                                          .range = big,
                                          .spell = 3},
                                         8);
    friendly[7] = odd;
    friendly[7].x = 1;
    friendly[7].y = 1;
    enemy[1].spell = least;
    enemy[2].hp = 1;
    UseRosters(friendly, enemy);
    EveryLevelGetsThroughTurns(3);
}

// ---- At the keyboard: the source in front of live play --------------------------------------

class ComputerSourceTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        SetUpGame();
    }
    // One shown frame with these live keys held; the input stepped.
    FrameInput Shown(ComputerSource& source, std::vector<int> held) {
        FrameInput live;
        for (int k : held) live.keys[k] = 1;
        source.BeginShownFrame(live);
        FrameInput input;
        EXPECT_TRUE(source.NextFrame(&input));
        StepAndObserve(input, &source, {});
        EXPECT_FALSE(source.NextFrame(&input));
        return input;
    }
};

TEST_F(ComputerSourceTest, F2HandsTheSideOverAndBack) {
    LiveSource live;
    ComputerSource source(&live, ComputerSettings{});
    Shown(source, {});
    Shown(source, {win::VK_RETURN});  // leave the help screen as the player
    Shown(source, {});
    ASSERT_EQ(GameState, STATE_IDLE);
    EXPECT_FALSE(source.Plays(FRIENDLY));

    const FrameInput f2 = Shown(source, {win::VK_F2});
    EXPECT_TRUE(source.Plays(FRIENDLY));
    EXPECT_FALSE(source.Plays(ENEMY));
    EXPECT_EQ(f2.keys[win::VK_F2], 1) << "F2 reaches the record";
    EXPECT_NE(NoticeText(NoticePlace::Bottom).find("F2: the computer plays Friendly"),
              std::string::npos);

    // The computer moves the cursor and selects; the player's own keys do not reach the game.
    int pressed = 0;
    for (int frame = 0; frame < 400 && GameState == STATE_IDLE; ++frame) {
        const FrameInput in = Shown(source, {win::VK_ESCAPE});
        EXPECT_EQ(in.keys[win::VK_ESCAPE], 0) << "the player's Escape reached the computer's turn";
        // The decision is taken on a worker thread while frames go on: give it time, as the
        // window's frames would.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        for (int k : {win::VK_LEFT, win::VK_UP, win::VK_RIGHT, win::VK_DOWN, win::VK_RETURN})
            pressed += in.keys[k];
    }
    EXPECT_GT(pressed, 0);
    EXPECT_NE(GameState, STATE_IDLE) << "the computer never selected a character";

    Shown(source, {});
    Shown(source, {win::VK_F2});
    EXPECT_FALSE(source.Plays(FRIENDLY));
    EXPECT_EQ(NoticeText(NoticePlace::Bottom), "F2: Friendly is yours again");
    // Back to the player: the live keys pass as they are.
    const FrameInput in = Shown(source, {win::VK_ESCAPE});
    EXPECT_EQ(in.keys[win::VK_ESCAPE], 1);
}

// A record continued replays the hand-overs it holds: F2 in a recorded frame hands the side
// over as it did when played, and the recorded frames pass untouched.
TEST_F(ComputerSourceTest, RecordedF2IsFollowedWhenContinuing) {
    std::vector<FrameInput> recorded(3);
    recorded[0].keys[win::VK_RETURN] = 1;
    recorded[2].keys[win::VK_F2] = 1;
    class Frames : public FrameSource {
      public:
        explicit Frames(std::vector<FrameInput> frames) : frames_(std::move(frames)) {}
        void BeginShownFrame(const FrameInput&) override {}
        bool NextFrame(FrameInput* input) override {
            if (next_ >= frames_.size()) return false;
            *input = frames_[next_++];
            return true;
        }
        bool Replaying() const { return next_ < frames_.size(); }

      private:
        std::vector<FrameInput> frames_;
        size_t next_ = 0;
    } frames(recorded);
    ComputerSource source(&frames, ComputerSettings{}, [&frames] { return frames.Replaying(); });
    source.BeginShownFrame(FrameInput{});
    FrameInput input;
    int stepped = 0;
    while (source.NextFrame(&input)) {
        EXPECT_EQ(input, recorded[stepped]);
        StepAndObserve(input, &source, {});
        ++stepped;
    }
    EXPECT_EQ(stepped, 3);
    EXPECT_TRUE(source.Plays(FRIENDLY));
}

}  // namespace

// ---- A match against the computer, recorded and replayed by the program ------------------------

class ComputerRecordTest : public ScenarioTest {
  protected:
    // Eight characters of one kind on a row, from column 3.
    static std::string Row(RosterEntry base, const char* picture, int row) {
        std::string text;
        for (int i = 0; i < 8; ++i) {
            base.x = 3 + i;
            base.y = row;
            base.picture = picture;
            text += base.Line();
        }
        return text;
    }
};

// A short match on a small scenario of its own: strong Friendly knights at normal against weak
// Enemy swordsmen at random, three rows apart.
TEST_F(ComputerRecordTest, AMatchAgainstTheComputerReplaysToTheSameResult) {
    WriteScenario(Row({.hp = 200, .attack = 60, .defense = 20}, "knight_blue", 6),
                  Row({.hp = 30, .attack = 20, .defense = 5}, "swordsman_red", 9));
    const std::string records = TestDirectory() + "/records";
    std::filesystem::create_directory(records);
    matches::StartRecording(records, VALDREN_VERSION);
    LiveSource live;
    ComputerSettings settings;
    settings.plays[FRIENDLY] = settings.plays[ENEMY] = true;
    settings.level[FRIENDLY] = ComputerLevel::Normal;
    settings.level[ENEMY] = ComputerLevel::Random;
    settings.seed = 9;
    settings.instant = true;
    settings.worker = false;
    ComputerSource source(&live, settings);
    TheFrameDriver().SetSource(&source);
    host.RunFrames(8000);
    EXPECT_EQ(RunProgram(), 0);
    TheFrameDriver().SetSource(nullptr);
    matches::FinishRecording();
    const std::string summary = MatchSummary(matches::Progress());
    EXPECT_TRUE(MatchDecided()) << summary;

    const std::string path = LatestRecord(records);
    ASSERT_NE(path, "");
    const ProgramRun run = RunProgramIn(TestDirectory(), std::string(VALDREN_GAME_DIR) + "/valdren",
                                        {"--replay", path, "--headless"}, {}, 120);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, summary + "\n");
    EXPECT_NE(run.out.find("winner=Friendly"), std::string::npos) << run.out;
    matches::ResetMatchSession();
}

// The program's headless tournament, small: its tally on the standard output, the line scripts
// read last.
TEST_F(ComputerRecordTest, TheProgramsTournamentEndsWithTheLineScriptsRead) {
    const ProgramRun run =
        RunProgramIn(TestDirectory(), std::string(VALDREN_GAME_DIR) + "/valdren",
                     {"--data", VALDREN_GAME_DIR, "--headless", "--computer=both", "--level=normal",
                      "--vs-level=greedy", "--matches=2", "--seed=4", "--scenario=2"},
                     {}, 120);
    EXPECT_EQ(run.status, 0) << run.err;
    ASSERT_FALSE(run.out.empty());
    const std::string last = run.out.substr(run.out.rfind('\n', run.out.size() - 2) + 1);
    std::smatch m;
    ASSERT_TRUE(
        std::regex_match(last, m,
                         std::regex("normal vs greedy: (\\d+) wins, (\\d+) losses, (\\d+) draws, "
                                    "\\d+\\.\\d turns on average\n")))
        << last;
    EXPECT_EQ(std::stoi(m[1]) + std::stoi(m[2]) + std::stoi(m[3]), 2) << last;
    EXPECT_NE(run.out.find("scenario 2, 2 matches, seed 4"), std::string::npos) << run.out;
}
