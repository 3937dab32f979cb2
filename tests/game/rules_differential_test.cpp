// The game and its rules agree: random legal orders, drawn from the rules' own list, are played
// two ways from the same position: through the game's frames, pressing the keys a player
// presses (the cursor tile by tile, Enter, the menu, the target, End Turn from the Escape menu
// and the banner), and through rules::Apply on a copy of the battle. After each order the
// battle the game holds must equal the rules' in every field: tiles, hit and magic points, done
// and removed, the side to move, the turn, the result, the tallies. Before every blow and spell
// the aids' forecast of it is read, and it must be what then happens.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "after_move_menu.h"
#include "aids.h"
#include "battle_now.h"
#include "escape_menu.h"
#include "frame_input.h"
#include "game_fixture.h"
#include "game_state.h"
#include "map_cursor.h"
#include "battle_result.h"
#include "roster.h"
#include "scenario_fixture.h"
#include "turn_states.h"

namespace {

using rules::Action;
using rules::Battle;
using rules::Order;

// Every field that differs, named; empty when the two are the same.
std::string Differences(const Battle& game, const Battle& rules) {
    std::string out;
    auto field = [&](const std::string& name, int64_t a, int64_t b) {
        if (a != b) {
            out += name + ": game " + std::to_string(a) + ", rules " + std::to_string(b) + "\n";
        }
    };
    for (int c = 0; c < MAP_CELLS; ++c)
        field("terrain " + std::to_string(c), game.terrain[c], rules.terrain[c]);
    for (int s = 0; s < 2; ++s) {
        for (int i = 0; i < ROSTER_SIZE; ++i) {
            const rules::Unit& g = game.units[s][i];
            const rules::Unit& r = rules.units[s][i];
            const std::string at = (s == 0 ? "F" : "E") + std::to_string(i) + ".";
            field(at + "x", g.x, r.x);
            field(at + "y", g.y, r.y);
            field(at + "hp", g.hp, r.hp);
            field(at + "maxHp", g.maxHp, r.maxHp);
            field(at + "mp", g.mp, r.mp);
            field(at + "maxMp", g.maxMp, r.maxMp);
            field(at + "attack", g.attack, r.attack);
            field(at + "defense", g.defense, r.defense);
            field(at + "skill", g.skill, r.skill);
            field(at + "moveRange", g.moveRange, r.moveRange);
            field(at + "attackRange", g.attackRange, r.attackRange);
            field(at + "spell", g.spell, r.spell);
            field(at + "done", g.done, r.done);
            field(at + "removed", g.removed, r.removed);
        }
    }
    field("toMove", game.toMove, rules.toMove);
    field("turn", game.turn, rules.turn);
    field("outcome", game.outcome, rules.outcome);
    field("decidedTurn", game.decidedTurn, rules.decidedTurn);
    field("damageTaken[0]", game.damageTaken[0], rules.damageTaken[0]);
    field("damageTaken[1]", game.damageTaken[1], rules.damageTaken[1]);
    field("lastDamageTurn", game.lastDamageTurn, rules.lastDamageTurn);
    return out;
}

std::string Describe(const Order& o) {
    if (o.index < 0) return "End Turn";
    static const char* const kActions[] = {"Rest", "Attack", "Magic"};
    char text[96];
    std::snprintf(text, sizeof text, "character %d to %d,%d, %s %d", o.index, o.destX, o.destY,
                  kActions[static_cast<int>(o.action)], o.target);
    return text;
}

class RulesDifferentialTest : public GameTest {
  protected:
    // One frame with `key` down (0: none), through the game's one step.
    void Frame(int key = 0) {
        FrameInput input;
        if (key) input.keys[key] = 1;
        StepFrame(input);
    }
    // Up, down, up: a key reader taking over after a change of state arms on a frame it
    // sees the key up.
    void Press(int key) {
        Frame();
        Frame(key);
        Frame();
    }
    // Frames without a key until the state is one of the Friendly-numbered `relative` states.
    void RunUntil(std::initializer_list<int> relative) {
        for (int frame = 0; frame < 5000; ++frame) {
            for (int r : relative) {
                if (GameState % ENEMY_STATES == r && GameState < STATE_HELP) return;
            }
            Frame();
        }
        FAIL() << "stuck in state " << GameState;
    }
    void CursorTo(int x, int y) {
        for (int presses = 0; presses < 4 * MAP_SIZE; ++presses) {
            const int cx = MapCursor.GetColumn(), cy = MapCursor.GetRow();
            if (cx == x && cy == y) return;
            Press(cx < x   ? win::VK_RIGHT
                  : cx > x ? win::VK_LEFT
                  : cy < y ? win::VK_DOWN
                           : win::VK_UP);
        }
        FAIL() << "the cursor did not reach " << x << "," << y << " in state " << GameState;
    }

