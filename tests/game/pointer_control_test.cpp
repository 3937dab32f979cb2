// The pointer playing through the real entry point on the in-memory backend: the tile under
// it for windows of any size, motion against rest, a click as exactly one Enter, menus, the
// Escape of a right click, and the view scrolling at the edges so that every tile is reachable.
#include <gtest/gtest.h>

#include <string>

#include "after_move_menu.h"
#include "escape_menu.h"
#include "map_cursor.h"
#include "platform/letterbox.h"
#include "pointer.h"
#include "pointer_control.h"
#include "roster.h"
#include "scenario_fixture.h"
#include "turn_states.h"

using namespace win;

namespace {

std::string Line(int x, int y, const char* name, int move, int mp = 0, int spell = 0) {
    return RosterEntry{.x = x, .y = y, .name = name, .mp = mp, .move = move, .spell = spell}.Line();
}

// Friendly: a fighter on the cursor's start tile (5, 6) and a caster; Enemy: one opponent two
// tiles right of the fighter. Everyone else waits in the bottom and top rows.
std::string FriendlyRoster8() {
    std::string text = Line(5, 6, "Aldric", 4) + Line(3, 3, "Tessa", 0, 15, 2);
    for (int i = 2; i < 8; ++i) text += Line(i, 14, "F", 3);
    return text;
}
std::string EnemyRoster8() {
    std::string text = Line(8, 6, "Gorath", 3);
    for (int i = 1; i < 8; ++i) text += Line(i, 0, "E", 3);
    return text;
}

class PointerControlTest : public ScenarioTest {
  protected:
    void SetUp() override {
        ScenarioTest::SetUp();
        ResetFrameInput();
        Pointer = PointerState{};
        WriteScenario(FriendlyRoster8(), EnemyRoster8());
    }

    // The centre of tile (column, row) on the screen with the view at (scrollX, scrollY).
    static int TileX(int column, int scrollX = 1) { return (column - scrollX) * 60 + 30; }
    static int TileY(int row, int scrollY = 1) { return (row - scrollY) * 60 + 30; }

