// A whole match played from the keyboard through the real entry point on the in-memory backend,
// in two scenarios written by the test so that every distance and every blow is known: both
// sides move, attack and meet counter-attacks, cast each of the five spells, rest, undo a
// move, look at panels and hand the turn over three times; characters fall on both sides, and
// Next Map is chosen once from each side's turn. After each step the test compares the
// game's globals with what the step must have left: the state, all sixteen characters, the
// cursor, the view and the banner's side.
//
// A few key frames are compared pixel for pixel with the PNG files in tests/data/reference/.
// When the pictures change on purpose, write them anew with
//
//   VALDREN_UPDATE_REFERENCES=1 build/tests/game_tests --gtest_filter='ScriptedMatchTest.*'
//
// and look at the new files before committing them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>

#include "after_move_menu.h"
#include "battle_map.h"
#include "combat.h"
#include "escape_menu.h"
#include "game_fixture.h"
#include "game_state.h"
#include "map_cursor.h"
#include "movement_rules.h"
#include "reference_frames.h"
#include "roster.h"
#include "turn_banner.h"
#include "turn_states.h"

using namespace win;

namespace {

// One roster entry, as written to the file and as the test expects it at the start.
struct Member {
    const char* name;
    const char* picture;
    const char* title;
    int x, y, hp, mp, attack, defense, skill, move, range, spell;
};

// The first scenario. Friendly: a knight next to the cursor's start, a fire mage three steps
// from a frail archer, a swordsman to move, undo and rest, a warlock and a lancer to finish
// the enemy knight with Dissolve and Pierce, three bystanders in the bottom-left corner.
enum { ALDRIC, MIRELA, BRYN, VOSS, CORIN, ELSA, FENN, TESSA };
const Member kFriendly[8] = {
    {"Aldric", "knight_blue", "Knight", 5, 6, 100, 0, 40, 10, 5, 4, 1, 0},
    {"Mirela", "mage_blue", "FireMage", 4, 9, 60, 10, 10, 5, 8, 3, 1, 1},
    {"Bryn", "swordsman_blue", "Swordsman", 3, 5, 90, 0, 30, 10, 9, 3, 1, 0},
    {"Voss", "warlock_blue", "Warlock", 10, 8, 70, 10, 20, 8, 6, 3, 1, 3},
    {"Corin", "lancer_blue", "Lancer", 8, 9, 80, 1, 30, 12, 7, 3, 1, 5},
    {"Elsa", "archer_blue", "Archer", 1, 12, 80, 0, 34, 8, 8, 4, 3, 0},
    {"Fenn", "ranger_blue", "Ranger", 0, 13, 90, 0, 36, 10, 7, 5, 2, 0},
    {"Tessa", "cleric_blue", "Cleric", 1, 13, 80, 15, 18, 9, 7, 4, 1, 2},
};
// Enemy: a knight that survives a blow and strikes back, an archer that falls to Incinerate,
// a priestess with Disrupt, a necromancer with Shockblade, a raider that fells the knight, a
// lancer that dies of the counter-attack it provokes, and two far off.
enum { GORATH, VYRA, ILSA, ZAREK, SKARN, DRAX, KELL, MORGRA };
const Member kEnemy[8] = {
    {"Gorath", "knight_red", "Blackguard", 8, 6, 100, 0, 35, 20, 6, 4, 1, 0},
    {"Vyra", "archer_red", "Archer", 6, 10, 30, 0, 20, 5, 8, 4, 1, 0},
    {"Ilsa", "cleric_red", "Priestess", 4, 12, 70, 10, 18, 9, 7, 4, 1, 2},
    {"Zarek", "warlock_red", "Necromancer", 8, 8, 85, 3, 24, 9, 6, 4, 1, 4},
    {"Skarn", "swordsman_red", "Raider", 9, 5, 100, 0, 70, 12, 9, 5, 1, 0},
    {"Drax", "lancer_red", "Dragoon", 3, 1, 20, 0, 15, 0, 7, 3, 1, 0},
    {"Kell", "ranger_red", "Hunter", 13, 2, 90, 0, 36, 10, 7, 5, 2, 0},
    {"Morgra", "mage_red", "Pyromancer", 14, 13, 70, 15, 20, 6, 8, 3, 1, 1},
};
// Grass with water at (6, 3..5), trees at (6, 7), (2, 7) and in the corners, a road across
// row 11 and a little shore and dirt.
const char* const kFirstMap =
    "0 0 0 0 0 0 0 0 0 0 0 0 0 2 2\n"
    "0 0 0 0 0 0 0 0 0 0 0 4 0 0 2\n"
    "0 0 0 0 0 0 0 0 0 0 0 4 0 0 0\n"
    "0 0 0 0 0 3 4 0 0 0 0 3 0 0 0\n"
    "0 0 0 0 0 3 4 0 0 0 0 0 0 0 0\n"
    "0 0 0 0 0 3 4 0 0 0 0 0 0 0 0\n"
    "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
    "0 0 2 0 0 0 2 0 0 0 0 0 0 0 0\n"
    "0 0 0 0 0 0 0 0 0 0 0 0 1 1 0\n"
    "0 0 0 0 0 0 0 0 0 0 0 0 1 0 0\n"
    "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
    "5 5 5 5 5 5 5 5 5 5 5 5 5 5 5\n"
    "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
    "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
    "2 2 0 0 0 0 0 0 0 0 0 0 0 0 0\n";

// The second scenario: a river down column 7 with a ford at row 7, the sides on its banks.
const Member kSecondFriendly[8] = {
    {"Rowan", "knight_blue", "Paladin", 2, 5, 120, 6, 38, 18, 6, 4, 1, 4},
    {"Hald", "axeman_blue", "Berserker", 3, 6, 110, 0, 44, 10, 5, 4, 1, 0},
    {"Talia", "lancer_blue", "Lancer", 2, 7, 110, 3, 36, 15, 7, 5, 1, 5},
    {"Pip", "archer_blue", "Scout", 1, 5, 80, 0, 34, 8, 8, 4, 3, 0},
    {"Wren", "ranger_blue", "Ranger", 1, 8, 90, 0, 36, 10, 7, 5, 2, 0},
    {"Orrin", "mage_blue", "Wizard", 1, 4, 70, 15, 20, 6, 8, 3, 1, 1},
    {"Lysa", "sorcerer_blue", "Sorceress", 1, 6, 75, 15, 20, 7, 8, 4, 1, 2},
    {"Cael", "warlock_blue", "Hexer", 3, 4, 85, 10, 24, 9, 6, 4, 1, 3},
};
const Member kSecondEnemy[8] = {
    {"Vorn", "knight_red", "Warlord", 12, 5, 120, 6, 38, 18, 6, 4, 1, 4},
    {"Brakka", "axeman_red", "Berserker", 11, 6, 110, 0, 44, 10, 5, 4, 1, 0},
    {"Sable", "lancer_red", "Lancer", 12, 7, 110, 3, 36, 15, 7, 5, 1, 5},
    {"Nyx", "archer_red", "Sniper", 13, 5, 80, 0, 34, 8, 8, 4, 3, 0},
    {"Rusk", "ranger_red", "Ranger", 13, 8, 90, 0, 36, 10, 7, 5, 2, 0},
    {"Malgor", "mage_red", "Pyromancer", 13, 4, 70, 15, 20, 6, 8, 3, 1, 1},
    {"Sythe", "sorcerer_red", "Witch", 13, 6, 75, 15, 20, 7, 8, 4, 1, 2},
    {"Ulmar", "warlock_red", "Shadowpriest", 11, 4, 85, 10, 24, 9, 6, 4, 1, 3},
};
const char* const kSecondMap =
    "2 2 0 0 0 0 0 3 0 0 0 0 0 2 2\n"
    "2 0 0 0 0 0 3 4 3 0 0 0 0 0 2\n"
    "0 0 0 0 0 0 3 4 3 0 0 0 0 0 0\n"
    "0 0 0 0 0 0 3 4 3 0 0 0 0 0 0\n"
    "0 0 0 0 0 0 3 4 3 0 0 0 0 0 0\n"
    "0 0 0 0 0 0 3 4 3 0 0 0 0 0 0\n"
    "0 0 0 0 0 0 3 4 3 0 0 0 0 0 0\n"
    "5 5 5 5 5 5 5 5 5 5 5 5 5 5 5\n"
    "0 0 0 0 0 0 3 4 3 0 0 0 0 0 0\n"
    "0 0 0 0 0 0 3 4 3 0 0 0 0 0 0\n"
    "0 0 0 0 0 0 3 4 3 0 0 0 0 0 0\n"
    "0 0 1 1 0 0 3 4 3 0 0 1 1 0 0\n"
    "0 0 0 0 0 0 3 4 3 0 0 0 0 0 0\n"
    "2 0 0 0 0 0 3 4 3 0 0 0 0 0 2\n"
    "2 2 0 0 0 0 0 3 0 0 0 0 0 2 2\n";

std::string RosterText(const Member (&members)[8]) {
    std::string text;
    for (const Member& m : members) {
        text += std::to_string(m.x) + " " + std::to_string(m.y) + " " + m.name + " " + m.picture +
                " " + m.title;
        for (int v : {m.hp, m.mp, m.attack, m.defense, m.skill, m.move, m.range, m.spell}) {
            text += " " + std::to_string(v);
        }
        text += "\n";
    }
    return text;
}

// What the test expects of one character.
struct Fighter {
    int x = 0, y = 0, hp = 0, maxHp = 0, mp = 0, maxMp = 0;
    bool done = false, removed = false;

