// The rules on their own: orders and what they do, the end of a turn and of a match, on small
// battles built by hand.
#include "battle.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

using rules::Action;
using rules::Battle;
using rules::EventKind;
using rules::Order;
using rules::Unit;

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
    return u;
}

// Open grass, Friendly to move; slots not given are off the field.
Battle Board(std::vector<Unit> friendly, std::vector<Unit> enemy) {
    Battle b;
    for (auto& side : b.units) {
        for (Unit& u : side) {
            u.removed = true;
            u.x = u.y = -1;
        }
    }
    for (size_t i = 0; i < friendly.size(); ++i) b.units[FRIENDLY][i] = friendly[i];
    for (size_t i = 0; i < enemy.size(); ++i) b.units[ENEMY][i] = enemy[i];
    return b;
}

std::vector<EventKind> Kinds(const rules::Events& events) {
    std::vector<EventKind> kinds;
    for (const rules::Event& e : events) kinds.push_back(e.kind);
    return kinds;
}

// A counter-attack that kills removes the attacker; a spell spends its cost and provokes no
// answer; the tallies count hit points actually lost.
TEST(RulesTest, AnExchangeFollowsItsArithmetic) {
    const Battle start =
        Board({Fighter(5, 5, 50, 30, 5, 3, 1), Fighter(4, 4, 40, 5, 5, 3, 1, 4, 3)},
              {Fighter(6, 5, 300, 60, 20, 0, 1)});
    Battle melee = start;
    ASSERT_TRUE(rules::IsLegal(melee, {0, 5, 5, Action::Attack, 0}));
    const rules::Events blow = rules::Apply(melee, {0, 5, 5, Action::Attack, 0});
    EXPECT_EQ(Kinds(blow), (std::vector{EventKind::Struck, EventKind::Countered, EventKind::Fell}));
    EXPECT_EQ(blow.begin()[0].amount, 10);
    EXPECT_EQ(blow.begin()[1].amount, 55);
    EXPECT_EQ(melee.units[ENEMY][0].hp, 290);
    EXPECT_TRUE(melee.units[FRIENDLY][0].removed);
    EXPECT_EQ(melee.units[FRIENDLY][0].x, -1);
    EXPECT_TRUE(melee.units[FRIENDLY][0].done);
    EXPECT_EQ(melee.damageTaken[FRIENDLY], 50);  // 55 dealt, 50 there to lose
    EXPECT_EQ(melee.damageTaken[ENEMY], 10);
    EXPECT_EQ(melee.lastDamageTurn, 1);

    Battle spell = start;
    ASSERT_TRUE(rules::IsLegal(spell, {1, 6, 4, Action::Magic, 0}));
    const rules::Events cast = rules::Apply(spell, {1, 6, 4, Action::Magic, 0});
    EXPECT_EQ(Kinds(cast), (std::vector{EventKind::Moved, EventKind::Cast}));
    EXPECT_EQ(spell.units[ENEMY][0].hp, 300 - 24);  // Shockblade, whatever the defense
    EXPECT_EQ(spell.units[FRIENDLY][1].mp, 0);
    EXPECT_EQ(spell.units[FRIENDLY][1].hp, 40);
    EXPECT_TRUE(spell.units[FRIENDLY][1].done);
    // Forecast says the same without changing the battle.
    Battle forecast = start;
    EXPECT_EQ(Kinds(rules::Forecast(forecast, {1, 6, 4, Action::Magic, 0})), Kinds(cast));
    EXPECT_EQ(forecast, start);
}

// The health bar drains to the settled figure; a character already at or below it keeps its own
// hit points, and one at 0 or below leaves the field, as the exchange plays it.
TEST(RulesTest, HitPointsAfterAnExchangeAreTheLowerOfTheTwo) {
    Battle b = Board({Fighter(5, 5, 50, 30, 5)}, {Fighter(5, 6, -7, 0, 100)});
    const rules::Events events = rules::Apply(b, {0, 5, 5, Action::Attack, 0});
    EXPECT_EQ(Kinds(events), (std::vector{EventKind::Struck, EventKind::Fell, EventKind::Decided}));
    EXPECT_EQ(b.units[ENEMY][0].hp, -7);
    EXPECT_EQ(b.damageTaken[ENEMY], 0);
    EXPECT_EQ(b.lastDamageTurn, 0);  // nobody lost a hit point
    EXPECT_EQ(b.outcome, MATCH_FRIENDLY_WON);
    EXPECT_EQ(b.decidedTurn, 1);
}