    // The keys a player presses for the order, from the idle state of the side to move.
    void Carry(const Order& order) {
        const Side side = BattleNow().toMove;
        if (order.index < 0) {
            Press(win::VK_ESCAPE);  // the menu opens on End Turn
            ASSERT_EQ(EscapeMenu.GetSelection(), 0);
            Press(win::VK_RETURN);
            if (!MatchDecided()) Press(win::VK_RETURN);  // the banner
            return;
        }
        const Character& actor = RosterOf(side)[order.index];
        ASSERT_EQ(GameState % ENEMY_STATES, STATE_IDLE);
        CursorTo(actor.x, actor.y);
        if (HasFatalFailure()) return;
        Press(win::VK_RETURN);
        ASSERT_EQ(GameState % ENEMY_STATES, STATE_CHOOSE_DESTINATION) << Describe(order);
        CursorTo(order.destX, order.destY);
        if (HasFatalFailure()) return;
        Press(win::VK_RETURN);
        RunUntil({STATE_AFTER_MOVE_MENU});
        if (HasFatalFailure()) return;
        const int item = order.action == Action::Attack ? 0 : order.action == Action::Magic ? 1 : 3;
        ASSERT_TRUE(AfterMoveMenu.Available(item)) << Describe(order);
        while (AfterMoveMenu.GetSelection() < item) Press(win::VK_DOWN);
        while (AfterMoveMenu.GetSelection() > item) Press(win::VK_UP);
        Press(win::VK_RETURN);
        if (order.action == Action::Rest) return;
        const Character& target = OpponentsOf(side)[order.target];
        CursorTo(target.x, target.y);
        if (HasFatalFailure()) return;
        // The aids' forecast of this blow or spell, checked below against what it does.
        const ShownForecast forecast = ForecastUnderCursor();
        ASSERT_TRUE(forecast.shown) << Describe(order);
        EXPECT_EQ(forecast.spell, order.action == Action::Magic);
        EXPECT_EQ(forecast.target, order.target);
        Press(win::VK_RETURN);
        RunUntil({STATE_IDLE, STATE_RESULT});
        const Character& actor_ = RosterOf(side)[order.index];
        EXPECT_EQ(target.hp, forecast.targetHpAfter) << Describe(order);
        EXPECT_EQ(target.removed, forecast.targetFalls) << Describe(order);
        EXPECT_EQ(actor_.hp, forecast.actorHpAfter) << Describe(order);
        EXPECT_EQ(actor_.removed, forecast.actorFalls) << Describe(order);
        ++forecasts_;
    }

    // Plays `orders` random legal orders from the game as it stands, comparing after each.
    void PlayAndCompare(uint32_t seed, int orders) {
        std::mt19937 random(seed);
        for (int n = 0; n < orders && !MatchDecided(); ++n) {
            const Battle before = BattleNow();
            const std::vector<Order> legal = rules::LegalOrders(before);
            ASSERT_FALSE(legal.empty());
            // Half the time a blow or a spell where there is one, so that matches come to an end.
            std::vector<Order> strikes;
            for (const Order& o : legal) {
                if (o.index >= 0 && o.action != Action::Rest) strikes.push_back(o);
            }
            const std::vector<Order>& from = !strikes.empty() && random() % 2 ? strikes : legal;
            const Order order = from[random() % from.size()];
            Battle expected = before;
            rules::Apply(expected, order);
            Carry(order);
            if (HasFatalFailure()) return;
            const std::string diff = Differences(BattleNow(), expected);
            ASSERT_EQ(diff, "") << "order " << n << " (seed " << seed << "): " << Describe(order);
            ++played_[order.index < 0 ? 0 : 1 + static_cast<int>(order.action)];
        }
        decided_ += MatchDecided() ? 1 : 0;
    }

    // Orders played: End Turns, Rests, Attacks, Magics; and matches played to their end.
    int played_[4] = {};
    int decided_ = 0;
    int forecasts_ = 0;  // forecasts shown and then played