    void Fall() {
        x = y = -1;
        hp = 0;
        removed = true;
    }
};

// What the game must hold once the steps scheduled so far have run.
struct Expected {
    Fighter friendly[8], enemy[8];
    int state = STATE_HELP;
    int cursorX = 5, cursorY = 6;
    int scrollX = 1, scrollY = 1;
    int bannerSide = 0;

    void Load(const Member (&friends)[8], const Member (&foes)[8]) {
        for (int i = 0; i < 8; ++i) {
            for (auto [from, to] : {std::pair{&friends[i], &friendly[i]}, {&foes[i], &enemy[i]}}) {
                *to = Fighter{.x = from->x,
                              .y = from->y,
                              .hp = from->hp,
                              .maxHp = from->hp,
                              .mp = from->mp,
                              .maxMp = from->mp};
            }
        }
    }
    void EndTurn(Fighter (&side)[8]) {
        for (Fighter& f : side) f.done = false;
    }
};

void ExpectRoster(const Fighter (&expected)[8], const Roster& roster, const char* side) {
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(std::string(side) + " " + std::to_string(i) + " " + roster[i].name);
        const Fighter& e = expected[i];
        const Character& c = roster[i];
        EXPECT_EQ(c.x, e.x);
        EXPECT_EQ(c.y, e.y);
        EXPECT_EQ(c.hp, e.hp);
        EXPECT_EQ(c.maxHp, e.maxHp);
        EXPECT_EQ(c.mp, e.mp);
        EXPECT_EQ(c.maxMp, e.maxMp);
        EXPECT_EQ(c.done, e.done);
        EXPECT_EQ(c.removed, e.removed);
        if (e.removed) continue;
        // At rest: drawn on its tile, but for the idle bob's one pixel.
        EXPECT_EQ(c.pixelX, e.x * TILE_SIZE);
        EXPECT_LE(std::abs(c.pixelY - e.y * TILE_SIZE), 1);
        EXPECT_EQ(c.facing, e.done ? 4 : 0);
    }
}

class ScriptedMatchTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        for (const char* folder : {"chars", "maps"}) {
            std::filesystem::remove(folder);  // the link to the game folder's own
            std::filesystem::create_directory(folder);
        }
        Write("maps/boommap.txt", kFirstMap);
        Write("chars/boomfriendly.txt", RosterText(kFriendly));
        Write("chars/boomenemy.txt", RosterText(kEnemy));
        Write("maps/newmap.txt", kSecondMap);
        Write("chars/friendly.txt", RosterText(kSecondFriendly));
        Write("chars/enemy.txt", RosterText(kSecondEnemy));
        m.Load(kFriendly, kEnemy);
        // A key already down when the first frame runs is not taken; start with a frame.
        host.RunFrames(1);
    }

    static void Write(const char* path, const std::string& text) { std::ofstream(path) << text; }

    void Press(int vk) { host.Press(vk, 2, 2); }
    // One press per tile, across first; the cursor is live in every state this is used in.
    void Cursor(int dx, int dy) {
        for (int i = 0; i < std::abs(dx); ++i) Press(dx > 0 ? VK_RIGHT : VK_LEFT);
        for (int i = 0; i < std::abs(dy); ++i) Press(dy > 0 ? VK_DOWN : VK_UP);
        m.cursorX += dx;
        m.cursorY += dy;
    }
    // A step takes 32 or 33 frames; the rest is room for a bob to be worked off.
    void Walk(int steps) { host.RunFrames(40 * steps + 5); }
    // Longer than any exchange of these rosters (slash, figure, drain, pause, counter, death).
    void PlayExchange() { host.RunFrames(600); }

    // Compares the globals with the expectations as they stand now, then runs `extra`.
    void Check(const std::string& step, std::function<void()> extra = nullptr) {
        host.Call([e = m, step, extra] {
            SCOPED_TRACE(step);
            EXPECT_EQ(GameState, e.state);
            EXPECT_EQ(MapCursor.GetColumn(), e.cursorX);
            EXPECT_EQ(MapCursor.GetRow(), e.cursorY);
            EXPECT_EQ(ScrollX, e.scrollX);
            EXPECT_EQ(ScrollY, e.scrollY);
            EXPECT_EQ(TurnBanner.side, e.bannerSide);
            ExpectRoster(e.friendly, FriendlyRoster, "Friendly");
            ExpectRoster(e.enemy, EnemyRoster, "Enemy");
            if (extra) extra();
        });
    }
    void KeyFrame(const std::string& name) {
        host.Call([this, name] {
            reference::ExpectFrame(name, host.lastFrame, host.lastFrameWidth, host.lastFrameHeight);
        });
    }
    static void ExpectMenu(int column, int row, int selection, int attack, int magic) {
        EXPECT_EQ(AfterMoveMenu.column, column);
        EXPECT_EQ(AfterMoveMenu.row, row);
        EXPECT_EQ(AfterMoveMenu.GetSelection(), selection);
        EXPECT_EQ(AfterMoveMenu.attackAvailable, attack);
        EXPECT_EQ(AfterMoveMenu.magicAvailable, magic);
    }

    Expected m;
};

