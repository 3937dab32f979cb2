// Matches that end: played from the keyboard through the real entry point until one side has
// no character left, in scenarios written by the test where each Friendly character stands
// right above an Enemy one, so that every exchange and every figure is known. Each exchange
// is watched frame by frame: the ones that leave both sides on the field go back to browsing
// as they always have, and the one that takes a side's last character shows the result
// screen on the frame where play would otherwise have gone back to browsing.
#include "battle_result.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "combat.h"
#include "escape_menu.h"
#include "game_state_hash.h"
#include "map_cursor.h"
#include "match_files.h"
#include "match_harness.h"
#include "turn_structure.h"
#include "pixel_format.h"
#include "reference_frames.h"
#include "roster.h"
#include "scenario_fixture.h"
#include "support/test_dir.h"

using namespace win;

namespace {

constexpr const char* kBlue[8] = {"mage_blue",   "knight_blue", "swordsman_blue", "warlock_blue",
                                  "lancer_blue", "archer_blue", "ranger_blue",    "cleric_blue"};
constexpr const char* kRed[8] = {"knight_red", "mage_red",   "swordsman_red", "warlock_red",
                                 "lancer_red", "archer_red", "ranger_red",    "cleric_red"};
constexpr int kRow = 6;  // Friendly i stands at (3 + i, 6), Enemy i below it at (3 + i, 7)

std::string RosterOfEight(std::vector<RosterEntry> entries) {
    std::string text;
    for (const RosterEntry& e : entries) text += e.Line();
    return text;
}

std::vector<RosterEntry> Line(const RosterEntry& base, const char* const (&pictures)[8], int row) {
    std::vector<RosterEntry> entries(8, base);
    for (int i = 0; i < 8; ++i) {
        entries[i].x = 3 + i;
        entries[i].y = row;
        entries[i].picture = pictures[i];
    }
    return entries;
}

// What a watched exchange did on its way out.
struct ExchangeEnd {
    int side = 0;           // the acting side
    long lastPlaying = -1;  // the last frame still in the playing state
    int phaseOnLast = -1;   // Combat's phase after that frame
    int stateAfter = -1;    // the state on the frame after it
    int phaseAfter = -1;
};

class MatchResultTest : public ScenarioTest {
  protected:
    void CursorTo(int x, int y) {
        MoveCursor(x - cursorX_, y - cursorY_);
        cursorX_ = x;
        cursorY_ = y;
    }
    void CursorStartsAt(int x, int y) {
        cursorX_ = x;
        cursorY_ = y;
    }

    // The character of `side` at (x, y) stays on its tile and attacks, or casts its spell on,
    // the opponent at (x, y + dy); the exchange is watched to its end.
    void StrikeInPlace(int side, int x, int y, int dy, bool spell) {
        const int base = side * ENEMY_STATES;
        CursorTo(x, y);
        MoveSelected(0, 0, side);
        if (spell) Press(VK_DOWN);  // Attack is offered too and comes first
        Press(VK_RETURN);
        ExpectState(base + (spell ? STATE_CHOOSE_SPELL_TARGET : STATE_CHOOSE_ATTACK_TARGET));
        CursorTo(x, y + dy);
        const int playing = base + (spell ? STATE_SPELL_PLAYING : STATE_ATTACK_PLAYING);
        ExchangeEnd* end = &ends_.emplace_back();
        end->side = side;
        host.KeyDown(VK_RETURN);
        for (int i = 0; i < 500; ++i) {
            if (i == 2) host.KeyUp(VK_RETURN);
            host.RunFrames(1);
            host.Call([this, playing, end] {
                if (GameState == playing) {
                    end->lastPlaying = host.frameCount;
                    end->phaseOnLast = Combat.phase;
                } else if (end->lastPlaying >= 0 && end->stateAfter < 0) {
                    end->stateAfter = GameState;
                    end->phaseAfter = Combat.phase;
                }
            });
        }
    }

    void EndTurn() {
        Press(VK_ESCAPE);
        Press(VK_RETURN);  // End Turn
        Press(VK_RETURN);  // the banner
    }