    void MoveTo(int x, int y, int frames = 1) {
        host.PointerMove(x, y);
        host.RunFrames(frames);
    }
    void ExpectCursor(int column, int row, const std::string& why) {
        host.Call([=] {
            SCOPED_TRACE(why);
            EXPECT_EQ(MapCursor.GetColumn(), column);
            EXPECT_EQ(MapCursor.GetRow(), row);
        });
    }
    void ClickLeave() {
        host.Click(360, 360);
        ExpectState(STATE_IDLE);
    }
};

// Window pixels through the letterbox to the tile under them: the view starts at (1, 1), so
// the picture's top-left tile is (1, 1). A pixel on a bar or outside leaves the cursor where it
// was.
TEST_F(PointerControlTest, TheTileUnderAWindowPixelAtAnyWindowSize) {
    ClickLeave();
    struct Case {
        int windowWidth, windowHeight;
        platform::ScaleMode mode;
        int x, y;
        int column, row;  // -1: ignored, the cursor stays
    };
    const Case cases[] = {
        {720, 720, platform::ScaleMode::Fit, 0, 0, 1, 1},
        {720, 720, platform::ScaleMode::Fit, 59, 60, 1, 2},      // tile edges
        {720, 720, platform::ScaleMode::Fit, 719, 719, 12, 12},
        {720, 720, platform::ScaleMode::Fit, 720, 300, -1, -1},  // outside
        {1440, 720, platform::ScaleMode::Fit, 100, 300, -1, -1}, // left bar
        {1440, 720, platform::ScaleMode::Fit, 360, 0, 1, 1},
        {1440, 720, platform::ScaleMode::Fit, 419, 419, 1, 7},
        {1440, 720, platform::ScaleMode::Fit, 420, 419, 2, 7},
        {1440, 720, platform::ScaleMode::Fit, 1079, 719, 12, 12},
        {1440, 720, platform::ScaleMode::Fit, 1080, 719, -1, -1}, // right bar
        {800, 1000, platform::ScaleMode::Fit, 400, 50, -1, -1},   // top bar
        {800, 1000, platform::ScaleMode::Fit, 400, 100, 7, 1},
        {800, 1000, platform::ScaleMode::Fit, 67, 167, 2, 2},     // picture pixel (60, 60)
        {800, 1000, platform::ScaleMode::Fit, 66, 166, 1, 1},     // (59, 59)
        {1920, 1080, platform::ScaleMode::Integer, 600, 180, 1, 1},
        {1920, 1080, platform::ScaleMode::Integer, 1319, 899, 12, 12},
        {1920, 1080, platform::ScaleMode::Integer, 1320, 899, -1, -1},
        {1440, 1440, platform::ScaleMode::Fit, 839, 120, 7, 2},
        {360, 360, platform::ScaleMode::Fit, 180, 29, 7, 1},
    };
    int column = 5, row = 6;
    for (const Case& c : cases) {
        const platform::Placement placed =
            platform::PlacePicture(c.windowWidth, c.windowHeight, 720, 720, c.mode);
        int px = -1, py = -1;
        if (!platform::WindowToPicture(placed, 720, 720, c.x, c.y, &px, &py)) px = py = -1;
        MoveTo(px, py);
        if (c.column >= 0) {
            column = c.column;
            row = c.row;
        }
        ExpectCursor(column, row,
                     std::to_string(c.windowWidth) + "x" + std::to_string(c.windowHeight) + " at " +
                         std::to_string(c.x) + "," + std::to_string(c.y));
    }
    RunProgram();
}

TEST_F(PointerControlTest, OnlyMotionMovesTheCursorAndTheKeysMixFreely) {
    ClickLeave();  // at (360, 360), over tile (7, 7)
    ExpectCursor(5, 6, "a click on the help screen moves nothing");
    MoveTo(TileX(3), TileY(4));
    ExpectCursor(3, 4, "moved over (3, 4)");
    Press(VK_RIGHT);
    Press(VK_RIGHT);
    host.RunFrames(30);
    ExpectCursor(5, 4, "the resting pointer leaves the keys' cursor alone");
    MoveTo(TileX(3) + 5, TileY(4));
    ExpectCursor(3, 4, "motion within the tile takes the cursor back");
    // A button message at the same place counts as the pointer's, not as motion: a right click
    // is Escape and moves nothing.
    Press(VK_DOWN);
    host.Click(TileX(3) + 5, TileY(4), true);
    ExpectCursor(3, 5, "right click: Escape, no move");
    ExpectState(STATE_ESCAPE_MENU);
    RunProgram();
}

TEST_F(PointerControlTest, AClickIsExactlyOneEnter) {
    // Pressed on the help screen over Aldric and held: the help screen closes, and the held
    // button does not also select him.
    host.PointerButton(WM_LBUTTONDOWN, TileX(5), TileY(6));
    host.RunFrames(10);
    ExpectState(STATE_IDLE);
    host.PointerButton(WM_LBUTTONUP, TileX(5), TileY(6));
    host.RunFrames(2);
    ExpectState(STATE_IDLE);
    // Now a click on him selects him, once, however long it is held.
    host.Click(TileX(5), TileY(6), false, 30, 2);
    ExpectState(STATE_CHOOSE_DESTINATION);
    host.Call([] { EXPECT_EQ(SelectedFriendly, 0); });
    // A click on a tile he cannot reach does nothing; the cursor went there first.
    host.Click(TileX(12), TileY(6));
    ExpectState(STATE_CHOOSE_DESTINATION);
    ExpectCursor(12, 6, "cursor moved by the click");
    // A click over a bar (off the picture) is ignored entirely.
    host.Click(-1, -1);
    ExpectState(STATE_CHOOSE_DESTINATION);
    ExpectCursor(12, 6, "bar click");
    // Walk one tile right; clicks during the walk do nothing, and the after-move menu opens
    // on Attack with the button still held from the last of them.
    host.Click(TileX(7), TileY(6));
    ExpectState(STATE_WALKING);
    host.Click(TileX(7), TileY(6), false, 2, 2);
    host.PointerButton(WM_LBUTTONDOWN, TileX(7), TileY(6));
    host.RunFrames(120);
    host.Call([] {
        EXPECT_EQ(GameState, STATE_AFTER_MOVE_MENU);
        EXPECT_EQ(AfterMoveMenu.GetSelection(), 0);
    });
    host.PointerButton(WM_LBUTTONUP, TileX(7), TileY(6));
    host.RunFrames(2);
    ExpectState(STATE_AFTER_MOVE_MENU);
    RunProgram();
}

TEST_F(PointerControlTest, MenusHighlightOnlyAvailableItemsAndAClickChoosesOne) {
    ClickLeave();
    MoveTo(TileX(5), TileY(6));
    host.Click(TileX(5), TileY(6));  // Aldric
    host.Click(TileX(5), TileY(6));  // stays where he is: nothing in reach
    host.RunFrames(5);
    // The menu stands one tile right of him: (6, 6) on the map, screen (300, 300).
    host.Call([] {
        ASSERT_EQ(GameState, STATE_AFTER_MOVE_MENU);
        EXPECT_EQ(AfterMoveMenu.GetSelection(), 2);  // Status: Attack and Magic not offered
        EXPECT_EQ(AfterMoveMenu.ItemAt(310, 305, ScrollX, ScrollY), 0);
    });
    MoveTo(310, 305);  // over Attack, unavailable
    host.Call([] { EXPECT_EQ(AfterMoveMenu.GetSelection(), 2); });
    host.Click(310, 305);
    ExpectState(STATE_AFTER_MOVE_MENU);  // nothing chosen
    MoveTo(310, 365);  // over Rest
    host.Call([] { EXPECT_EQ(AfterMoveMenu.GetSelection(), 3); });
    MoveTo(500, 500);  // off the menu: the highlight stays
    host.Call([] { EXPECT_EQ(AfterMoveMenu.GetSelection(), 3); });
    host.Click(500, 500);
    ExpectState(STATE_AFTER_MOVE_MENU);
    host.Click(310, 345);  // Status
    ExpectState(STATE_OWN_PANEL);
    host.Click(10, 700);  // anywhere closes the panel
    ExpectState(STATE_AFTER_MOVE_MENU);
    host.Call([] { EXPECT_EQ(AfterMoveMenu.GetSelection(), 2); });
    host.Click(310, 365);  // Rest
    host.Call([] {
        EXPECT_EQ(GameState, STATE_IDLE);
        EXPECT_TRUE(FriendlyRoster[0].done);
    });

    // The Escape menu: Summary is never highlighted; Next Map chosen with a click.
    host.Click(10, 10, true);
    ExpectState(STATE_ESCAPE_MENU);
    MoveTo(350, 355);  // Summary
    host.Call([] { EXPECT_EQ(EscapeMenu.GetSelection(), 0); });
    host.Click(350, 355);
    ExpectState(STATE_ESCAPE_MENU);
    MoveTo(350, 395);
    host.Call([] { EXPECT_EQ(EscapeMenu.GetSelection(), 3); });
    host.Click(350, 375);  // Next Map
    host.Call([] {
        EXPECT_EQ(GameState, STATE_IDLE);
        EXPECT_EQ(MapCursor.GetColumn(), 2);
        EXPECT_EQ(MapCursor.GetRow(), 5);
        EXPECT_FALSE(FriendlyRoster[0].done);
    });
    RunProgram();
}

// Resting on an edge tile where the map goes on scrolls the view one tile per
// POINTER_EDGE_FRAMES frames, with the cursor on the newly shown tile under the pointer; every
// corner of the map can be reached, and the view stops at the map's edge.
TEST_F(PointerControlTest, RestingOnAnEdgeTileScrollsTheViewToEveryCorner) {
    ClickLeave();
    MoveTo(715, 715, POINTER_EDGE_FRAMES - 1);  // bottom-right tile, (12, 12)
    host.Call([] {
        EXPECT_EQ(ScrollX, 1);
        EXPECT_EQ(MapCursor.GetColumn(), 12);
    });
    host.RunFrames(1);
    host.Call([] {
        EXPECT_EQ(ScrollX, 2);
        EXPECT_EQ(ScrollY, 2);
        EXPECT_EQ(MapCursor.GetColumn(), 13);
        EXPECT_EQ(MapCursor.GetRow(), 13);
    });
    host.RunFrames(POINTER_EDGE_FRAMES * 5);
    host.Call([] {
        EXPECT_EQ(ScrollX, 3);
        EXPECT_EQ(ScrollY, 3);
        EXPECT_EQ(MapCursor.GetColumn(), 14);
        EXPECT_EQ(MapCursor.GetRow(), 14);
    });
    MoveTo(2, 2, POINTER_EDGE_FRAMES * 4);  // top-left tile
    host.Call([] {
        EXPECT_EQ(ScrollX, 0);
        EXPECT_EQ(ScrollY, 0);
        EXPECT_EQ(MapCursor.GetColumn(), 0);
        EXPECT_EQ(MapCursor.GetRow(), 0);
    });
    // An edge tile of one axis scrolls only that axis.
    MoveTo(700, 300, POINTER_EDGE_FRAMES * 2 + 1);
    host.Call([] {
        EXPECT_EQ(ScrollX, 2);
        EXPECT_EQ(ScrollY, 0);
        EXPECT_EQ(MapCursor.GetColumn(), 13);
        EXPECT_EQ(MapCursor.GetRow(), 5);
    });
    // Once the keys take the cursor away, the resting pointer no longer scrolls.
    Press(VK_LEFT);
    host.RunFrames(POINTER_EDGE_FRAMES * 3);
    host.Call([] {
        EXPECT_EQ(ScrollX, 2);
        EXPECT_EQ(MapCursor.GetColumn(), 12);
    });
    RunProgram();
}

// On the help screen and in panels the map is covered: the pointer moves nothing there.
TEST_F(PointerControlTest, NoCursorMovesUnderTheHelpScreenOrAPanel) {
    MoveTo(TileX(2), TileY(2), 3);
    ExpectCursor(5, 6, "help screen");
    ExpectState(STATE_HELP);
    ClickLeave();
    MoveTo(TileX(8), TileY(6));
    host.Click(TileX(8), TileY(6));
    ExpectState(STATE_ENEMY_PANEL);
    MoveTo(TileX(2), TileY(2), 3);
    ExpectCursor(8, 6, "panel");
    host.Click(TileX(2), TileY(2), true);
    ExpectState(STATE_IDLE);
    RunProgram();
}

}  // namespace
