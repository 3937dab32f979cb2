// The map file: 225 codes written row by row, kept column by column; what a short or broken
// file leaves; the six tile pictures; and the map drawn for a scroll origin.
#include "battle_map.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game_fixture.h"
#include "picture_checks.h"
#include "support/test_dir.h"
#include "tiff_loader.h"

namespace {

// A map file written the way the map looks: one row per line.
std::string MapText(const std::function<int(int x, int y)>& code) {
    // Rows form the outer loop, so the k-th code written belongs to column k % 15 and row k / 15;
    // the tests below rely on this order.
    std::string text;
    for (int y = 0; y < 15; ++y) {
        for (int x = 0; x < 15; ++x) text += std::to_string(code(x, y)) + (x < 14 ? " " : "\n");
    }
    return text;
}

// The 720 by 720 window set up here holds 12 by 12 tiles of 60 pixels, which the drawing tests use
// to work out pixel positions.
class BattleMapTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        ASSERT_TRUE(Tavrik.Initialize(0, 720, 720));
    }

    void LoadMap(const std::string& text) {
        WriteFile("map.txt", text);
        // TerrainGrid is not cleared first, so a second LoadMap in one test shows which cells the
        // new file really overwrites.
        BattleMap.Load("map.txt", TerrainGrid);
    }
};

TEST_F(BattleMapTest, ReadsRowByRowIntoTheColumnByColumnGrid) {
    // Each cell gets a different code, so swapped axes cannot go unnoticed: code 1 is column 1,
    // row 0 and must land at index 15, not 1.
    LoadMap(MapText([](int x, int y) { return y * 15 + x; }));
    for (int x = 0; x < 15; ++x)
        for (int y = 0; y < 15; ++y)
            ASSERT_EQ(TerrainGrid[x * 15 + y], y * 15 + x) << x << "," << y;
}

TEST_F(BattleMapTest, FirstLineExample) {
    // The extra line makes 240 codes, of which the grid takes the first 225. Index 1 is column 0,
    // row 1, so it must hold the 0 that starts the second line and not the 1 from the first.
    LoadMap("0 1 2 3 4 5 0 0 0 0 0 0 0 0 0\n" + MapText([](int, int) { return 0; }));
    EXPECT_EQ(TerrainGrid[1 * 15 + 0], DIRT);
    EXPECT_EQ(TerrainGrid[2 * 15 + 0], TREE);
    EXPECT_EQ(TerrainGrid[4 * 15 + 0], WATER);
    EXPECT_EQ(TerrainGrid[5 * 15 + 0], ROAD);
    EXPECT_EQ(TerrainGrid[0 * 15 + 1], GRASS);
}

TEST_F(BattleMapTest, AShortOrBrokenFileLeavesTheRestAsItWas) {
    LoadMap(MapText([](int x, int y) { return y * 15 + x; }));
    // A line break does not end a map row early: the third 7 goes to column 2 of row 0, not to
    // column 0 of row 1.
    LoadMap("7 7\n7");
    // Here k counts codes in reading order, while the index is by column: code 17 is column 2, row
    // 1, so index 31.
    for (int k = 0; k < 225; ++k)
        ASSERT_EQ(TerrainGrid[(k % 15) * 15 + k / 15], k < 3 ? 7 : k) << "code " << k;

    // Nothing after a word is read, not even the numbers behind it.
    LoadMap("5 5 x 6 6 6");
    for (int k = 0; k < 225; ++k) {
        const int before = k < 3 ? 7 : k;
        // Two fives are stored before the word stops the reading, so code 2 keeps the 7 of the
        // previous load and later cells keep the codes of the first.
        ASSERT_EQ(TerrainGrid[(k % 15) * 15 + k / 15], k < 2 ? 5 : before) << "code " << k;
    }
}

