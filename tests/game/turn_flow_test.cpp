// A turn of play through the real entry point on the in-memory backend, in a small scenario
// made for these tests.
#include <gtest/gtest.h>

#include <string>

#include "after_move_menu.h"
#include "attribute_panel.h"
#include "escape_menu.h"
#include "map_cursor.h"
#include "roster.h"
#include "scenario_fixture.h"
#include "turn_banner.h"
#include "turn_states.h"

using namespace win;

namespace {

std::string Line(int x, int y, const char* name, const char* picture, int hp, int mp, int move,
                 int range, int spell) {
    return RosterEntry{.x = x,
                       .y = y,
                       .name = name,
                       .picture = picture,
                       .hp = hp,
                       .mp = mp,
                       .move = move,
                       .range = range,
                       .spell = spell}
        .Line();
}

// Friendly: a fighter on the cursor's start tile (5, 6), a caster of Disrupt that cannot move,
// and six others far off in the bottom row. Enemy: opponents 3 and 4 steps from the caster,
// one next to the fighter's reach, the rest far off in the top row.
const std::string kFriendly = Line(5, 6, "Aldric", "knight_blue", 100, 0, 4, 1, 0) +
                              Line(2, 2, "Tessa", "cleric_blue", 80, 15, 0, 1, 2) +
                              Line(7, 14, "F2", "archer_blue", 80, 0, 3, 1, 0) +
                              Line(8, 14, "F3", "archer_blue", 80, 0, 3, 1, 0) +
                              Line(9, 14, "F4", "archer_blue", 80, 0, 3, 1, 0) +
                              Line(10, 14, "F5", "archer_blue", 80, 0, 3, 1, 0) +
                              Line(11, 14, "F6", "archer_blue", 80, 0, 3, 1, 0) +
                              Line(12, 14, "F7", "archer_blue", 80, 0, 3, 1, 0);
const std::string kEnemy = Line(2, 5, "Near", "knight_red", 100, 0, 3, 1, 0) +
                           Line(2, 6, "Far", "knight_red", 100, 0, 3, 1, 0) +
                           Line(8, 8, "Foe", "knight_red", 100, 0, 3, 1, 0) +
                           Line(7, 0, "E3", "archer_red", 80, 0, 3, 1, 0) +
                           Line(8, 0, "E4", "archer_red", 80, 0, 3, 1, 0) +
                           Line(9, 0, "E5", "archer_red", 80, 0, 3, 1, 0) +
                           Line(10, 0, "E6", "archer_red", 80, 0, 3, 1, 0) +
                           Line(11, 0, "E7", "archer_red", 80, 0, 3, 1, 0);

class TurnFlowTest : public ScenarioTest {
  protected:
    void SetUp() override {
        ScenarioTest::SetUp();
        // The second scenario: the fighter starts elsewhere, so a reload is visible.
        WriteScenario(kFriendly, kEnemy,
                      Line(3, 3, "Second", "knight_blue", 90, 0, 3, 1, 0) +
                          kFriendly.substr(kFriendly.find('\n') + 1));
    }
};

TEST_F(TurnFlowTest, HelpScreenComesFirstAndLeadsIntoTheFriendlyTurn) {
    host.Call([] {
        EXPECT_EQ(GameState, STATE_HELP);
        EXPECT_EQ(ScrollX, 1);
        EXPECT_EQ(ScrollY, 1);
    });
    host.RunFrames(3);
    Press(VK_ESCAPE);
    ExpectState(STATE_IDLE);
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_TRUE(host.messageBoxes.empty());
}

TEST_F(TurnFlowTest, OpponentsPanelOpensAndClosesWithoutOtherEffect) {
    LeaveHelp();
    MoveCursor(3, 2);  // (8, 8): the Enemy character "Foe"
    Press(VK_RETURN);
    Expect([] {
        EXPECT_EQ(GameState, STATE_ENEMY_PANEL);
        EXPECT_EQ(SelectedEnemy, 2);
    });
    Press(VK_RETURN);
    Expect([] {
        EXPECT_EQ(GameState, STATE_IDLE);
        EXPECT_EQ(EnemyRoster[2].x, 8);
        EXPECT_FALSE(FriendlyRoster[0].done);
    });
    EXPECT_EQ(RunProgram(), 0);
}

TEST_F(TurnFlowTest, EscapeWhileChoosingADestinationLeavesTheCharacterWhereItWas) {
    LeaveHelp();
    Press(VK_RETURN);
    Expect([] {
        EXPECT_EQ(GameState, STATE_CHOOSE_DESTINATION);
        EXPECT_EQ(SelectedFriendly, 0);
        EXPECT_EQ(SavedX, 5);
        EXPECT_EQ(SavedY, 6);
    });
    MoveCursor(1, 0);
    Press(VK_ESCAPE);
    Expect([] {
        EXPECT_EQ(GameState, STATE_IDLE);
        EXPECT_EQ(FriendlyRoster[0].x, 5);
        EXPECT_EQ(FriendlyRoster[0].y, 6);
        EXPECT_FALSE(FriendlyRoster[0].done);
    });
    EXPECT_EQ(RunProgram(), 0);
}

TEST_F(TurnFlowTest, EscapeInTheAfterMoveMenuUndoesTheMoveAtOnce) {
    LeaveHelp();
    MoveSelected(2, 0);
    Expect([] {
        EXPECT_EQ(FriendlyRoster[0].x, 7);
        EXPECT_EQ(AfterMoveMenu.column, 7);
        EXPECT_EQ(AfterMoveMenu.row, 6);
        EXPECT_EQ(AfterMoveMenu.GetSelection(), 2);  // nothing in reach: Status
    });
    Press(VK_ESCAPE);
    Expect([] {
        EXPECT_EQ(GameState, STATE_IDLE);
        EXPECT_EQ(FriendlyRoster[0].x, 5);
        EXPECT_EQ(FriendlyRoster[0].pixelX, 300);
        EXPECT_FALSE(FriendlyRoster[0].done);
    });
    // The character may be selected again.
    MoveCursor(-2, 0);
    Press(VK_RETURN);
    ExpectState(STATE_CHOOSE_DESTINATION);
    EXPECT_EQ(RunProgram(), 0);
}

TEST_F(TurnFlowTest, EnterOnAWrongAttackTargetDoesNothing) {
    LeaveHelp();
    // Walk the fighter four steps to (8, 7), next to "Foe" at (8, 8).
    MoveSelected(3, 1);
    Expect([] {
        EXPECT_EQ(AfterMoveMenu.attackAvailable, 1);
        EXPECT_EQ(AfterMoveMenu.GetSelection(), 0);
    });
    Press(VK_RETURN);
    ExpectState(STATE_CHOOSE_ATTACK_TARGET);
    Press(VK_RETURN);  // the fighter's own tile
    ExpectState(STATE_CHOOSE_ATTACK_TARGET);
    MoveCursor(1, 0);  // an empty tile
    Press(VK_RETURN);
    ExpectState(STATE_CHOOSE_ATTACK_TARGET);
    Press(VK_ESCAPE);  // back to the menu; the move stands
    Expect([] {
        EXPECT_EQ(GameState, STATE_AFTER_MOVE_MENU);
        EXPECT_EQ(FriendlyRoster[0].x, 8);
    });
    EXPECT_EQ(RunProgram(), 0);
}

TEST_F(TurnFlowTest, DisruptReachesThreeStepsButNotFour) {
    LeaveHelp();
    MoveCursor(-3, -4);  // (2, 2): the caster
    MoveSelected(0, 0);  // it cannot move: choose its own tile
    Expect([] {
        EXPECT_EQ(AfterMoveMenu.magicAvailable, 1);
        EXPECT_EQ(AfterMoveMenu.attackAvailable, 0);
        EXPECT_EQ(AfterMoveMenu.GetSelection(), 1);
    });
    Press(VK_RETURN);
    ExpectState(STATE_CHOOSE_SPELL_TARGET);
    MoveCursor(0, 4);  // (2, 6): 4 steps
    Press(VK_RETURN);
    ExpectState(STATE_CHOOSE_SPELL_TARGET);
    MoveCursor(0, -1);  // (2, 5): 3 steps
    Press(VK_RETURN);
    Expect([] {
        EXPECT_EQ(GameState, STATE_SPELL_PLAYING);
        EXPECT_EQ(TargetEnemy, 0);
        EXPECT_EQ(FriendlyRoster[1].mp, 10);
    });
    EXPECT_EQ(RunProgram(), 0);
}

TEST_F(TurnFlowTest, RestMarksTheCharacterDoneAndItsPanelOpensInstead) {
    LeaveHelp();
    MoveSelected(0, 0);
    Press(VK_DOWN);  // Status to Rest
    Press(VK_RETURN);
    Expect([] {
        EXPECT_EQ(GameState, STATE_IDLE);
        EXPECT_TRUE(FriendlyRoster[0].done);
        EXPECT_EQ(FriendlyRoster[0].facing, 4);
    });
    Press(VK_RETURN);
    Expect([] {
        EXPECT_EQ(GameState, STATE_FRIENDLY_PANEL);
        EXPECT_EQ(SelectedFriendly, 0);
    });
    // Enter held while leaving the panel does not select the character under the cursor.
    host.KeyDown(VK_RETURN);
    host.RunFrames(5);
    ExpectState(STATE_IDLE);
    host.KeyUp(VK_RETURN);
    host.RunFrames(2);
    ExpectState(STATE_IDLE);
    EXPECT_EQ(RunProgram(), 0);
}

TEST_F(TurnFlowTest, EndTurnShowsTheBannerResetsDonePicturesAndWaitsForAFreshEnter) {
    LeaveHelp();
    MoveSelected(0, 0);
    Press(VK_DOWN);
    Press(VK_RETURN);  // Rest
    Press(VK_ESCAPE);
    Expect([] {
        EXPECT_EQ(GameState, STATE_ESCAPE_MENU);
        EXPECT_EQ(EscapeMenu.GetSelection(), 0);
    });
    host.KeyDown(VK_RETURN);  // End Turn, and keep Enter held
    host.RunFrames(5);
    Expect([] {
        EXPECT_EQ(GameState, STATE_END_OF_TURN);
        EXPECT_EQ(TurnBanner.side, 1);
        EXPECT_FALSE(FriendlyRoster[0].done);
        EXPECT_EQ(FriendlyRoster[0].facing, 0);
    });
    host.KeyUp(VK_RETURN);
    host.RunFrames(2);
    ExpectState(STATE_END_OF_TURN);
    Press(VK_ESCAPE);  // does nothing on the banner
    ExpectState(STATE_END_OF_TURN);
    Press(VK_RETURN);
    ExpectState(ENEMY_STATES + STATE_IDLE);
    // The Enemy side plays with the same controls.
    MoveCursor(3, 2);  // (8, 8): its own "Foe"
    Press(VK_RETURN);
    Expect([] {
        EXPECT_EQ(GameState, ENEMY_STATES + STATE_CHOOSE_DESTINATION);
        EXPECT_EQ(SelectedEnemy, 2);
    });
    EXPECT_EQ(RunProgram(), 0);
}

TEST_F(TurnFlowTest, NextMapFromTheEnemyTurnStartsTheSecondScenarioWithFriendly) {
    LeaveHelp();
    Press(VK_ESCAPE);
    Press(VK_RETURN);  // End Turn
    Press(VK_RETURN);  // banner
    ExpectState(ENEMY_STATES + STATE_IDLE);
    Press(VK_ESCAPE);
    Press(VK_DOWN);  // Next Map
    Expect([] { EXPECT_EQ(EscapeMenu.GetSelection(), 2); });
    Press(VK_RETURN);
    Expect([] {
        EXPECT_EQ(GameState, STATE_IDLE);
        EXPECT_EQ(TurnBanner.side, 0);
        EXPECT_STREQ(FriendlyRoster[0].name, "Second");
        EXPECT_EQ(FriendlyRoster[0].x, 3);
        EXPECT_EQ(MapCursor.GetColumn(), 2);
        EXPECT_EQ(MapCursor.GetRow(), 5);
        EXPECT_EQ(ScrollX, 1);
        EXPECT_EQ(ScrollY, 1);
    });
    // The next End Turn announces the Enemy side again.
    Press(VK_ESCAPE);
    Press(VK_RETURN);
    Expect([] { EXPECT_EQ(TurnBanner.side, 1); });
    EXPECT_EQ(RunProgram(), 0);
}

TEST_F(TurnFlowTest, ArrowsOnTheHelpScreenMoveTheHiddenCursorAndTheViewCatchesUp) {
    for (int i = 0; i < 8; ++i) Press(VK_RIGHT);  // column 5 to 13
    Expect([] {
        EXPECT_EQ(GameState, STATE_HELP);
        EXPECT_EQ(MapCursor.GetColumn(), 13);
        EXPECT_EQ(ScrollX, 1);  // the view does not follow on the help screen
    });
    // Enter: the frame that leaves the help screen does not follow yet; each idle frame after
    // moves the view one tile.
    host.KeyDown(VK_RETURN);
    host.RunFrames(1);
    Expect([] { EXPECT_EQ(ScrollX, 1); });
    host.RunFrames(1);
    Expect([] { EXPECT_EQ(ScrollX, 2); });
    host.RunFrames(5);
    Expect([] { EXPECT_EQ(ScrollX, 2); });  // column 13 is inside columns 2..13
    host.KeyUp(VK_RETURN);
    host.RunFrames(1);
    EXPECT_EQ(RunProgram(), 0);
}

TEST_F(TurnFlowTest, HelpFromTheEnemyTurnReturnsToTheEnemyTurn) {
    LeaveHelp();
    Press(VK_ESCAPE);
    Press(VK_RETURN);  // End Turn
    Press(VK_RETURN);  // banner
    Press(VK_ESCAPE);
    Press(VK_UP);  // End Turn to Help
    Press(VK_RETURN);
    Expect([] {
        EXPECT_EQ(GameState, STATE_HELP);
        EXPECT_EQ(ReturnSide, 1);
    });
    Press(VK_ESCAPE);
    ExpectState(ENEMY_STATES + STATE_IDLE);
    EXPECT_EQ(RunProgram(), 0);
}

}  // namespace