    void LeaveHelp() {
        Frame();  // a key already down on the first frame is not taken
        Press(win::VK_RETURN);
        ASSERT_EQ(GameState, STATE_IDLE);
    }
};

TEST_F(RulesDifferentialTest, TheGameAndTheRulesAgreeOnBothScenarios) {
    for (int scenario : {1, 2}) {
        for (uint32_t seed : {1u, 2u, 3u}) {
            SCOPED_TRACE("scenario " + std::to_string(scenario));
            SetUpGame();
            LeaveHelp();
            if (scenario == 2) {
                LoadNextScenario();
                GameState = STATE_IDLE;
            }
            PlayAndCompare(seed, 1000);
        }
    }
    std::printf(
        "%d End Turns, %d Rests, %d Attacks, %d spells; %d matches to a result; %d "
        "forecasts played\n",
        played_[0], played_[1], played_[2], played_[3], decided_, forecasts_);
    EXPECT_EQ(forecasts_, played_[2] + played_[3]);
}

// What rosters can hold that the game's own never do: hit points at or below zero, no reach,
// spells outside the table or without the magic points, two characters on one tile, a
// character off the map; and trees and water in the way.
TEST_F(RulesDifferentialTest, TheGameAndTheRulesAgreeOnOddRosters) {
    namespace fs = std::filesystem;
    for (const char* folder : {"chars", "maps"}) {
        fs::remove(folder);
        fs::create_directory(folder);
    }
    std::string map;
    for (int row = 0; row < MAP_SIZE; ++row) {
        for (int column = 0; column < MAP_SIZE; ++column) {
            const int code = (column == 7 && row != 4 && row != 10) ? 4
                             : (column + row) % 7 == 0              ? 2
                                                                    : (column * row) % 6;
            map += std::to_string(code == 2 || code == 4 ? code : code % 2 == 0 ? 0 : 5) + " ";
        }
        map += "\n";
    }
    const RosterEntry friendly[8] = {
        {.x = 2, .y = 3, .picture = "knight_blue", .hp = -5, .attack = 40, .defense = 5},
        {.x = 2, .y = 3, .picture = "mage_blue", .mp = 7, .attack = 10, .move = 4, .spell = 1},
        {.x = 3, .y = 5, .picture = "archer_blue", .hp = 1, .attack = 30, .range = 3},
        {.x = 4,
         .y = 6,
         .picture = "cleric_blue",
         .hp = -2,
         .mp = 1,
         .attack = 0,
         .range = 0,
         .spell = 5},
        {.x = 5, .y = 8, .picture = "warlock_blue", .mp = 0, .spell = 3},
        {.x = 1, .y = 9, .picture = "lancer_blue", .attack = 50, .move = 0, .range = 2},
        {.x = 20, .y = 3, .picture = "ranger_blue", .spell = 9},
        {.x = 4,
         .y = 11,
         .picture = "swordsman_blue",
         .hp = 300,
         .attack = 25,
         .defense = 40,
         .move = 6},
    };
    const RosterEntry enemy[8] = {
        {.x = 10, .y = 3, .picture = "knight_red", .hp = 0, .attack = 45, .defense = 10},
        {.x = 11,
         .y = 5,
         .picture = "mage_red",
         .hp = -4,
         .mp = 12,
         .attack = 5,
         .move = 5,
         .spell = 2},
        {.x = 9, .y = 7, .picture = "archer_red", .attack = 35, .range = 4},
        {.x = 12, .y = 9, .picture = "warlock_red", .mp = 5, .spell = 4},
        {.x = 12, .y = 9, .picture = "cleric_red", .hp = 20, .defense = 100},
        {.x = 8, .y = 11, .picture = "lancer_red", .attack = 1000, .move = 6, .range = 2},
        {.x = 2, .y = 3, .picture = "ranger_red", .move = 2},
        {.x = -3, .y = 4, .picture = "swordsman_red"},
    };
    std::string f, e;
    for (const RosterEntry& r : friendly) f += r.Line();
    for (const RosterEntry& r : enemy) e += r.Line();
    for (const char* path : {"maps/boommap.txt", "maps/newmap.txt"}) std::ofstream(path) << map;
    for (const char* path : {"chars/boomfriendly.txt", "chars/friendly.txt"})
        std::ofstream(path) << f;
    for (const char* path : {"chars/boomenemy.txt", "chars/enemy.txt"}) std::ofstream(path) << e;
    for (uint32_t seed : {11u, 12u, 13u, 14u}) {
        SetUpGame();
        LeaveHelp();
        PlayAndCompare(seed, 1000);
    }
    std::printf(
        "%d End Turns, %d Rests, %d Attacks, %d spells; %d matches to a result; %d "
        "forecasts played\n",
        played_[0], played_[1], played_[2], played_[3], decided_, forecasts_);
    EXPECT_EQ(forecasts_, played_[2] + played_[3]);
}

}  // namespace