TEST_F(BattleMapTest, LoadsTheSixTilePicturesInCodeOrder) {
    LoadMap(MapText([](int, int) { return 0; }));
    LoadMap(MapText([](int, int) { return 1; }));  // loading again replaces them
    // The position in this table is the terrain code. The tree alone is masked, since the ground
    // has to show around it.
    const struct {
        const char* file;
        uint8_t purpose;
    } want[6] = {{"images\\grass.tif", DRAW_SOLID}, {"images\\dirt.tif", DRAW_SOLID},
                 {"images\\tree.tif", DRAW_MASKED}, {"images\\shore.tif", DRAW_SOLID},
                 {"images\\water.tif", DRAW_SOLID}, {"images\\road.tif", DRAW_SOLID}};
    for (int code = 0; code < 6; ++code) {
        SCOPED_TRACE(want[code].file);
        Image expected;
        TiffLoader().Load(want[code].file, &expected, want[code].purpose);
        const Image& tile = BattleMap.tiles[code];
        EXPECT_EQ(tile.purpose, want[code].purpose);
        // The sizes must match before the pixels are compared, because the comparison takes its
        // length from the tile and would otherwise run past the end of the expected picture.
        ASSERT_EQ(tile.width, expected.width);
        ASSERT_EQ(tile.height, expected.height);
        EXPECT_TRUE(
            std::equal(tile.pixels, tile.pixels + tile.width * tile.height * 2, expected.pixels));
    }
    EXPECT_TRUE(host.messageBoxes.empty());
}

using BattleMapDeathTest = BattleMapTest;

TEST_F(BattleMapDeathTest, AMissingFileEndsTheProgram) {
    // The load runs in a child process, so its exit does not end the test run. The whole error
    // output is compared, including the path with its backslash turned into a slash.
    EXPECT_EXIT(BattleMap.Load("maps\\nothere.txt", TerrainGrid), testing::ExitedWithCode(1),
                testing::Eq("File I/O error.\n" + TestDirectory() +
                            "/maps/nothere.txt: No such file or directory\n"));
}

TEST_F(BattleMapTest, ReadsTheGameFolderByItsOwnNames) {
    BattleMap.Load("maps\\boommap.txt", TerrainGrid);
    // The file's first line is "2 2 0 0 0 0 0 3 4 4 3 0 0 2 2", its last starts "2 2 0".
    EXPECT_EQ(TerrainGrid[0 * 15 + 0], TREE);
    // Columns 7 and 8 of the first line hold 3 and 4, and row 14 below starts 2 2 0; these uneven
    // spots would read differently with the axes swapped.
    EXPECT_EQ(TerrainGrid[7 * 15 + 0], SHORE);
    EXPECT_EQ(TerrainGrid[8 * 15 + 0], WATER);
    EXPECT_EQ(TerrainGrid[1 * 15 + 14], TREE);
    EXPECT_EQ(TerrainGrid[2 * 15 + 14], GRASS);
}

TEST_F(BattleMapTest, ScrolledToThreeThreeTheWindowShowsColumnsAndRowsThreeToFourteen) {
    // Water fills column 2 and row 2, just outside the window, so a scroll origin off by one would
    // bring it into view. The rest alternates, so neighbouring tiles differ.
    LoadMap(MapText([](int x, int y) {
        return x == 2 || y == 2 ? WATER : (x + y) % 2 ? DIRT : ROAD;
    }));
    DrawFrame([] { BattleMap.Draw(3, 3, TerrainGrid); });
    for (int x = 3; x < 15; ++x) {
        for (int y = 3; y < 15; ++y) {
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
            const Image& tile = BattleMap.tiles[TerrainGrid[x * 15 + y]];
            // Tile (14, 14) lands at (660, 660) and ends exactly at the window's edge; 3600 is 60
            // * 60, one whole tile.
            ASSERT_EQ(ExpectPictureOnBlack(tile, (x - 3) * 60, (y - 3) * 60), 3600);
        }
    }
}

