// Lines over the picture that are not part of the match: drawn only while set, on a black band,
// and never a change to the game's state.
#include "notice.h"

#include <gtest/gtest.h>

#include <vector>

#include "game_fixture.h"
#include "game_state_hash.h"

namespace {

class NoticeTest : public GameTest {
  protected:
    std::vector<uint16_t> Frame() {
        std::vector<uint16_t> pixels;
        DrawFrame([] {
            DrawScene();
            DrawNotices();
        });
        for (int y = 0; y < Tavrik.height; ++y) {
            for (int x = 0; x < Tavrik.width; ++x) pixels.push_back(PixelAt(x, y));
        }
        return pixels;
    }
};

TEST_F(NoticeTest, ANoticeIsDrawnOnlyWhileSetAndChangesNothingOfTheMatch) {
    SetUpGame();
    const std::vector<uint16_t> plain = Frame();
    const uint64_t hash = GameStateHash();

    SetNotice(NoticePlace::Bottom, "Replay");
    const std::vector<uint16_t> shown = Frame();
    EXPECT_EQ(GameStateHash(), hash);
    int changedAbove = 0, lit = 0;
    for (int y = 0; y < Tavrik.height; ++y) {
        for (int x = 0; x < Tavrik.width; ++x) {
            const size_t i = static_cast<size_t>(y * Tavrik.width + x);
            if (y < Tavrik.height - 30) changedAbove += shown[i] != plain[i];
            if (y >= Tavrik.height - 30) lit += shown[i] != 0;
        }
    }
    EXPECT_EQ(changedAbove, 0) << "only the band at the bottom is drawn";
    EXPECT_GT(lit, 100) << "the text shows on the band";
    EXPECT_EQ(shown[static_cast<size_t>((Tavrik.height - 2) * Tavrik.width + 2)], 0) << "the band is black";

    SetNotice(NoticePlace::Bottom, "");
    EXPECT_EQ(Frame(), plain);
}

// M's line and then A's, each for a while: once both have run out the line before them is back.
TEST_F(NoticeTest, TimedLinesOneAfterAnotherGiveBackTheLineBefore) {
    SetNotice(NoticePlace::Bottom, "Replay");
    TheTimedNotice().Show("Sound off. M turns it on");
    for (int i = 0; i < 30; ++i) TheTimedNotice().AfterShownFrame();
    TheTimedNotice().Show("Aids on. A hides them, D: danger zone");
    EXPECT_EQ(NoticeText(NoticePlace::Bottom), "Aids on. A hides them, D: danger zone");
    for (int i = 1; i < TimedNotice::kFrames; ++i) TheTimedNotice().AfterShownFrame();
    EXPECT_EQ(NoticeText(NoticePlace::Bottom), "Aids on. A hides them, D: danger zone");
    TheTimedNotice().AfterShownFrame();
    EXPECT_EQ(NoticeText(NoticePlace::Bottom), "Replay");
    // A line set meanwhile by someone else stays.
    TheTimedNotice().Show("Sound on. M turns it off");
    SetNotice(NoticePlace::Bottom, "Replay ended. Escape closes");
    for (int i = 0; i < TimedNotice::kFrames; ++i) TheTimedNotice().AfterShownFrame();
    EXPECT_EQ(NoticeText(NoticePlace::Bottom), "Replay ended. Escape closes");
}

}  // namespace
