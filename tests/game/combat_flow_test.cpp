// Whole exchanges played through the real entry point: a player walks up, attacks or casts,
// and the game runs the exchange one step per frame until play returns to browsing. The
// watcher below looks at the game after every frame, so the frame counts are exact.
#include <gtest/gtest.h>

#include <array>

#include "after_move_menu.h"
#include "combat.h"
#include "roster.h"
#include "scenario_fixture.h"

using namespace win;

namespace {

// Every value the exchanges below depend on is set here: attack 30 against defense 10 does 20
// damage either way. Friendly 0 (the fighter) starts on the cursor's start tile (5, 6), so
// walking it 3 right and 1 down puts it next to Enemy 0 at (8, 8).
std::string Friendly(const RosterEntry& fighter, const RosterEntry& caster) {
    std::string roster = fighter.Line() + caster.Line();
    for (int i = 2; i < 8; ++i) {
        roster += RosterEntry{.x = 5 + i, .y = 14, .name = "F", .picture = "archer_blue"}.Line();
    }
    return roster;
}
std::string Enemy(const RosterEntry& foe, const RosterEntry& second) {
    std::string roster = foe.Line() + second.Line();
    for (int i = 2; i < 8; ++i) {
        roster += RosterEntry{.x = 5 + i, .y = 0, .name = "E", .picture = "archer_red"}.Line();
    }
    return roster;
}

const RosterEntry kFighter{.x = 5, .y = 6, .name = "Aldric", .move = 4};
const RosterEntry kCaster{
    .x = 2, .y = 2, .name = "Tessa", .picture = "cleric_blue", .hp = 80, .mp = 15, .spell = 2};
const RosterEntry kFoe{.x = 8, .y = 8, .name = "Foe", .picture = "knight_red"};
const RosterEntry kNear{.x = 2, .y = 5, .name = "Near", .picture = "knight_red"};

// What happened between the Enter that confirmed the target and the return to browsing.
struct Watched {
    long confirmed = -1;  // the frame that resolved the exchange and entered the playing state
    long over = -1;       // the frame whose step ended it and went back to browsing
    std::array<bool, 10> phases{};
    // Both hit points on the first frame of the counter-attack (phase 5), if there was one.
    int defenderHpAtCounter = -1, attackerHpAtCounter = -1;
    long Frames() const { return over - confirmed; }
};

class CombatFlowTest : public ScenarioTest {
  protected:
    // Presses Enter on the target and watches every frame until the exchange is over (or
    // `limit` frames have gone by). `side` is the acting side: 0 Friendly, 1 Enemy.
    void ConfirmAndWatch(int side, int playingState, Character* actor, Character* target,
                         int limit = 450) {
        const int base = side * ENEMY_STATES;
        host.KeyDown(VK_RETURN);
        for (int i = 0; i < limit; ++i) {
            if (i == 2) host.KeyUp(VK_RETURN);  // released long before the exchange ends
            host.RunFrames(1);
            host.Call([this, base, playingState, actor, target] {
                Watched& w = watched;
                if (w.over >= 0) return;
                if (w.confirmed < 0) {
                    if (GameState == base + playingState) w.confirmed = host.frameCount;
                    return;
                }
                w.phases[Combat.phase] = true;
                if (Combat.phase == 5 && w.defenderHpAtCounter < 0) {
                    w.defenderHpAtCounter = target->hp;
                    w.attackerHpAtCounter = actor->hp;
                }
                if (GameState == base + STATE_IDLE) w.over = host.frameCount;
            });
        }
    }