TEST_F(ScriptedMatchTest, TwoScenariosPlayedFromTheKeyboard) {
    Fighter(&f)[8] = m.friendly;
    Fighter(&e)[8] = m.enemy;

    Check("start on the help screen");
    KeyFrame("help");

    // ---- Turn 1, Friendly --------------------------------------------------------------
    Press(VK_RETURN);
    m.state = STATE_IDLE;
    Check("help left with Enter");

    Cursor(9, 7);  // to Morgra in the far corner: the view follows one tile at a time
    m.scrollX = 3;
    m.scrollY = 2;
    Check("cursor in the far corner");
    Press(VK_RETURN);
    m.state = STATE_ENEMY_PANEL;
    Check("opponent's panel", [] { EXPECT_EQ(SelectedEnemy, MORGRA); });
    KeyFrame("opponent_panel");
    Press(VK_ESCAPE);
    m.state = STATE_IDLE;
    Check("opponent's panel closed");

    Cursor(-9, -7);  // back to Aldric; the view keeps its origin while he is inside it
    Press(VK_RETURN);
    m.state = STATE_CHOOSE_DESTINATION;
    Check("Aldric selected", [] {
        EXPECT_EQ(SelectedFriendly, ALDRIC);
        EXPECT_EQ(SavedX, 5);
        EXPECT_EQ(SavedY, 6);
        struct Tile {
            int x, y, marked, steps;
        };
        const Tile tiles[] = {
            {5, 6, 1, 0},   // his own tile
            {7, 6, 1, 2},   // free grass
            {5, 2, 1, 4},   // along the shore, at the edge of his range
            {6, 5, 0, -1},  // water
            {6, 7, 0, -1},  // a tree
            {8, 6, 0, -1},  // Gorath blocks
            {3, 5, 0, 3},   // Bryn: walked through, never stopped on
            {5, 1, 0, -1},  // five steps away
        };
        for (const Tile& t : tiles) {
            SCOPED_TRACE(std::to_string(t.x) + "," + std::to_string(t.y));
            EXPECT_EQ(MoveGrid[Cell(t.x, t.y)], t.marked);
            EXPECT_EQ(StepCost[Cell(t.x, t.y)], t.steps);
        }
    });
    KeyFrame("movement_range");

    Cursor(2, 0);
    Press(VK_RETURN);
    Walk(2);
    m.state = STATE_AFTER_MOVE_MENU;
    f[ALDRIC].x = 7;
    Check("Aldric walked next to Gorath", [] {
        EXPECT_EQ(DestX, 7);
        EXPECT_EQ(DestY, 6);
        ExpectMenu(7, 6, 0, 1, 0);
    });
    KeyFrame("after_move_menu");

    Press(VK_RETURN);
    m.state = STATE_CHOOSE_ATTACK_TARGET;
    Check("Attack chosen");
    Cursor(1, 0);
    Press(VK_RETURN);
    host.RunFrames(20);
    m.state = STATE_ATTACK_PLAYING;
    // 40 attack against 20 defense; Gorath reaches back with 35 against 10.
    Check("Aldric's blow, mid-slash", [] {
        EXPECT_EQ(Combat.phase, 1);
        EXPECT_EQ(TargetEnemy, GORATH);
        EXPECT_EQ(TargetX, 8);
        EXPECT_EQ(TargetY, 6);
        EXPECT_EQ(Combat.damage, 20);
        EXPECT_EQ(Combat.counterDamage, 25);
        EXPECT_EQ(DefenderHpAfter, 80);
        EXPECT_EQ(AttackerHpAfter, 75);
    });
    KeyFrame("slash");
    PlayExchange();
    m.state = STATE_IDLE;
    e[GORATH].hp = 80;
    f[ALDRIC].hp = 75;
    f[ALDRIC].done = true;
    Check("blow and counter-attack settled");

    Cursor(-4, 3);  // Mirela
    Press(VK_RETURN);
    Press(VK_RETURN);  // she stays where she is
    host.RunFrames(10);
    m.state = STATE_AFTER_MOVE_MENU;
    Check("Mirela stays; Magic offered first", [] { ExpectMenu(4, 9, 1, 0, 1); });
    Press(VK_RETURN);
    m.state = STATE_CHOOSE_SPELL_TARGET;
    Check("Magic chosen");
    KeyFrame("spell_radius");
    Cursor(2, 1);  // Vyra, three steps away
    Press(VK_RETURN);
    m.state = STATE_SPELL_PLAYING;
    f[MIRELA].mp = 5;
    Check("Incinerate cast", [] {
        EXPECT_EQ(TargetEnemy, VYRA);
        EXPECT_EQ(Combat.damage, 32);
        EXPECT_EQ(DefenderHpAfter, 0);
    });
    PlayExchange();
    m.state = STATE_IDLE;
    e[VYRA].Fall();
    f[MIRELA].done = true;
    Check("Vyra fell to Incinerate");

    Cursor(-3, -5);  // Bryn
    Press(VK_RETURN);
    m.state = STATE_CHOOSE_DESTINATION;
    Check("Bryn selected", [] {
        EXPECT_EQ(SelectedFriendly, BRYN);
        EXPECT_EQ(SavedX, 3);
        EXPECT_EQ(SavedY, 5);
    });
    Cursor(0, -2);
    Press(VK_RETURN);
    Walk(2);
    m.state = STATE_AFTER_MOVE_MENU;
    f[BRYN].y = 3;
    Check("Bryn walked up; nothing in reach", [] { ExpectMenu(3, 3, 2, 0, 0); });
    Press(VK_ESCAPE);
    m.state = STATE_IDLE;
    f[BRYN].y = 5;
    Check("move undone at once", [] {
        EXPECT_EQ(FriendlyRoster[BRYN].pixelX, 180);
        EXPECT_EQ(FriendlyRoster[BRYN].pixelY, 300);
    });
    Cursor(0, 2);
    Press(VK_RETURN);
    Cursor(0, -1);
    Press(VK_RETURN);
    Walk(1);
    m.state = STATE_AFTER_MOVE_MENU;
    f[BRYN].y = 4;
    Check("Bryn selected again and moved one tile", [] { ExpectMenu(3, 4, 2, 0, 0); });
    Press(VK_RETURN);
    m.state = STATE_OWN_PANEL;
    Check("Status shows his own panel", [] { EXPECT_EQ(SelectedFriendly, BRYN); });
    Press(VK_ESCAPE);
    m.state = STATE_AFTER_MOVE_MENU;
    Check("back in the menu", [] { ExpectMenu(3, 4, 2, 0, 0); });
    Press(VK_DOWN);
    Press(VK_RETURN);  // Rest
    m.state = STATE_IDLE;
    f[BRYN].done = true;
    Check("Bryn rests");
    Press(VK_RETURN);
    m.state = STATE_FRIENDLY_PANEL;
    Check("a done character only shows his panel", [] { EXPECT_EQ(SelectedFriendly, BRYN); });
    Press(VK_RETURN);
    m.state = STATE_IDLE;
    Check("panel closed");

    Press(VK_ESCAPE);
    m.state = STATE_ESCAPE_MENU;
    Check("Escape menu", [] { EXPECT_EQ(EscapeMenu.GetSelection(), 0); });
    Press(VK_RETURN);
    m.state = STATE_END_OF_TURN;
    m.bannerSide = 1;
    m.EndTurn(m.friendly);
    Check("End Turn: the Enemy's banner; Friendly may act again");
    KeyFrame("enemy_turn_banner");
    Press(VK_RETURN);
    m.state = ENEMY_STATES + STATE_IDLE;
    Check("Enemy turn");

    // ---- Turn 2, Enemy -----------------------------------------------------------------
    Press(VK_RETURN);  // the cursor is still on Bryn
    m.state = ENEMY_STATES + STATE_FRIENDLY_PANEL;
    Check("the Enemy looks at Bryn", [] { EXPECT_EQ(SelectedFriendly, BRYN); });
    Press(VK_ESCAPE);
    m.state = ENEMY_STATES + STATE_IDLE;
    Check("panel closed");

    Cursor(0, -3);  // Drax, in row 1 above the view
    m.scrollY = 1;
    Press(VK_RETURN);
    m.state = ENEMY_STATES + STATE_CHOOSE_DESTINATION;
    Check("Drax selected", [] { EXPECT_EQ(SelectedEnemy, DRAX); });
    Cursor(0, 2);
    Press(VK_RETURN);
    Walk(2);
    m.state = ENEMY_STATES + STATE_AFTER_MOVE_MENU;
    e[DRAX].y = 3;
    Check("Drax next to Bryn", [] { ExpectMenu(3, 3, 0, 1, 0); });
    Press(VK_RETURN);
    Cursor(0, 1);
    Press(VK_RETURN);
    m.state = ENEMY_STATES + STATE_ATTACK_PLAYING;
    // 15 against 10 deals 5; Bryn's 30 against no defense is more than Drax's 20.
    Check("Drax attacks", [] {
        EXPECT_EQ(TargetFriendly, BRYN);
        EXPECT_EQ(DefenderHpAfter, 85);
        EXPECT_EQ(AttackerHpAfter, 0);
    });
    PlayExchange();
    m.state = ENEMY_STATES + STATE_IDLE;
    f[BRYN].hp = 85;
    e[DRAX].Fall();
    e[DRAX].done = true;
    Check("Drax fell to the counter-attack");

    Cursor(5, 4);  // Zarek
    Press(VK_RETURN);
    Cursor(-1, -1);
    Press(VK_RETURN);
    Walk(2);
    m.state = ENEMY_STATES + STATE_AFTER_MOVE_MENU;
    e[ZAREK].x = 7;
    e[ZAREK].y = 7;
    Check("Zarek below Aldric, round the tree", [] { ExpectMenu(7, 7, 0, 1, 1); });
    Press(VK_DOWN);
    Press(VK_RETURN);
    Cursor(0, -1);
    Press(VK_RETURN);
    m.state = ENEMY_STATES + STATE_SPELL_PLAYING;
    e[ZAREK].mp = 0;
    Check("Shockblade cast", [] {
        EXPECT_EQ(TargetFriendly, ALDRIC);
        EXPECT_EQ(Combat.damage, 24);
    });
    PlayExchange();
    m.state = ENEMY_STATES + STATE_IDLE;
    f[ALDRIC].hp = 51;
    e[ZAREK].done = true;
    Check("Aldric hurt by Shockblade");

    Cursor(2, -1);  // Skarn
    Press(VK_RETURN);
    Cursor(-2, 0);
    Press(VK_RETURN);
    Walk(2);
    m.state = ENEMY_STATES + STATE_AFTER_MOVE_MENU;
    e[SKARN].x = 7;
    Check("Skarn above Aldric", [] { ExpectMenu(7, 5, 0, 1, 0); });
    Press(VK_RETURN);
    Cursor(0, 1);
    Press(VK_RETURN);
    m.state = ENEMY_STATES + STATE_ATTACK_PLAYING;
    Check("Skarn attacks", [] {
        EXPECT_EQ(Combat.damage, 60);
        EXPECT_EQ(DefenderHpAfter, 0);
        EXPECT_EQ(AttackerHpAfter, 100);  // a falling defender does not strike back
    });
    PlayExchange();
    m.state = ENEMY_STATES + STATE_IDLE;
    f[ALDRIC].Fall();
    e[SKARN].done = true;
    Check("Aldric fell");

    Cursor(-3, 6);  // Ilsa
    Press(VK_RETURN);
    Press(VK_RETURN);  // she stays
    host.RunFrames(10);
    m.state = ENEMY_STATES + STATE_AFTER_MOVE_MENU;
    Check("Ilsa stays", [] { ExpectMenu(4, 12, 1, 0, 1); });
    Press(VK_RETURN);
    Cursor(0, -3);  // Mirela, three steps away
    Press(VK_RETURN);
    m.state = ENEMY_STATES + STATE_SPELL_PLAYING;
    e[ILSA].mp = 5;
    Check("Disrupt cast", [] {
        EXPECT_EQ(TargetFriendly, MIRELA);
        EXPECT_EQ(Combat.damage, 29);
    });
    PlayExchange();
    m.state = ENEMY_STATES + STATE_IDLE;
    f[MIRELA].hp = 31;
    e[ILSA].done = true;
    Check("Mirela hurt by Disrupt");

    Press(VK_ESCAPE);
    Press(VK_RETURN);  // End Turn
    m.state = ENEMY_STATES + STATE_END_OF_TURN;
    m.bannerSide = 0;
    m.EndTurn(m.enemy);
    Check("the Friendly side's banner");
    Press(VK_RETURN);
    m.state = STATE_IDLE;
    Check("Friendly turn");

    // ---- Turn 3, Friendly --------------------------------------------------------------
    Cursor(6, -1);  // Voss
    Press(VK_RETURN);
    Cursor(-1, -2);
    Press(VK_RETURN);
    Walk(3);
    m.state = STATE_AFTER_MOVE_MENU;
    f[VOSS].x = 9;
    f[VOSS].y = 6;
    Check("Voss beside Gorath", [] { ExpectMenu(9, 6, 0, 1, 1); });
    Press(VK_DOWN);
    Press(VK_RETURN);
    Cursor(-1, 0);
    Press(VK_RETURN);
    PlayExchange();
    m.state = STATE_IDLE;
    f[VOSS].mp = 5;
    f[VOSS].done = true;
    e[GORATH].hp = 42;  // Dissolve: 38, whatever the defense
    Check("Dissolve cast");

    Cursor(0, 3);  // Corin
    Press(VK_RETURN);
    Cursor(0, -2);
    Press(VK_RETURN);
    Walk(2);
    m.state = STATE_AFTER_MOVE_MENU;
    f[CORIN].y = 7;
    Check("Corin below Gorath", [] { ExpectMenu(8, 7, 0, 1, 1); });
    Press(VK_DOWN);
    Press(VK_RETURN);
    Cursor(0, -1);
    Press(VK_RETURN);
    PlayExchange();
    m.state = STATE_IDLE;
    f[CORIN].mp = 0;
    f[CORIN].done = true;
    e[GORATH].hp = 30;  // Pierce: 12
    Check("Pierce cast with the last magic point");

    Press(VK_ESCAPE);
    Press(VK_RETURN);
    m.bannerSide = 1;
    m.EndTurn(m.friendly);
    Press(VK_RETURN);
    m.state = ENEMY_STATES + STATE_IDLE;
    Check("third End Turn");

    // ---- Turn 4, Enemy: Next Map --------------------------------------------------------
    Press(VK_ESCAPE);
    Press(VK_DOWN);
    m.state = ENEMY_STATES + STATE_ESCAPE_MENU;
    Check("Next Map highlighted", [] { EXPECT_EQ(EscapeMenu.GetSelection(), 2); });
    Press(VK_RETURN);
    m.Load(kSecondFriendly, kSecondEnemy);
    m.state = STATE_IDLE;
    m.cursorX = 2;
    m.cursorY = 5;
    m.scrollX = m.scrollY = 1;
    m.bannerSide = 0;
    Check("second scenario, Friendly to play", [] {
        EXPECT_EQ(TerrainGrid[Cell(7, 3)], WATER);
        EXPECT_EQ(TerrainGrid[Cell(7, 7)], ROAD);
        EXPECT_EQ(TerrainGrid[Cell(6, 3)], SHORE);  // water in the first map
    });

    // ---- Second scenario, Friendly: Next Map again ---------------------------------------
    Press(VK_RETURN);  // Rowan
    Cursor(1, 0);
    Press(VK_RETURN);
    Walk(1);
    Press(VK_DOWN);
    Press(VK_RETURN);  // Rest
    m.state = STATE_IDLE;
    m.friendly[0].x = 3;
    m.friendly[0].done = true;
    Check("Rowan moved and rests");
    Press(VK_ESCAPE);
    Press(VK_DOWN);
    Press(VK_RETURN);
    m.Load(kSecondFriendly, kSecondEnemy);
    m.cursorX = 2;
    Check("Next Map from the Friendly turn starts the scenario afresh");

    EXPECT_EQ(RunProgram(), 0);
    EXPECT_TRUE(host.messageBoxes.empty());
}

}  // namespace
