// The after-move menu and the Escape menu: the highlight's moves with the skipped items, the
// keys they report, and where they are drawn.
#include <gtest/gtest.h>

#include <string>

#include "after_move_menu.h"
#include "escape_menu.h"
#include "interface_support.h"

namespace {

using win::VK_DOWN;
using win::VK_ESCAPE;
using win::VK_RETURN;
using win::VK_UP;

class CommandMenuTest : public InterfaceTest {
  protected:
    // A player's press: a read with the key up, then one with it down.
    template <typename Menu>
    static int Press(Menu& menu, int key) {
        HoldOnly({});
        menu.Update();
        HoldOnly({key});
        return menu.Update();
    }

    // Presses 'U' and 'D' in turn; the selection after each, as digits.
    template <typename Menu>
    static std::string Walk(Menu& menu, const char* keys) {
        std::string selections;
        for (const char* k = keys; *k; ++k) {
            EXPECT_EQ(Press(menu, *k == 'U' ? VK_UP : VK_DOWN), *k == 'U' ? VK_UP : VK_DOWN);
            selections += static_cast<char>('0' + menu.GetSelection());
        }
        return selections;
    }

    // The opening sequence of the turn: tile, then Attack, then Magic.
    static void Open(int column, int row, bool attack, bool magic) {
        AfterMoveMenu.SetColumn(column);
        AfterMoveMenu.SetRow(row);
        AfterMoveMenu.SetAttackAvailable(attack);
        AfterMoveMenu.SetMagicAvailable(magic);
    }

