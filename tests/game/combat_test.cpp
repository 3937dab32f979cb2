// The exchange between two characters: the integer rules that settle it, the frame-by-frame
// sequence that plays it out, and where its pictures land on the screen.
#include "combat.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "board.h"
#include "game_fixture.h"

namespace {

struct Stats {
    int x = 0, y = 0;
    int hp = 100, maxHp = 100;
    int attack = 0, defense = 0;
    int attackRange = 1;
    int spell = 0, mp = 0;
};

void Arm(Character& c, const Stats& s) {
    c.x = s.x;
    c.y = s.y;
    c.pixelX = s.x * TILE_SIZE;
    c.pixelY = s.y * TILE_SIZE;
    c.hp = s.hp;
    c.maxHp = s.maxHp;
    c.attack = s.attack;
    c.defense = s.defense;
    c.attackRange = s.attackRange;
    c.spell = s.spell;
    c.mp = s.mp;
    c.done = false;
    c.removed = false;
}

class CombatTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        ASSERT_TRUE(Tavrik.Initialize(0, 720, 720));
        Combat.Init();
    }

    // Settles the exchange as the target states do: the rules carry out the order (a spell's
    // cost is paid at once) and the exchange takes its figures from what they did.
    void ResolveAs(bool isSpell, int32_t& attackerHpAfter, int32_t& defenderHpAfter) {
        rules::Battle battle;
        for (auto& side : battle.units) {
            for (rules::Unit& u : side) u.removed = true;
        }
        battle.units[FRIENDLY][0] = attacker;
        battle.units[ENEMY][0] = defender;
        const rules::Action action = isSpell ? rules::Action::Magic : rules::Action::Attack;
        const rules::Events events = rules::Apply(battle, {0, attacker.x, attacker.y, action, 0});
        attacker.SetMp(battle.units[FRIENDLY][0].mp);
        Combat.Resolve(events, attacker, defender, attackerHpAfter, defenderHpAfter);
    }

    // Resolves the exchange as the target states do, then plays it as the exchange states do,
    // one Step per frame, until it ends or `limit` frames have gone by.
    struct Played {
        int calls = 0;
        int endingCall = 0;  // the call that returned true, 0 if none
        int trueCount = 0;
        std::array<bool, 10> seen{};
    };
    Played Play(bool isSpell, int limit = 2000) {
        int32_t attackerHpAfter = 0, defenderHpAfter = 0;
        if (isSpell) {
            ResolveAs(true, attackerHpAfter, defenderHpAfter);
        } else {
            ResolveAs(false, attackerHpAfter, defenderHpAfter);
        }
        Played played;
        while (played.calls < limit && played.endingCall == 0) {
            ++played.calls;
            if (Combat.Step(attacker, defender, attackerHpAfter, defenderHpAfter, isSpell)) {
                ++played.trueCount;
                played.endingCall = played.calls;
            }
            played.seen[Combat.phase] = true;
        }
        return played;
    }

    // Steps a melee exchange until the phase is `phase`; returns the calls it took.
    int StepUntil(int phase, int32_t attackerHpAfter, int32_t defenderHpAfter) {
        int calls = 0;
        while (Combat.phase != phase && calls < 1000) {
            Combat.Step(attacker, defender, attackerHpAfter, defenderHpAfter, false);
            ++calls;
        }
        return calls;
    }

    Character attacker, defender;
};

// ---- Resolution ----------------------------------------------------------------------------

