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

}  // namespace