    // Every key combination of one frame and what the reader reports for it.
    template <typename Menu>
    static void ExpectReportedKeys(Menu& menu) {
        struct Case {
            std::initializer_list<int> down;
            int reported;
        };
        const Case cases[] = {
            {{}, 0},
            {{VK_UP}, VK_UP},
            {{VK_DOWN}, VK_DOWN},
            {{VK_UP, VK_DOWN}, VK_DOWN},
            {{VK_RETURN}, VK_RETURN},
            {{VK_DOWN, VK_RETURN}, VK_RETURN},
            {{VK_RETURN, VK_ESCAPE}, VK_ESCAPE},
            {{VK_UP, VK_ESCAPE}, VK_ESCAPE},
            {{win::VK_LEFT, win::VK_RIGHT}, 0},
        };
        for (const Case& c : cases) {
            HoldOnly({});
            menu.Update();
            const int before = menu.GetSelection();
            HoldOnly(c.down);
            EXPECT_EQ(menu.Update(), c.reported) << "reported " << c.reported;
            // Up then Down in one frame goes up and back down again.
            if (c.reported == VK_DOWN && c.down.size() == 2) {
                EXPECT_EQ(menu.GetSelection(), before);
            }
        }
    }
};

TEST_F(CommandMenuTest, AfterMoveMenuOpensOnTheFirstItemThatCanBeChosen) {
    AfterMoveMenu.Init(0, 0);
    struct Case {
        bool attack, magic;
        int opens;
    };
    const Case cases[] = {{true, true, 0}, {true, false, 0}, {false, true, 1}, {false, false, 2}};
    for (const Case& c : cases) {
        // Opened after an opening where both were available: the new flags decide alone.
        Open(3, 4, true, true);
        Open(3, 4, c.attack, c.magic);
        EXPECT_EQ(AfterMoveMenu.GetSelection(), c.opens) << c.attack << c.magic;
        EXPECT_EQ(AfterMoveMenu.attackAvailable, c.attack);
        EXPECT_EQ(AfterMoveMenu.magicAvailable, c.magic);
    }
}

TEST_F(CommandMenuTest, AfterMoveMenuSelectionSkipsUnavailableItems) {
    struct Case {
        bool attack, magic;
        const char* keys;
        const char* selections;
    };
    const Case cases[] = {
        {true, true, "DDDDUUUU", "12303210"},
        {false, true, "UDDDUU", "312321"},  // Up from Magic to Rest, Down from Rest to Magic
        {true, false, "DDDUUU", "230320"},
        {false, false, "UUDD", "3232"},  // Status and Rest alternate
    };
    AfterMoveMenu.Init(0, 0);
    for (const Case& c : cases) {
        Open(3, 4, c.attack, c.magic);
        EXPECT_EQ(Walk(AfterMoveMenu, c.keys), c.selections) << c.attack << c.magic;
    }
}

TEST_F(CommandMenuTest, EscapeMenuSelectionNeverStopsOnSummary) {
    EscapeMenu.Init();
    EXPECT_EQ(EscapeMenu.GetSelection(), 0);
    EXPECT_EQ(Walk(EscapeMenu, "DDDUUU"), "230320");
    EXPECT_EQ(Walk(EscapeMenu, "UD"), "30");
    Walk(EscapeMenu, "D");
    EscapeMenu.ResetSelection();
    EXPECT_EQ(EscapeMenu.GetSelection(), 0);
}

TEST_F(CommandMenuTest, MenusReportTheLastKeyAcceptedInOrder) {
    AfterMoveMenu.Init(0, 0);
    Open(3, 4, true, false);
    ExpectReportedKeys(AfterMoveMenu);
    EscapeMenu.Init();
    ExpectReportedKeys(EscapeMenu);
}

TEST_F(CommandMenuTest, HeldKeysCountOnceAndKeysHeldAtInitNotAtAll) {
    HoldOnly({VK_RETURN, VK_DOWN});
    AfterMoveMenu.Init(0, 0);
    Open(3, 4, true, true);
    for (int frame = 0; frame < 5; ++frame) EXPECT_EQ(AfterMoveMenu.Update(), 0);
    EXPECT_EQ(AfterMoveMenu.GetSelection(), 0);
    EXPECT_EQ(Press(AfterMoveMenu, VK_DOWN), VK_DOWN);
    for (int frame = 0; frame < 5; ++frame) EXPECT_EQ(AfterMoveMenu.Update(), 0);
    EXPECT_EQ(AfterMoveMenu.GetSelection(), 1);
    EXPECT_EQ(Press(AfterMoveMenu, VK_RETURN), VK_RETURN);
}

TEST_F(CommandMenuTest, AfterMoveMenuSitsBesideItsCharacterInsideTheView) {
    struct Case {
        int column, row, scrollX, scrollY;
        bool attack, magic;
        int sx, sy;  // the menu's top-left corner on the screen
    };
    const Case cases[] = {
        {10, 5, 1, 1, true, true, 600, 240},    // third-to-last visible column: right
        {11, 5, 1, 1, false, true, 480, 240},   // second-to-last: left of the character
        {12, 5, 1, 1, true, false, 540, 240},   // last: left
        {10, 5, 0, 0, false, false, 480, 300},  // same column, view further left: left
        {4, 11, 1, 1, true, true, 240, 600},    // the row above the bottom one: at pixelY
        {4, 12, 1, 1, false, true, 240, 640},   // the bottom visible row: 20 pixels higher
        {12, 12, 1, 1, false, false, 540, 640},
    };
    AfterMoveMenu.Init(0, 0);
    for (const Case& c : cases) {
        Open(c.column, c.row, c.attack, c.magic);
        if (c.attack) Walk(AfterMoveMenu, "D");  // a highlight below the first item
        DrawFrame([&] { AfterMoveMenu.Draw(c.scrollX, c.scrollY); });
        ExpectedFrame expected;
        expected.Solid(AfterMoveMenu.backgroundImage, c.sx, c.sy);
        if (!c.attack) expected.Solid(AfterMoveMenu.unavailableImage, c.sx, c.sy);
        if (!c.magic) expected.Solid(AfterMoveMenu.unavailableImage, c.sx, c.sy + 20);
        expected.Solid(AfterMoveMenu.selectionImage, c.sx,
                       c.sy + 20 * AfterMoveMenu.GetSelection());
        const char* items[] = {"Attack", "Magic", "Status", "Rest"};
        for (int i = 0; i < 4; ++i)
            expected.Text(AfterMoveMenu.font, items[i], c.sx, c.sy + 20 * i);
        EXPECT_TRUE(expected.MatchesBuffer()) << "column " << c.column << ", row " << c.row;
        EXPECT_EQ(AfterMoveMenu.pixelX, c.column * 60 + 60);
        EXPECT_EQ(AfterMoveMenu.pixelY, c.row * 60);
    }
}

TEST_F(CommandMenuTest, EscapeMenuSitsInTheMiddleWithSummaryGreyed) {
    EscapeMenu.Init();
    for (const char* keys : {"", "D", "D"}) {
        Walk(EscapeMenu, keys);
        DrawFrame([&] { EscapeMenu.Draw(); });
        ExpectedFrame expected;
        expected.Solid(EscapeMenu.backgroundImage, 300, 330);
        expected.Solid(EscapeMenu.selectionImage, 300, 330 + 20 * EscapeMenu.GetSelection());
        expected.Solid(EscapeMenu.unavailableImage, 300, 350);
        const char* items[] = {"End Turn", "Summary", "Next Map", "Help"};
        for (int i = 0; i < 4; ++i) expected.Text(EscapeMenu.font, items[i], 300, 330 + 20 * i);
        EXPECT_TRUE(expected.MatchesBuffer()) << "selection " << EscapeMenu.GetSelection();
    }
}

}  // namespace