    // Every exchange but the last went back to browsing; the last one went straight from its
    // final playing frame, with the exchange over, to the result screen.
    void ExpectExchangesEnded(int resultState) {
        Expect([this, resultState] {
            ASSERT_FALSE(ends_.empty());
            for (size_t i = 0; i < ends_.size(); ++i) {
                SCOPED_TRACE("exchange " + std::to_string(i));
                const ExchangeEnd& e = ends_[i];
                ASSERT_GE(e.lastPlaying, 0);
                EXPECT_EQ(e.phaseOnLast, 9);  // over: the next step finishes the exchange
                EXPECT_EQ(e.phaseAfter, 0);
                const bool last = i + 1 == ends_.size();
                EXPECT_EQ(e.stateAfter, last ? resultState : e.side * ENEMY_STATES + STATE_IDLE);
            }
        });
    }

    // In network play the winner's side owns the frames of the result states, as read from the
    // state by the network match.
    void ExpectOwner(Side side) {
        Expect([side] {
            EXPECT_EQ(FrameOwnerNow(), side)
                << "state " << GameState;
            if (MatchDecided()) {
                EXPECT_EQ(MatchResultOwner(), side);
            }
        });
    }

    static int Left(const Roster& roster) {
        int left = 0;
        for (const Character& c : roster) left += !c.removed;
        return left;
    }

    // Seven Friendly characters fall to counter-attacks on turn 1; on turn 2 the Enemy lancer
    // below the last one pierces it.
    void PlayToAnEnemySpellWin() {
        RosterEntry friendly{.hp = 10, .attack = 30, .defense = 10};
        RosterEntry enemy{.hp = 100, .mp = 1, .attack = 30, .defense = 10, .spell = 5};
        WriteScenario(RosterOfEight(Line(friendly, kBlue, kRow)),
                      RosterOfEight(Line(enemy, kRed, kRow + 1)));
        LeaveHelp();
        for (int i = 0; i < 7; ++i) StrikeInPlace(0, 3 + i, kRow, 1, false);
        Expect([] {
            EXPECT_FALSE(MatchDecided());
            EXPECT_EQ(Left(FriendlyRoster), 1);
        });
        EndTurn();
        ExpectState(ENEMY_STATES);
        Expect([] { EXPECT_EQ(TurnCount, 2); });
        StrikeInPlace(1, 10, kRow + 1, -1, true);  // Pierce: 12 against 10 hit points
        ExpectExchangesEnded(ENEMY_STATES + STATE_RESULT);
    }

