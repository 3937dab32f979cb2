// The turn banner: which picture it shows, and when Enter confirms it.
#include "turn_banner.h"

#include <gtest/gtest.h>

#include <string>

#include "interface_support.h"

namespace {

class TurnBannerTest : public InterfaceTest {
  protected:
    // Enter down ('D') or up ('U') on each frame; what Confirm answers, as '1' and '0'.
    static std::string Answers(const char* enter) {
        std::string answers;
        for (const char* e = enter; *e; ++e) {
            HoldOnly(*e == 'D' ? std::initializer_list<int>{win::VK_RETURN}
                               : std::initializer_list<int>{win::VK_ESCAPE});
            answers += TurnBanner.Confirm() ? '1' : '0';
        }
        return answers;
    }
};

TEST_F(TurnBannerTest, ConfirmsOnlyAnEnterPressedAfterItWasSeenUp) {
    struct Case {
        const char* enter;
        const char* answers;
    };
    const Case cases[] = {
        // Enter still held from choosing End Turn: released, then pressed and held.
        {"DDDUDD", "000011"},
        {"UUDDD", "00111"},
        // Escape alone (the 'U' frames hold it) never confirms.
        {"UUUU", "0000"},
    };
    for (const Case& c : cases) {
        TurnBanner.Init(0);  // Enter disarmed, as on End Turn
        EXPECT_EQ(Answers(c.enter), c.answers) << c.enter;
    }
}

TEST_F(TurnBannerTest, ShowsThePictureOfTheSideWhoseTurnComes) {
    struct Case {
        int toggles;
        bool enemy;
    };
    const Case cases[] = {{0, false}, {1, true}, {2, false}, {3, true}};
    for (const Case& c : cases) {
        TurnBanner.Init(0);  // Next Map: back to the Friendly side whatever it was
        for (int t = 0; t < c.toggles; ++t) TurnBanner.ToggleSide();
        DrawFrame([&] { TurnBanner.Draw(); });
        ExpectedFrame expected;
        expected.Masked(c.enemy ? TurnBanner.enemyTurnImage : TurnBanner.playerTurnImage, 200, 300);
        EXPECT_TRUE(expected.MatchesBuffer()) << c.toggles << " toggles";
    }
}

}  // namespace