TEST_F(CombatTest, MeleeSettlesDamageCounterAndHitPoints) {
    struct Case {
        const char* name;
        Stats attacker, defender;
        int damage, counterDamage, attackerHpAfter, defenderHpAfter;
    };
    const Case cases[] = {
        {"blocked blow still answered",
         {.x = 2, .y = 3, .hp = 40, .attack = 10, .defense = 4},
         {.x = 3, .y = 3, .hp = 30, .attack = 9, .defense = 12},
         0,
         5,
         35,
         30},
        {"dying defender does not strike back",
         {.x = 2, .y = 3, .hp = 20, .attack = 15, .defense = 5},
         {.x = 2, .y = 4, .hp = 8, .attack = 9, .defense = 5, .attackRange = 1},
         10,
         4,
         20,
         0},
        {"ranged attack out of the defender's reach",
         {.x = 2, .y = 3, .hp = 20, .attack = 15, .defense = 5, .attackRange = 3},
         {.x = 4, .y = 4, .hp = 50, .attack = 30, .defense = 5, .attackRange = 1},
         10,
         0,
         20,
         40},
        {"long reach answers at distance 1",
         {.x = 2, .y = 3, .hp = 20, .attack = 15, .defense = 5},
         {.x = 1, .y = 3, .hp = 50, .attack = 9, .defense = 5, .attackRange = 2},
         10,
         4,
         16,
         40},
        {"counter clamps the attacker at 0",
         {.x = 2, .y = 3, .hp = 3, .attack = 6, .defense = 0},
         {.x = 2, .y = 2, .hp = 50, .attack = 9, .defense = 5},
         1,
         9,
         0,
         49},
        // A roster file may hold any 32-bit values; the differences leave the int range.
        {"attack minus defense beyond the int range",
         {.x = 2, .y = 3, .hp = 100, .attack = INT32_MAX, .defense = INT32_MIN},
         {.x = 2, .y = 2, .hp = 50, .attack = INT32_MAX, .defense = INT32_MIN},
         INT32_MAX,
         INT32_MAX,
         100,
         0},
        {"counter beyond the int range",
         {.x = 2, .y = 3, .hp = 100, .attack = 0, .defense = -5},
         {.x = 2, .y = 2, .hp = 50, .attack = INT32_MAX, .defense = 0},
         0,
         INT32_MAX,
         0,
         50},
        {"defender with hit points at the bottom of the int range",
         {.x = 2, .y = 3, .hp = 100, .attack = 10, .defense = 0},
         {.x = 2, .y = 2, .hp = INT32_MIN, .attack = 0, .defense = 0},
         10,
         0,
         100,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Arm(attacker, c.attacker);
        Arm(defender, c.defender);
        int32_t attackerHpAfter = -1, defenderHpAfter = -1;
        ResolveAs(false, attackerHpAfter, defenderHpAfter);
        EXPECT_EQ(Combat.damage, c.damage);
        EXPECT_EQ(Combat.counterDamage, c.counterDamage);
        EXPECT_EQ(attackerHpAfter, c.attackerHpAfter);
        EXPECT_EQ(defenderHpAfter, c.defenderHpAfter);
        // Hit points change only while the exchange plays.
        EXPECT_EQ(attacker.hp, c.attacker.hp);
        EXPECT_EQ(defender.hp, c.defender.hp);
        EXPECT_EQ((std::array{Combat.attackerColumn, Combat.attackerRow, Combat.defenderColumn,
                              Combat.defenderRow}),
                  (std::array{c.attacker.x, c.attacker.y, c.defender.x, c.defender.y}));
    }
}

TEST_F(CombatTest, SpellsDealFixedDamageAndSpendMagic) {
    struct Case {
        const char* name;
        Stats caster, target;
        int damage, mpAfter, targetHpAfter;
    };
    const Case cases[] = {
        {"Pierce with its last point",
         {.hp = 20, .spell = 5, .mp = 1},
         {.y = 1, .hp = 10},
         12,
         0,
         0},
        {"Dissolve ignores defense",
         {.hp = 20, .spell = 3, .mp = 5},
         {.y = 1, .hp = 30, .defense = 99},
         38,
         0,
         0},
        {"Incinerate",
         {.hp = 20, .spell = 1, .mp = 7},
         {.x = 3, .hp = 100, .defense = 20},
         32,
         2,
         68},
        {"no spell", {.hp = 20, .spell = 0, .mp = 4}, {.y = 1, .hp = 30}, 0, 4, 30},
        {"unknown code", {.hp = 20, .spell = 9, .mp = 4}, {.y = 1, .hp = 30}, 0, 4, 30},
        {"target with hit points at the bottom of the int range",
         {.hp = 20, .spell = 5, .mp = 1},
         {.y = 1, .hp = INT32_MIN},
         12,
         0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Arm(attacker, c.caster);
        Arm(defender, c.target);
        Combat.counterDamage = 7;
        int32_t casterHpAfter = -1, targetHpAfter = -1;
        ResolveAs(true, casterHpAfter, targetHpAfter);
        EXPECT_EQ(Combat.damage, c.damage);
        EXPECT_EQ(attacker.mp, c.mpAfter);
        EXPECT_EQ(targetHpAfter, c.targetHpAfter);
        EXPECT_EQ(casterHpAfter, c.caster.hp);
        EXPECT_EQ(Combat.counterDamage, 7);  // a spell has no counter to settle
        EXPECT_EQ(defender.hp, c.target.hp);
    }
}

// ---- The sequence --------------------------------------------------------------------------

// Init leaves tick at 0, so the k-th Step of the first exchange runs with tick k until a death
// phase adds its extra count. A slash needs 16 advances, one on each multiple of 3; a figure
// rises 20 pixels, one on each even tick; the drain takes one frame per step; a settled bar
// waits 30 frames.
TEST_F(CombatTest, WholeExchangeTakesItsFrameCountAndEndsOnce) {
    struct Case {
        const char* name;
        Stats attacker, defender;
        int frames;
    };
    const Case cases[] = {
        // 1 start; slash 2..49 (advances at ticks 3..48, leaves on 49); figure 50..89
        // (rises at 50..88, leaves on 89); drain 100 -> 95 in 90..94; pause 95..124; the
        // defender cannot reach back, so 125 ends the phase and 126 ends the exchange.
        {"no counter", {.attack = 5}, {.x = 1, .attackRange = 0}, 126},
        // As above to 125, which starts the counter. Slash 126..172 (126 is a multiple of 3:
        // advances at 126..171, leaves on 172); figure 173..213 (rises at 174..212, leaves on
        // 213); drain 100 -> 97 in 214..216; pause 217..246; 247 ends the phase, 248 the
        // exchange.
        {"counter", {.attack = 5, .defense = 2}, {.x = 1, .attack = 5}, 248},
        // To 89 as above; drain 2 -> 0 in 90..91; pause 92..121; 122 starts the death with
        // tick 122. Each death frame adds 2: the spin's 70 frames are 123..192 (tick 262).
        // Frame 192 + j has tick 262 + 2j, a multiple of 5 for j = 4, 9, ..., 34: the
        // explosion's 7th advance is on frame 226, 227 leaves, 228 ends the exchange.
        {"defender dies", {.attack = 5}, {.x = 1, .hp = 2, .attack = 50}, 228},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Combat.Init();
        Arm(attacker, c.attacker);
        Arm(defender, c.defender);
        const Played played = Play(false, c.frames + 1);
        EXPECT_EQ(played.endingCall, c.frames);
        EXPECT_EQ(played.trueCount, 1);
        EXPECT_EQ(Combat.phase, 0);
        EXPECT_TRUE(attacker.done);
    }
}

TEST_F(CombatTest, ZeroDamagePlaysEverythingAndStillMeetsTheCounter) {
    struct Case {
        int reach;
        int phaseAfterBar;
    };
    for (const Case c : {Case{1, 5}, Case{0, 9}}) {
        SCOPED_TRACE(c.reach);
        Combat.phase = 0;
        Arm(attacker, {.hp = 40, .attack = 3});
        Arm(defender, {.x = 1, .hp = 30, .maxHp = 60, .defense = 10, .attackRange = c.reach});
        int32_t attackerHpAfter = 0, defenderHpAfter = 0;
        ResolveAs(false, attackerHpAfter, defenderHpAfter);
        EXPECT_GT(StepUntil(2, attackerHpAfter, defenderHpAfter), 45);  // the slash played
        EXPECT_STREQ(Combat.numberText, "0");
        EXPECT_GT(StepUntil(3, attackerHpAfter, defenderHpAfter), 38);  // the figure rose
        EXPECT_EQ(Combat.barFill.width, 50);
        // 30 frames of pause, then the frame that decides what follows.
        EXPECT_EQ(StepUntil(c.phaseAfterBar, attackerHpAfter, defenderHpAfter), 31);
        EXPECT_EQ(defender.hp, 30);
        EXPECT_EQ(Combat.barFill.width, 50);
    }
}

TEST_F(CombatTest, AttackerFellByTheCounterIsRemovedAndDone) {
    Arm(attacker, {.x = 4, .y = 4, .hp = 6, .attack = 20, .defense = 0});
    Arm(defender, {.x = 4, .y = 5, .hp = 50, .attack = 10, .defense = 0});
    const Played played = Play(false);
    EXPECT_EQ(played.trueCount, 1);
    for (int phase : {5, 6, 7, 8}) EXPECT_TRUE(played.seen[phase]) << phase;
    EXPECT_TRUE(attacker.removed);
    EXPECT_EQ(attacker.x, -1);
    EXPECT_EQ(attacker.hp, 0);
    EXPECT_TRUE(attacker.done);
    EXPECT_FALSE(defender.removed);
    EXPECT_EQ(defender.hp, 30);
}

TEST_F(CombatTest, SpellsNeverPlayTheCounter) {
    for (int targetHp : {100, 10}) {
        SCOPED_TRACE(targetHp);
        Arm(attacker, {.hp = 20, .spell = 4, .mp = 3});
        Arm(defender, {.x = 1, .hp = targetHp, .attack = 50, .attackRange = 5});
        const Played played = Play(true);
        EXPECT_EQ(played.trueCount, 1);
        for (int phase : {5, 6, 7, 8}) EXPECT_FALSE(played.seen[phase]) << phase;
        EXPECT_EQ(played.seen[4], targetHp <= 24);
        EXPECT_EQ(defender.hp, std::max(targetHp - 24, 0));
        EXPECT_EQ(attacker.hp, 20);
        EXPECT_EQ(attacker.mp, 0);
        EXPECT_TRUE(attacker.done);
    }
}

TEST_F(CombatTest, DrainStepIsOneHundredthOfMaxHpButAtLeastOne) {
    struct Case {
        int maxHp, hp, target, hpAfterOneFrame;
    };
    const Case cases[] = {
        {99, 99, 0, 98},    {150, 150, 0, 149},   {200, 200, 0, 198},
        {250, 250, 0, 248}, {200, 101, 100, 100},  // never below the target
        {0, 10, 0, 9},      {-300, 10, 0, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxHp);
        Arm(defender, {.x = 1, .hp = c.hp, .maxHp = c.maxHp});
        Combat.phase = 3;
        Combat.Step(attacker, defender, attacker.hp, c.target, false);
        EXPECT_EQ(defender.hp, c.hpAfterOneFrame);
        EXPECT_EQ(Combat.phase, 3);
    }
}

TEST_F(CombatTest, HealthBarWidthIsTheTruncatedPercentage) {
    struct Case {
        int hp, maxHp, width;
    };
    const Case cases[] = {
        {29, 100, 28},  // 0.29 * 100 is just under 29
        {100, 100, 100}, {50, 150, 33}, {0, 100, 0},
        {10, 0, 0},      {10, -5, 0},   {150, 100, 100},  // an empty bar, or a full track
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hp << " of " << c.maxHp);
        Combat.UpdateHealthBar(c.hp, c.maxHp);
        EXPECT_EQ(Combat.barFill.width, c.width);
        EXPECT_EQ(Combat.barFill.height, 20);
        EXPECT_EQ(Combat.barFill.purpose, DRAW_SOLID);
    }
}

// ---- Drawing -------------------------------------------------------------------------------

// Each phase's frame against the same pictures drawn by hand where they belong, with the view
// scrolled to (2, 1): the defender's tile (7, 5) is at (300, 240), the attacker's (6, 5) at
// (240, 240).
TEST_F(CombatTest, EachPhaseDrawsItsPicturesAtItsTile) {
    using Frame = std::vector<uint16_t>;
    auto capture = [this](const std::function<void()>& draw) {
        DrawFrame(draw);
        return Frame(Tavrik.frame, Tavrik.frame + Tavrik.width * Tavrik.height);
    };
    auto bar = [](int frameX, int trackX, int y) {
        return [=] {
            Tavrik.DrawSolid(frameX, y, &Combat.barFrame);
            Tavrik.DrawSolid(trackX, y + 10, &Combat.barTrack);
            Tavrik.DrawSolid(trackX, y + 10, &Combat.barFill);
        };
    };
    auto masked = [](Image* image, int x, int y) {
        return [=] { Tavrik.DrawMasked(x, y, image); };
    };
    struct Case {
        const char* name;
        int phase, countdown, animFrame, defenderColumn;
        std::function<void()> expected;
    };
    Image* spin = &Combat.slashFrames[16];  // any masked picture stands in for the character
    const Case cases[] = {
        {"idle", 0, 0, 0, 7, [] {}},
        {"over", 9, 0, 0, 7, [] {}},
        {"slash on the defender", 1, 0, 7, 7, masked(&Combat.slashFrames[7], 300, 240)},
        {"slash on the attacker", 5, 0, 3, 7, masked(&Combat.slashFrames[3], 240, 240)},
        {"figure", 2, 0, 0, 7, [] { Combat.font.DrawNumber("38", 300, 233); }},
        {"counter figure", 6, 0, 0, 7, [] { Combat.font.DrawNumber("38", 300, 233); }},
        {"spin", 4, 12, 2, 7, masked(spin, 300, 240)},
        {"explosion", 4, 0, 5, 7, masked(&Combat.explosionFrames[5], 240, 180)},
        {"attacker's explosion", 8, 0, 6, 7, masked(&Combat.explosionFrames[6], 180, 180)},
        {"bar right of the defender", 3, 0, 0, 7, bar(360, 370, 240)},
        {"bar right in the third-to-last column", 3, 0, 0, 11, bar(600, 610, 240)},
        {"bar left in the second-to-last column", 3, 0, 0, 12, bar(480, 490, 240)},
        {"bar left in the last column", 3, 0, 0, 13, bar(540, 550, 240)},
        {"attacker's bar", 7, 0, 0, 12, bar(300, 310, 240)},
    };
    const Frame blank = capture([] {});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Combat.attackerColumn = 6;
        Combat.attackerRow = 5;
        Combat.defenderColumn = c.defenderColumn;
        Combat.defenderRow = 5;
        Combat.phase = c.phase;
        Combat.countdown = c.countdown;
        Combat.animFrame = c.animFrame;
        Combat.dyingPicture = spin;
        Combat.numberX = 7 * 60;
        Combat.numberY = 5 * 60 - 7;
        std::strcpy(Combat.numberText, "38");
        Combat.UpdateHealthBar(40, 100);
        const Frame expected = capture(c.expected);
        const Frame drawn = capture([] { Combat.Draw(2, 1); });
        EXPECT_EQ(c.phase == 0 || c.phase == 9, expected == blank);
        EXPECT_TRUE(drawn == expected);
    }
}

}  // namespace