    int cursorX_ = 5, cursorY_ = 6;
    std::deque<ExchangeEnd> ends_;  // stable addresses for the watchers
};

uint16_t Rgb565(int r, int g, int b) {
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}
const uint16_t kGold = Rgb565(236, 190, 70);
const uint16_t kFriendlyBand = Rgb565(52, 100, 214);
const uint16_t kEnemyBand = Rgb565(200, 40, 44);

// The fields a scenario's load leaves as they were, as Next Map always has: the last
// selection, search and exchange, the readers' armed keys and menus, the pointer, the typed
// keys, and the count of loads itself.
bool LeftByALoad(const std::string& name) {
    for (const char* prefix : {"ScenarioLoads",
                               "Selected",
                               "Saved",
                               "Dest",
                               "Target",
                               "AttackerHpAfter",
                               "DefenderHpAfter",
                               "MoveGrid",
                               "StepCost",
                               "Route",
                               "Combat.",
                               "EscapeMenu.",
                               "AttributePanel.",
                               "ResultScreen.",
                               "PointerControl.",
                               "Tavrik.",
                               "MapCursor.up",
                               "MapCursor.down",
                               "MapCursor.left",
                               "MapCursor.right",
                               "MapCursor.escape",
                               "TurnBanner.enterArmed"}) {
        if (name.rfind(prefix, 0) == 0) return true;
    }
    return false;
}

std::string FirstDifference(const GameStateSnapshot& a, const GameStateSnapshot& b) {
    if (a.names != b.names) return "different fields";
    for (size_t i = 0; i < a.names.size(); ++i) {
        if (!LeftByALoad(a.names[i]) && a.values[i] != b.values[i]) return a.names[i];
    }
    return "";
}

// Friendly wins: the fire mage burns Enemy 0 with Incinerate, the seven others fell the rest
// with one blow each; the last blow takes the last Enemy character.
TEST_F(MatchResultTest, FriendlyWinsWhenItsBlowTakesTheLastEnemyCharacter) {
    RosterEntry friendly{.hp = 100, .mp = 10, .attack = 30, .defense = 10, .spell = 1};
    RosterEntry enemy{.hp = 20, .attack = 30, .defense = 10};
    std::vector<RosterEntry> enemies = Line(enemy, kRed, kRow + 1);
    enemies[3].hp = 15;  // hit points lost are counted, not the blow's 20
    WriteScenario(RosterOfEight(Line(friendly, kBlue, kRow)), RosterOfEight(enemies));
    LeaveHelp();
    GameStateSnapshot start;
    Expect([&start] {
        start = TakeGameStateSnapshot();
        EXPECT_EQ(TurnCount, 1);
        EXPECT_FALSE(MatchDecided());
        EXPECT_EQ(MatchResultText(), "winner=none decided=no");
    });
    StrikeInPlace(0, 3, kRow, 1, true);
    for (int i = 1; i < 8; ++i) StrikeInPlace(0, 3 + i, kRow, 1, false);
    ExpectExchangesEnded(STATE_RESULT);
    Expect([this] {
        EXPECT_EQ(GameState, STATE_RESULT);
        EXPECT_EQ(MatchResultWinner(), MatchWinner::Friendly);
        EXPECT_EQ(MatchResultOwner(), FRIENDLY);
        EXPECT_EQ(MatchDecidedTurn(), 1);
        EXPECT_EQ(MatchTurnCount(), 1);
        EXPECT_EQ(MatchResultText(), "winner=Friendly decided=1");
        EXPECT_EQ(DamageTaken[ENEMY], 7 * 20 + 15);
        EXPECT_EQ(DamageTaken[FRIENDLY], 0);
        EXPECT_EQ(Left(FriendlyRoster), 8);
        EXPECT_EQ(Left(EnemyRoster), 0);
        // The panel in the Friendly colours, the cursor hidden.
        EXPECT_EQ(host.lastFrame[130 * 720 + 60], kGold);
        EXPECT_EQ(host.lastFrame[150 * 720 + 100], kFriendlyBand);
        reference::ExpectFrame("result-friendly", host.lastFrame, host.lastFrameWidth,
                               host.lastFrameHeight);
    });
    ExpectOwner(FRIENDLY);
    // Keys other than Enter and Escape do nothing here.
    for (int key : {VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN}) Press(key);
    ExpectState(STATE_RESULT);
    // Enter: the same scenario from its start, everyone back.
    Press(VK_RETURN);
    Expect([&start] {
        EXPECT_EQ(GameState, STATE_IDLE);
        EXPECT_EQ(ScenarioLoads, 1);
        EXPECT_EQ(FirstDifference(start, TakeGameStateSnapshot()), "");
        EXPECT_EQ(Left(EnemyRoster), 8);
        EXPECT_EQ(EnemyRoster[3].hp, 15);
        EXPECT_EQ(FriendlyRoster[0].mp, 10);
        EXPECT_EQ(MapCursor.GetColumn(), 5);
        EXPECT_EQ(MapCursor.GetRow(), 6);
        EXPECT_EQ(MatchResultText(), "winner=none decided=no");
        EXPECT_EQ(DamageTaken[ENEMY], 0);
    });
    // The Enter that restarted is not taken again by the map: nobody is selected.
    host.RunFrames(3);
    ExpectState(STATE_IDLE);
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_TRUE(host.messageBoxes.empty());
}

// Enemy wins on the Friendly side's own turn: after Next Map, each Friendly character attacks
// the Enemy one below it and falls to the counter-attack, the last one too. The result belongs
// to the Enemy side; Enter starts the second scenario again.
TEST_F(MatchResultTest, EnemyWinsWhenTheLastFriendlyCharacterFallsToACounterAttack) {
    RosterEntry friendly{.hp = 10, .attack = 30, .defense = 10};
    RosterEntry enemy{.hp = 100, .attack = 30, .defense = 10};
    WriteScenario(RosterOfEight(Line(friendly, kBlue, kRow)),
                  RosterOfEight(Line(enemy, kRed, kRow + 1)));
    LeaveHelp();
    Press(VK_ESCAPE);
    Press(VK_DOWN);  // Next Map
    Press(VK_RETURN);
    ExpectState(STATE_IDLE);
    CursorStartsAt(2, 5);
    GameStateSnapshot start;
    Expect([&start] { start = TakeGameStateSnapshot(); });
    for (int i = 0; i < 8; ++i) StrikeInPlace(0, 3 + i, kRow, 1, false);
    ExpectExchangesEnded(ENEMY_STATES + STATE_RESULT);
    Expect([this] {
        EXPECT_EQ(MatchResultWinner(), MatchWinner::Enemy);
        EXPECT_EQ(MatchResultOwner(), ENEMY);
        EXPECT_EQ(MatchResultText(), "winner=Enemy decided=1");
        EXPECT_EQ(DamageTaken[FRIENDLY], 8 * 10);
        EXPECT_EQ(DamageTaken[ENEMY], 8 * 20);
        EXPECT_EQ(Left(FriendlyRoster), 0);
        EXPECT_EQ(Left(EnemyRoster), 8);
        EXPECT_EQ(host.lastFrame[150 * 720 + 100], kEnemyBand);
        reference::ExpectFrame("result-enemy", host.lastFrame, host.lastFrameWidth,
                               host.lastFrameHeight);
    });
    // The Enemy side took over on the Friendly turn's last exchange; its Enter hands back.
    ExpectOwner(ENEMY);
    Press(VK_RETURN);
    ExpectOwner(FRIENDLY);
    Expect([&start] {
        EXPECT_EQ(GameState, STATE_IDLE);
        EXPECT_EQ(CurrentScenario, 1);
        EXPECT_EQ(ScenarioLoads, 2);
        EXPECT_EQ(FirstDifference(start, TakeGameStateSnapshot()), "");
        EXPECT_EQ(MapCursor.GetColumn(), 2);
        EXPECT_EQ(MapCursor.GetRow(), 5);
    });
    EXPECT_EQ(RunProgram(), 0);
}

// Enemy wins on its own turn with a spell. Escape over the result opens the menu without End
// Turn; its Help comes back to the result.
TEST_F(MatchResultTest, EnemySpellOnTurnTwoWinsAndTheResultMenuOffersNoEndTurn) {
    PlayToAnEnemySpellWin();
    Expect([] {
        EXPECT_EQ(MatchResultText(), "winner=Enemy decided=2");
        EXPECT_EQ(DamageTaken[FRIENDLY], 8 * 10);
        EXPECT_EQ(DamageTaken[ENEMY], 7 * 20);
        EXPECT_EQ(EnemyRoster[7].mp, 0);
    });

    const int result = ENEMY_STATES + STATE_RESULT;
    const int menu = ENEMY_STATES + STATE_RESULT_MENU;
    Press(VK_ESCAPE);
    Expect([menu] {
        EXPECT_EQ(GameState, menu);
        EXPECT_EQ(EscapeMenu.GetSelection(), 2);  // Next Map: End Turn is not offered
        EXPECT_FALSE(EscapeMenu.Available(0));
    });
    ExpectOwner(ENEMY);
    // Nor can the pointer choose it: a click on End Turn leaves the menu as it was.
    host.Click(310, 335);
    Expect([menu] {
        EXPECT_EQ(GameState, menu);
        EXPECT_EQ(EscapeMenu.GetSelection(), 2);
    });
    // The selection cycles Next Map, Help and never lands on End Turn or Summary.
    for (int expected : {3, 2, 3}) {
        Press(VK_UP);
        Expect([expected] { EXPECT_EQ(EscapeMenu.GetSelection(), expected); });
    }
    for (int expected : {2, 3, 2}) {
        Press(VK_DOWN);
        Expect([expected] { EXPECT_EQ(EscapeMenu.GetSelection(), expected); });
    }
    Press(VK_ESCAPE);
    ExpectState(result);
    Press(VK_ESCAPE);
    Press(VK_UP);  // Help
    Press(VK_RETURN);
    Expect([] {
        EXPECT_EQ(GameState, STATE_HELP);
        EXPECT_EQ(ReturnSide, 1);  // the Enemy side still owns the screens
    });
    ExpectOwner(ENEMY);
    Press(VK_ESCAPE);
    ExpectState(result);
    Expect([] { EXPECT_EQ(MatchResultText(), "winner=Enemy decided=2"); });
    // Next Map from the result's menu: the second scenario, an open match on turn 1.
    Press(VK_ESCAPE);
    Press(VK_RETURN);
    Expect([] {
        EXPECT_EQ(GameState, STATE_IDLE);
        EXPECT_EQ(CurrentScenario, 1);
        EXPECT_EQ(TurnCount, 1);
        EXPECT_FALSE(MatchDecided());
        EXPECT_EQ(Left(FriendlyRoster), 8);
    });
    // The normal Escape menu offers End Turn again.
    Press(VK_ESCAPE);
    Expect([] {
        EXPECT_EQ(GameState, STATE_ESCAPE_MENU);
        EXPECT_EQ(EscapeMenu.GetSelection(), 0);
        EXPECT_TRUE(EscapeMenu.Available(0));
    });
    EXPECT_EQ(RunProgram(), 0);
}

// A won match is recorded like any other: its record, replayed without a window, ends on the
// same result screen with the same state.
TEST_F(MatchResultTest, ARecordedWinReplaysToTheSameResult) {
    const std::string folder = TestDirectory() + "/matches";
    std::filesystem::create_directory(folder);
    const std::string played = TestDirectory() + "/played.txt";
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        // A fresh copy of this process records the match, as the program does.
        PlayToAnEnemySpellWin();
        Press(VK_LEFT);  // an input of the result screen's own, to be replayed too
        matches::StartRecording(folder, "result-test");
        RunProgram();
        matches::FinishRecording();
        std::ofstream(played) << SnapshotText(TakeGameStateSnapshot());
        std::fflush(nullptr);
        _exit(::testing::Test::HasFailure() ? 3 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    GameStateSnapshot expected;
    ASSERT_TRUE(SnapshotFromText(ReadText(played), &expected));

    std::string error, warning;
    std::unique_ptr<Record> record =
        LoadRecordForGame(LatestRecord(folder), "result-test", &error, &warning);
    ASSERT_TRUE(record) << error;
    SetUpGame();
    const std::string summary = ReplayWithoutWindow(*record);
    EXPECT_EQ(summary.rfind("state 34, turn 2,", 0), 0u) << summary;
    EXPECT_EQ(GameStateDifference(expected, TakeGameStateSnapshot()), "");
    EXPECT_EQ(MatchResultText(), "winner=Enemy decided=2");
}

// An exchange that leaves both sides on the field ends as it always has, and the tallies
// count what each side lost; every new field is part of the state hash.
TEST_F(MatchResultTest, OpenMatchKeepsPlayingAndTheResultFieldsAreHashed) {
    RosterEntry friendly{.hp = 100, .attack = 30, .defense = 10};
    RosterEntry enemy{.hp = 100, .attack = 25, .defense = 10};
    WriteScenario(RosterOfEight(Line(friendly, kBlue, kRow)),
                  RosterOfEight(Line(enemy, kRed, kRow + 1)));
    LeaveHelp();
    StrikeInPlace(0, 3, kRow, 1, false);
    ExpectExchangesEnded(STATE_IDLE);
    Expect([] {
        EXPECT_FALSE(MatchDecided());
        EXPECT_EQ(DamageTaken[ENEMY], 20);
        EXPECT_EQ(DamageTaken[FRIENDLY], 15);
        const GameStateSnapshot snapshot = TakeGameStateSnapshot();
        for (const char* name :
             {"TurnCount", "MatchOutcome", "DecidedTurn", "DamageTaken", "LastDamageTurn",
              "CurrentScenario",
              "ResultScreen.enterArmed", "ResultScreen.escapeArmed", "EscapeMenu.endTurnOffered"}) {
            EXPECT_NE(std::find(snapshot.names.begin(), snapshot.names.end(), name),
                      snapshot.names.end())
                << name;
        }
        const uint64_t before = GameStateHash();
        ++DamageTaken[FRIENDLY];
        EXPECT_NE(GameStateHash(), before);
        --DamageTaken[FRIENDLY];
    });
    EXPECT_EQ(RunProgram(), 0);
}

// Both sides only end their turns: the match is drawn when End Turn ends the last of 20 whole
// turns in a row without damage (the 20th, or the 20th after the last blow), straight to the
// result screen; one turn earlier the banner shows as it always has.
class QuietDrawTest : public MatchResultTest {
  protected:
    void PlayUntilDrawn(bool blowOnTurnOne, int drawnOn) {
        RosterEntry friendly{.hp = 100, .attack = 30, .defense = 10};
        RosterEntry enemy{.hp = 100, .attack = 25, .defense = 10};
        WriteScenario(RosterOfEight(Line(friendly, kBlue, kRow)),
                      RosterOfEight(Line(enemy, kRed, kRow + 1)));
        LeaveHelp();
        if (blowOnTurnOne) StrikeInPlace(0, 3, kRow, 1, false);
        for (int turn = 1; turn < drawnOn; ++turn) EndTurn();
        Expect([=] {
            EXPECT_FALSE(MatchDecided());
            EXPECT_EQ(TurnCount, drawnOn);
            EXPECT_EQ(LastDamageTurn, blowOnTurnOne ? 1 : 0);
        });
        Press(VK_ESCAPE);
        Press(VK_RETURN);  // End Turn of the last quiet turn
        Expect([=] {
            EXPECT_EQ(GameState, STATE_RESULT);  // a draw's frames are Friendly's
            EXPECT_EQ(MatchOutcome, MATCH_DRAWN);
            EXPECT_TRUE(DrawnByQuiet());
            EXPECT_EQ(MatchDecidedTurn(), drawnOn);
            EXPECT_EQ(MatchResultText(), "winner=none decided=" + std::to_string(drawnOn));
            EXPECT_EQ(FrameOwnerNow(), FRIENDLY);
        });
        // Enter plays the map again from its first turn, the quiet count with it.
        Press(VK_RETURN);
        Expect([] {
            EXPECT_EQ(GameState, STATE_IDLE);
            EXPECT_FALSE(MatchDecided());
            EXPECT_EQ(TurnCount, 1);
            EXPECT_EQ(LastDamageTurn, 0);
        });
        EXPECT_EQ(RunProgram(), 0);
    }
};

TEST_F(QuietDrawTest, TwentyTurnsWithoutABlowDrawOnTheTwentieth) { PlayUntilDrawn(false, 20); }

TEST_F(QuietDrawTest, TwentyQuietTurnsAfterTheLastBlowDraw) { PlayUntilDrawn(true, 21); }

// The rule on its own, for every combination of sides left, the draw among them, which no
// exchange can bring about today.
TEST(MatchResultRulesTest, TheSideWithNoCharacterLeftLoses) {
    struct Case {
        bool friendlyGone, enemyGone;
        bool decided;
        MatchWinner winner;
        Side owner;
        const char* text;
    };
    const Case cases[] = {
        {false, false, false, MatchWinner::None, FRIENDLY, "winner=none decided=no"},
        {false, true, true, MatchWinner::Friendly, FRIENDLY, "winner=Friendly decided=4"},
        {true, false, true, MatchWinner::Enemy, ENEMY, "winner=Enemy decided=4"},
        {true, true, true, MatchWinner::None, FRIENDLY, "winner=none decided=4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ResetMatchResult();
        TurnCount = 4;
        for (int i = 0; i < ROSTER_SIZE; ++i) {
            // The last character of a side that is not gone is the only one left.
            FriendlyRoster[i].removed = c.friendlyGone || i < ROSTER_SIZE - 1;
            EnemyRoster[i].removed = c.enemyGone || i < ROSTER_SIZE - 1;
        }
        EXPECT_EQ(DecideMatch(), c.decided);
        EXPECT_EQ(MatchDecided(), c.decided);
        EXPECT_EQ(MatchResultWinner(), c.winner);
        EXPECT_EQ(MatchResultOwner(), c.owner);
        EXPECT_EQ(MatchDecidedTurn(), c.decided ? 4 : 0);
        EXPECT_EQ(MatchResultText(), c.text);
    }
}

}  // namespace
