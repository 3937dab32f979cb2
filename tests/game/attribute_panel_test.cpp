// The attribute panel: the layout of portrait, labels and right-aligned values, and its keys.
#include "attribute_panel.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "character.h"
#include "interface_support.h"
#include "tiff_loader.h"

namespace {

// Each test fills or adjusts one hero, draws the panel through DrawFrame or steps its keys through
// Update, and compares the result with an ExpectedFrame built by hand. Values end at column 705
// and a character is 15 pixels wide, so a text of n characters starts at 705 - 15 * n.
class AttributePanelTest : public InterfaceTest {
  protected:
    void SetUp() override {
        InterfaceTest::SetUp();
        AttributePanel.Init();
        TiffLoader loader;
        loader.Load("images\\chars\\knight_blue_p.tif", &hero.pictures[PORTRAIT], DRAW_SOLID);
        std::snprintf(hero.name, sizeof hero.name, "Aldric");
        std::snprintf(hero.title, sizeof hero.title, "Elder");
        hero.hp = 35;
        hero.maxHp = 120;
        hero.mp = 0;
        hero.maxMp = 0;
        hero.attack = 38;
        hero.defense = -4;
        hero.skill = 6;
        hero.moveRange = 4;
        hero.attackRange = 12;
        // Draw prints the load error text for spell 6, so the first test expects that text and not
        // a spell description.
        hero.spell = 6;
    }

    // Everything but the hit points and the spell, which each test places itself.
    void ExpectFrame(ExpectedFrame& expected) {
        // The order matters: the background goes down first, then the portrait and texts over it,
        // as later pieces cover earlier ones.
        const BitmapFont& font = AttributePanel.font;
        for (int y = 0; y <= 120; y += 60) {
            for (int x = 160; x <= 700; x += 60) {
                expected.Solid(AttributePanel.backgroundImage, x, y);
            }
        }
        expected.Solid(hero.pictures[PORTRAIT], 0, 0);
        expected.Text(font, "Aldric", 160, 0);
        expected.Text(font, "Elder", 630, 0);  // 5 characters
        const char* labels[] = {
            "HP", "MP", "Attack", "Defense", "Skill", "Movement Range", "Attack Range", "Magic"};
        // Labels sit 20 pixels apart from y = 20, so "Attack" (i = 2) is at 60, the same row as
        // the "38" below.
        for (int i = 0; i < 8; ++i) expected.Text(font, labels[i], 160, 20 + 20 * i);
        // Zero hit the edge case of an empty pool: "0/0" is 3 characters, so it starts at 705 - 45
        // = 660 and still shows both zeros.
        expected.Text(font, "0", 660, 40);
        expected.Text(font, "/", 675, 40);
        expected.Text(font, "0", 690, 40);
        expected.Text(font, "38", 675, 60);
        expected.Text(font, "-4", 675, 80);
        expected.Text(font, "6", 690, 100);
        expected.Text(font, "4", 690, 120);
        expected.Text(font, "12", 675, 140);
    }

    Character hero;
};

TEST_F(AttributePanelTest, ShowsEveryValueRightAligned) {
    DrawFrame([&] { AttributePanel.Draw(hero); });
    const BitmapFont& font = AttributePanel.font;
    ExpectedFrame expected;
    ExpectFrame(expected);
    // The three pieces touch: "35" covers 615 to 645, the slash 645 to 660 and "120" 660 to 705.
    expected.Text(font, "35", 615, 20);
    expected.Text(font, "/", 645, 20);
    expected.Text(font, "120", 660, 20);
    expected.Text(font, "Character load error!!", 375, 160);
    EXPECT_TRUE(expected.MatchesBuffer());
    EXPECT_TRUE(host.messageBoxes.empty());
}

TEST_F(AttributePanelTest, SpellTextsAndHitPointRunsEndAtTheSameColumn) {
    struct Case {
        int spell;
        const char* text;
        int textX;
        int hp, maxHp;
        const char* run;  // hp, "/", maxHp: one unbroken run
        int runX;
    };
    // Lengths vary on purpose: the 29 characters of the Incinerate text start at 705 - 435 = 270,
    // and the minus sign in "-5/10" counts as a character, giving 630.
    const Case cases[] = {
        {0, "none", 645, 7, 9, "7/9", 660},
        {1, "Incinerate: rg 3, dm 32, 5 MP", 270, 100, 100, "100/100", 600},
        {5, "Pierce: rg 1, dm 12, 1 MP", 330, -5, 10, "-5/10", 630},
        {-1, "Character load error!!", 375, 0, 1000, "0/1000", 615},
    };
    for (const Case& c : cases) {
        hero.spell = c.spell;
        hero.hp = c.hp;
        hero.maxHp = c.maxHp;
        DrawFrame([&] { AttributePanel.Draw(hero); });
        ExpectedFrame expected;
        ExpectFrame(expected);
        expected.Text(AttributePanel.font, c.run, c.runX, 20);
        expected.Text(AttributePanel.font, c.text, c.textX, 160);
        EXPECT_TRUE(expected.MatchesBuffer()) << "spell " << c.spell << ", hp " << c.hp;
    }
}

TEST_F(AttributePanelTest, ClosesOnEnterOrEscapeAndEscapeWins) {
    struct Case {
        std::initializer_list<int> down;
        int reported;
    };
    const Case cases[] = {
        {{}, 0},
        {{win::VK_RETURN}, win::VK_RETURN},
        {{win::VK_ESCAPE}, win::VK_ESCAPE},
        {{win::VK_RETURN, win::VK_ESCAPE}, win::VK_ESCAPE},
        {{win::VK_UP, win::VK_DOWN, win::VK_LEFT}, 0},
    };
    for (const Case& c : cases) {
        // An Update with nothing held arms both keys again; without it, a key still down from the
        // previous case would not be reported.
        HoldOnly({});
        AttributePanel.Update();
        HoldOnly(c.down);
        EXPECT_EQ(AttributePanel.Update(), c.reported);
        // With both keys down this also shows that the Enter which lost to Escape is not reported
        // one step late.
        EXPECT_EQ(AttributePanel.Update(), 0) << "a held key counts once";
    }
}

TEST_F(AttributePanelTest, EnterThatOpenedThePanelDoesNotCloseIt) {
    HoldOnly({win::VK_RETURN});
    AttributePanel.enterArmed = 0;  // as the turn does when it opens the panel
    for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(AttributePanel.Update(), 0);
    HoldOnly({});
    // The release itself reports nothing; it only arms Enter, so the next press is the first one
    // that can close the panel.
    EXPECT_EQ(AttributePanel.Update(), 0);
    HoldOnly({win::VK_RETURN});
    EXPECT_EQ(AttributePanel.Update(), win::VK_RETURN);
}

}  // namespace