TEST_F(BattleMapTest, CodesWithoutAPictureAreDrawnAsGrass) {
    LoadMap(MapText([](int, int) { return DIRT; }));
    // The codes are set in the grid directly, one above and one below the range 0 to 5, on dirt so
    // that the grass stands out.
    TerrainGrid[1 * 15 + 1] = 9;
    TerrainGrid[2 * 15 + 2] = -4;
    DrawFrame([] { BattleMap.Draw(0, 0, TerrainGrid); });
    ExpectPictureOnBlack(BattleMap.tiles[GRASS], 60, 60);
    ExpectPictureOnBlack(BattleMap.tiles[GRASS], 120, 120);
    ExpectPictureOnBlack(BattleMap.tiles[DIRT], 180, 180);
}

TEST_F(BattleMapTest, ATreeInTheTopRowIsClippedAtTheWindowsEdge) {
    LoadMap(MapText([](int x, int y) { return x == 2 && y == 0 ? TREE : GRASS; }));
    DrawFrame([] { BattleMap.Draw(0, 0, TerrainGrid); });
    const Image& grass = BattleMap.tiles[GRASS];
    const Image& tree = BattleMap.tiles[TREE];
    // A tree stands on the bottom edge of its tile, so in row 0 its top is at 60 - 108 = -48; the
    // positions below depend on this height.
    ASSERT_EQ(tree.height, 108);
    // Of the tree only its lowest 60 rows are in the window, over grass.
    EXPECT_EQ(ExpectPictureAt(tree, 120, -48,
                              [&](int wx, int wy) { return ImagePixel(grass, wx - 120, wy); }),
              60 * 60);
    ExpectPictureOnBlack(grass, 60, 0);
    ExpectPictureOnBlack(grass, 120, 60);
}

TEST_F(BattleMapTest, ALowerTreeStandsInFrontOfTheOneAboveIt) {
    LoadMap(MapText([](int x, int y) { return x == 2 && (y == 5 || y == 6) ? TREE : GRASS; }));
    DrawFrame([] { BattleMap.Draw(0, 0, TerrainGrid); });
    const Image& grass = BattleMap.tiles[GRASS];
    const Image& tree = BattleMap.tiles[TREE];
    // Where the two trees overlap, some pixel must differ, or the order would not show.
    bool differs = false;
    // The lower tree starts 60 pixels further down, so row j of the upper tree meets row j - 60 of
    // the lower one, for 48 rows. A pixel of 0 is transparent and decides nothing.
    for (int j = 60; j < 108; ++j)
        for (int i = 0; i < 60; ++i) {
            const uint16_t upper = ImagePixel(tree, i, j), lower = ImagePixel(tree, i, j - 60);
            differs = differs || (upper != 0 && lower != 0 && upper != lower);
        }
    ASSERT_TRUE(differs);
    // Tiles (2, 4) to (2, 6): the lower tree (drawn from y = 312) in front of the upper one
    // (from 252), both in front of the grass.
    int wrong = 0;
    for (int wy = 240; wy < 420; ++wy) {
        for (int wx = 120; wx < 180; ++wx) {
            const uint16_t lower = wy >= 312 ? ImagePixel(tree, wx - 120, wy - 312) : 0;
            // The upper tree covers 252 up to 360, its 108 rows; outside them there is no picture
            // row to read.
            const uint16_t upper = wy >= 252 && wy < 360 ? ImagePixel(tree, wx - 120, wy - 252) : 0;
            // The nearest picture with a nonzero pixel wins: at y = 330 that is row 18 of the
            // lower tree, then row 78 of the upper one, then row 30 of the grass.
            const uint16_t want = lower   ? lower
                                  : upper ? upper
                                          : ImagePixel(grass, wx - 120, wy % 60);
            wrong += FramePixel(wx, wy) != want;
        }
    }
    EXPECT_EQ(wrong, 0);
}

}  // namespace
