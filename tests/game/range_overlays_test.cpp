// The range overlays: which tiles carry a marker for a movement grid, an attack range and a
// spell radius, read back from the drawn frame tile by tile.
#include "range_overlays.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>

#include "board.h"
#include "interface_support.h"

namespace {

using Tiles = std::set<std::pair<int, int>>;

class RangeOverlayTest : public InterfaceTest {
  protected:
    // The map tiles of the 12 x 12 view whose square shows exactly the marker over black; a
    // square showing anything else, a marker cut off or moved, fails the test.
    static Tiles MarkedTiles(const Image& marker, int scrollX, int scrollY) {
        Tiles marked;
        EXPECT_TRUE(marker.pixels && marker.width == 60 && marker.height == 60);
        if (!marker.pixels || marker.width != 60 || marker.height != 60) return marked;
        for (int c = 0; c < 12; ++c) {
            for (int r = 0; r < 12; ++r) {
                bool isMarker = true, isBlack = true;
                for (int y = 0; y < 60; ++y) {
                    for (int x = 0; x < 60; ++x) {
                        const uint16_t drawn =
                            Tavrik.frame[(r * 60 + y) * Tavrik.width + c * 60 + x];
                        uint16_t want;
                        std::memcpy(&want, marker.pixels + 2 * (y * marker.width + x), 2);
                        isMarker = isMarker && drawn == want;
                        isBlack = isBlack && drawn == 0;
                    }
                }
                EXPECT_TRUE(isMarker || isBlack) << "screen tile " << c << ", " << r;
                if (isMarker) marked.insert({c + scrollX, r + scrollY});
            }
        }
        return marked;
    }

    // Every map tile within the distance, cut to the tiles the view shows.
    static Tiles Diamond(int column, int row, int radius, int scrollX, int scrollY) {
        Tiles tiles;
        for (int c = scrollX; c < scrollX + 12; ++c) {
            for (int r = scrollY; r < scrollY + 12; ++r) {
                if (std::abs(c - column) + std::abs(r - row) <= radius) tiles.insert({c, r});
            }
        }
        return tiles;
    }
};

TEST_F(RangeOverlayTest, AttackRangeIsADiamondCutAtTheMapEdge) {
    AttackOverlay.Init();
    struct Case {
        int column, row, range, scrollX, scrollY;
        Tiles expected;
    };
    const Case cases[] = {
        {0, 0, 2, 0, 0, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {0, 2}}},
        {5, 5, 0, 0, 0, {{5, 5}}},
        {5, 5, -1, 0, 0, {}},
        {14, 14, 1, 3, 3, {{14, 14}, {13, 14}, {14, 13}}},
        // Tiles outside the view are drawn off-screen and clipped: only (1, 1) shows.
        {0, 0, 2, 1, 1, {{1, 1}}},
        // A position far off the map, as a roster file may hold, marks nothing.
        {INT_MIN, 0, INT_MAX, 0, 0, {}},
    };
    for (const Case& c : cases) {
        DrawFrame(
            [&] { AttackOverlay.DrawAttackRange(c.column, c.row, c.range, c.scrollX, c.scrollY); });
        EXPECT_EQ(MarkedTiles(AttackOverlay.marker, c.scrollX, c.scrollY), c.expected)
            << "(" << c.column << ", " << c.row << ") range " << c.range;
    }
}

TEST_F(RangeOverlayTest, SpellRadiusFollowsTheSpellCode) {
    AttackOverlay.Init();
    struct Case {
        int spell;
        int radius;
        size_t tiles;  // away from every edge
    };
    const Case cases[] = {{1, 3, 25}, {2, 3, 25}, {3, 1, 5}, {4, 1, 5},
                          {5, 1, 5},  {9, 1, 5},  {0, 0, 1}, {-2, 0, 1}};
    for (const Case& c : cases) {
        DrawFrame([&] { AttackOverlay.DrawSpellRadius(6, 7, c.spell, 1, 1); });
        const Tiles marked = MarkedTiles(AttackOverlay.spellMarker, 1, 1);
        EXPECT_EQ(marked.size(), c.tiles) << "spell " << c.spell;
        EXPECT_EQ(marked, Diamond(6, 7, c.radius, 1, 1)) << "spell " << c.spell;
    }
}

// The help screen tells the players "White squares show movement range", "Red squares show
// attack range" and "Yellow squares show spell radius": each marker's coloured pixels are
// mostly of that colour, so the three areas can be told apart.
TEST_F(RangeOverlayTest, EachMarkerHasTheColourTheHelpScreenNames) {
    MoveOverlay.Init();
    AttackOverlay.Init();
    enum Colour { White, Red, Yellow, Other };
    auto colourOf = [](const Image& marker) {
        int counts[4] = {};
        for (int i = 0; i < marker.width * marker.height; ++i) {
            uint16_t pixel;
            std::memcpy(&pixel, marker.pixels + 2 * i, 2);
            const int r = (pixel >> 11) * 255 / 31, g = ((pixel >> 5) & 63) * 255 / 63,
                      b = (pixel & 31) * 255 / 31;
            if (r < 120 && g < 120 && b < 120) continue;  // the ink and the see-through key
            const Colour c = r > 180 && g > 180 && b > 180   ? White
                             : r > 180 && g > 150 && b < 160 ? Yellow
                             : r > 180 && g < 150            ? Red
                                                             : Other;
            ++counts[c];
        }
        int most = White;
        for (int c = Red; c <= Other; ++c) {
            if (counts[c] > counts[most]) most = c;
        }
        return counts[most] > 0 ? static_cast<Colour>(most) : Other;
    };
    EXPECT_EQ(colourOf(MoveOverlay.marker), White);
    EXPECT_EQ(colourOf(AttackOverlay.marker), Red);
    EXPECT_EQ(colourOf(AttackOverlay.spellMarker), Yellow);
    EXPECT_TRUE(host.messageBoxes.empty());
}

TEST_F(RangeOverlayTest, MovementMarksEveryNonZeroByteOfTheGrid) {
    MoveOverlay.Init();
    uint8_t grid[MAP_SIZE * MAP_SIZE] = {};
    // Stored column by column: (5, 7) and (7, 5) are different bytes.
    const std::pair<int, int> set[] = {{0, 0}, {1, 1}, {5, 7}, {12, 12}, {14, 14}, {13, 2}};
    for (const auto& [c, r] : set) grid[c * MAP_SIZE + r] = 1;
    grid[3 * MAP_SIZE + 9] = 200;
    struct Case {
        int scrollX, scrollY;
        Tiles expected;
    };
    const Case cases[] = {
        {0, 0, {{0, 0}, {1, 1}, {5, 7}, {3, 9}}},
        {1, 1, {{1, 1}, {5, 7}, {12, 12}, {3, 9}}},
        {3, 3, {{5, 7}, {12, 12}, {14, 14}, {3, 9}}},
    };
    for (const Case& c : cases) {
        DrawFrame([&] { MoveOverlay.Draw(grid, c.scrollX, c.scrollY); });
        EXPECT_EQ(MarkedTiles(MoveOverlay.marker, c.scrollX, c.scrollY), c.expected)
            << "view at " << c.scrollX << ", " << c.scrollY;
    }
    EXPECT_TRUE(host.messageBoxes.empty());
}

}  // namespace