    Watched watched;
};

// Step calls of one exchange from a freshly started game, so that the exchange counter starts
// at 0 and the k-th step runs with count k (two per step once a death spins): 1 starts; the
// slash runs 2..49 and the figure 50..89 (Combat's own tests go through these); then the bar
// drains one hit point per frame below 200 maxHp and rests 30 frames.

TEST_F(CombatFlowTest, MeleeWithACounterAttackLeavesBothHurtAndTheAttackerDone) {
    WriteScenario(Friendly(kFighter, kCaster), Enemy(kFoe, kNear));
    LeaveHelp();
    MoveSelected(3, 1);  // to (8, 7), above the foe
    Expect([] { EXPECT_EQ(AfterMoveMenu.GetSelection(), 0); });
    Press(VK_RETURN);  // Attack
    ExpectState(STATE_CHOOSE_ATTACK_TARGET);
    MoveCursor(0, 1);  // the foe at (8, 8)
    ConfirmAndWatch(0, STATE_ATTACK_PLAYING, &FriendlyRoster[0], &EnemyRoster[0]);
    Expect([this] {
        // The foe drains 100 -> 80 in 90..109 and rests 110..139; 140 starts the counter,
        // whose slash runs 141..186 and leaves on 187 (its advances fall on the multiples of 3
        // from 141), whose figure rises on the even counts 188..226 and settles on 227. The
        // fighter drains 100 -> 80 in 228..247, rests 248..277; 278 ends the phase and 279
        // the exchange.
        EXPECT_EQ(watched.Frames(), 279);
        for (int phase : {1, 2, 3, 5, 6, 7}) EXPECT_TRUE(watched.phases[phase]) << phase;
        for (int phase : {4, 8}) EXPECT_FALSE(watched.phases[phase]) << phase;
        // The counter starts once the foe's bar has settled at its final value.
        EXPECT_EQ(watched.defenderHpAtCounter, 80);
        EXPECT_EQ(watched.attackerHpAtCounter, 100);

        EXPECT_EQ(GameState, STATE_IDLE);
        EXPECT_EQ(Combat.phase, 0);
        const Character& fighter = FriendlyRoster[0];
        const Character& foe = EnemyRoster[0];
        EXPECT_EQ(fighter.hp, 80);
        EXPECT_EQ(foe.hp, 80);
        EXPECT_TRUE(fighter.done);
        EXPECT_EQ(fighter.facing, 4);
        EXPECT_FALSE(foe.done);
        EXPECT_FALSE(fighter.removed);
        EXPECT_FALSE(foe.removed);
        EXPECT_EQ(fighter.x, 8);
        EXPECT_EQ(fighter.y, 7);
    });
    // The fighter has acted: Enter on it now only opens its panel.
    MoveCursor(0, -1);
    Press(VK_RETURN);
    ExpectState(STATE_FRIENDLY_PANEL);
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_TRUE(host.messageBoxes.empty());
}

TEST_F(CombatFlowTest, DefenderKilledByTheBlowLeavesTheFieldWithoutStrikingBack) {
    // 20 hit points: the 20 damage kills the foe, which would otherwise strike back for 20.
    RosterEntry foe = kFoe;
    foe.hp = 20;
    WriteScenario(Friendly(kFighter, kCaster), Enemy(foe, kNear));
    LeaveHelp();
    MoveSelected(3, 1);
    Press(VK_RETURN);  // Attack
    MoveCursor(0, 1);
    ConfirmAndWatch(0, STATE_ATTACK_PLAYING, &FriendlyRoster[0], &EnemyRoster[0]);
    Expect([this] {
        // The foe drains 20 -> 0 in 90..109 and rests 110..139; 140 removes it and starts the
        // death with count 140. From then on each step counts twice: the 70 frames of the
        // spin are 141..210 (count 280 on 210), the explosion advances when the count is a
        // multiple of 5, which is every fifth frame from 215, reaches its last picture on 245,
        // and 246 ends the phase; 247 ends the exchange.
        EXPECT_EQ(watched.Frames(), 247);
        EXPECT_TRUE(watched.phases[4]);
        for (int phase : {5, 6, 7, 8}) EXPECT_FALSE(watched.phases[phase]) << phase;

        EXPECT_EQ(GameState, STATE_IDLE);
        const Character& fighter = FriendlyRoster[0];
        const Character& fallen = EnemyRoster[0];
        EXPECT_EQ(fallen.hp, 0);
        EXPECT_TRUE(fallen.removed);
        EXPECT_EQ(fallen.x, -1);
        EXPECT_EQ(fighter.hp, 100);
        EXPECT_TRUE(fighter.done);
        EXPECT_FALSE(fighter.removed);
    });
    // The fallen foe's tile is empty now: Enter there does nothing.
    Press(VK_RETURN);
    ExpectState(STATE_IDLE);
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_TRUE(host.messageBoxes.empty());
}

TEST_F(CombatFlowTest, EnemyAttackerKilledByTheCounterIsRemovedAndStillDone) {
    // The Enemy side attacks on its turn: a frail attacker against the fighter, which strikes
    // back for 20 and kills it.
    RosterEntry frail = kFoe;
    frail.hp = 15;
    frail.move = 4;
    WriteScenario(Friendly(kFighter, kCaster), Enemy(frail, kNear));
    LeaveHelp();
    Press(VK_ESCAPE);
    Press(VK_RETURN);  // End Turn
    Press(VK_RETURN);  // the banner
    ExpectState(ENEMY_STATES + STATE_IDLE);
    MoveCursor(3, 2);         // the frail attacker at (8, 8)
    MoveSelected(-3, -1, 1);  // to (5, 7), below the fighter at (5, 6)
    Press(VK_RETURN);         // Attack
    ExpectState(ENEMY_STATES + STATE_CHOOSE_ATTACK_TARGET);
    MoveCursor(0, -1);
    ConfirmAndWatch(1, STATE_ATTACK_PLAYING, &EnemyRoster[0], &FriendlyRoster[0]);
    Expect([this] {
        EXPECT_EQ(TargetFriendly, 0);
        // The fighter drains 100 -> 80 in 90..109, rests 110..139, the counter runs as in the
        // first test to 227; the attacker drains 15 -> 0 in 228..242, rests 243..272; 273
        // starts its death with count 273: the spin is 274..343 (count 413 on 343), the
        // explosion advances every fifth frame from 344 and reaches its last picture on 374;
        // 375 ends the phase and 376 the exchange.
        EXPECT_EQ(watched.Frames(), 376);
        for (int phase : {5, 6, 7, 8}) EXPECT_TRUE(watched.phases[phase]) << phase;
        EXPECT_FALSE(watched.phases[4]);

        EXPECT_EQ(GameState, ENEMY_STATES + STATE_IDLE);
        const Character& attacker = EnemyRoster[0];
        const Character& fighter = FriendlyRoster[0];
        EXPECT_EQ(attacker.hp, 0);
        EXPECT_TRUE(attacker.removed);
        EXPECT_TRUE(attacker.done);
        EXPECT_EQ(fighter.hp, 80);
        EXPECT_FALSE(fighter.removed);
        EXPECT_FALSE(fighter.done);
    });
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_TRUE(host.messageBoxes.empty());
}

TEST_F(CombatFlowTest, SpellHurtsWithoutACounterAndSpendsMagic) {
    WriteScenario(Friendly(kFighter, kCaster), Enemy(kFoe, kNear));
    LeaveHelp();
    MoveCursor(-3, -4);  // the caster at (2, 2), which stays where it is
    MoveSelected(0, 0);
    Press(VK_RETURN);  // Magic
    ExpectState(STATE_CHOOSE_SPELL_TARGET);
    MoveCursor(0, 3);  // "Near" at (2, 5), 3 steps away; it could strike back in melee
    ConfirmAndWatch(0, STATE_SPELL_PLAYING, &FriendlyRoster[1], &EnemyRoster[1]);
    Expect([this] {
        // Disrupt does 29 whatever the defense: the target drains 100 -> 71 in 90..118 and
        // rests 119..148; 149 ends the phase and 150 the exchange.
        EXPECT_EQ(watched.Frames(), 150);
        for (int phase : {4, 5, 6, 7, 8}) EXPECT_FALSE(watched.phases[phase]) << phase;

        EXPECT_EQ(GameState, STATE_IDLE);
        const Character& caster = FriendlyRoster[1];
        EXPECT_EQ(EnemyRoster[1].hp, 71);
        EXPECT_EQ(caster.hp, 80);
        EXPECT_EQ(caster.mp, 10);
        EXPECT_TRUE(caster.done);
    });
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_TRUE(host.messageBoxes.empty());
}

}  // namespace