// Hit points lost, never less than none, held at the largest int whatever a roster holds.
TEST(RulesTest, TalliesHoldAtTheLargestInt) {
    Battle b = Board({Fighter(5, 5, INT_MAX, INT_MAX, INT_MIN), Fighter(9, 9, 1, 0, 0)},
                     {Fighter(5, 6, INT_MAX, INT_MAX, INT_MIN, 3, 1), Fighter(1, 1, 1, 0, 0)});
    rules::Apply(b, {0, 5, 5, Action::Attack, 0});
    EXPECT_EQ(b.damageTaken[ENEMY], INT_MAX);
    EXPECT_EQ(b.units[ENEMY][0].hp, 0);
    EXPECT_TRUE(b.units[ENEMY][0].removed);
}

// End Turn hands over and frees the side's characters, until the 20th whole turn without damage:
// that one draws the match instead.
TEST(RulesTest, TwentyQuietTurnsDrawAtTheEndOfTheTwentieth) {
    struct Case {
        int32_t turn, lastDamage;
        bool drawn;
    };
    for (const Case c : {Case{19, 0, false}, Case{20, 0, true}, Case{20, 1, false},
                         Case{21, 1, true}, Case{INT_MAX, INT_MAX - 1, false}}) {
        SCOPED_TRACE(std::to_string(c.turn) + " after " + std::to_string(c.lastDamage));
        Battle b = Board({Fighter(1, 1, 10, 1, 1)}, {Fighter(9, 9, 10, 1, 1)});
        b.turn = c.turn;
        b.lastDamageTurn = c.lastDamage;
        b.units[FRIENDLY][0].done = true;
        const rules::Events events = rules::Apply(b, Order{});
        ASSERT_EQ(events.size(), 1);
        if (c.drawn) {
            EXPECT_EQ(events.begin()->kind, EventKind::Decided);
            EXPECT_EQ(b.outcome, MATCH_DRAWN);
            EXPECT_EQ(b.decidedTurn, c.turn);
            EXPECT_EQ(b.toMove, FRIENDLY);  // a draw's screen is Friendly's
            EXPECT_TRUE(rules::LegalOrders(b).empty());
        } else {
            EXPECT_EQ(events.begin()->kind, EventKind::TurnEnded);
            EXPECT_EQ(b.outcome, MATCH_OPEN);
            EXPECT_EQ(b.toMove, ENEMY);
            EXPECT_EQ(b.turn, c.turn == INT_MAX ? INT_MAX : c.turn + 1);
            EXPECT_FALSE(b.units[FRIENDLY][0].done);
        }
    }
}

// Enter on a tile reaches its last character of the side, and an opponent on it takes the
// Enter from both: only the character that Enter selects can be given an order.
TEST(RulesTest, OnlyTheCharacterEnterSelectsCanAct) {
    Battle b = Board({Fighter(5, 5, 10, 1, 1), Fighter(5, 5, 10, 1, 1), Fighter(7, 7, 10, 1, 1)},
                     {Fighter(7, 7, 10, 1, 1), Fighter(12, 12, 10, 1, 1)});
    EXPECT_FALSE(rules::CanAct(b, FRIENDLY, 0));
    EXPECT_TRUE(rules::CanAct(b, FRIENDLY, 1));
    EXPECT_FALSE(rules::CanAct(b, FRIENDLY, 2));
    for (const Order& o : rules::LegalOrders(b)) EXPECT_TRUE(o.index == 1 || o.index == -1);
    EXPECT_FALSE(rules::IsLegal(b, {0, 5, 6, Action::Rest, -1}));
}

// The hash tells battles apart by every field and is the same for equal ones.
TEST(RulesTest, TheHashCoversTheWholeValue) {
    const Battle a = Board({Fighter(1, 1, 10, 1, 1)}, {Fighter(9, 9, 10, 1, 1)});
    Battle b = a;
    EXPECT_EQ(rules::Hash(a), rules::Hash(b));
    const std::vector<void (*)(Battle&)> changes = {
        [](Battle& x) { x.terrain[224] = 4; },
        [](Battle& x) { x.units[1][7].skill = 1; },
        [](Battle& x) { x.units[0][0].done = true; },
        [](Battle& x) { x.toMove = ENEMY; },
        [](Battle& x) { x.turn = 2; },
        [](Battle& x) { x.outcome = MATCH_DRAWN; },
        [](Battle& x) { x.decidedTurn = 3; },
        [](Battle& x) { x.damageTaken[1] = 1; },
        [](Battle& x) { x.lastDamageTurn = 1; },
    };
    for (auto change : changes) {
        b = a;
        change(b);
        EXPECT_NE(rules::Hash(a), rules::Hash(b));
    }
}

}  // namespace
