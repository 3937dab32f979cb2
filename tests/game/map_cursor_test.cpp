// The map cursor: one tile per press of an arrow, read edge-triggered in a fixed key order,
// held on the map; its pictures; and the view that follows it one tile per frame.
#include "map_cursor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game_fixture.h"
#include "game_state.h"
#include "picture_checks.h"
#include "tiff_loader.h"

namespace {

// Keys by letter: Left, Right, Up, Down, Enter, eXit (Escape).
int KeyCode(char letter) {
    // These are the Windows virtual-key codes, the same values Update reports. X needs no case of
    // its own: any letter not listed gives Escape.
    switch (letter) {
        case 'L':
            return 37;
        case 'R':
            return 39;
        case 'U':
            return 38;
        case 'D':
            return 40;
        case 'E':
            return 13;
        default:
            return 27;
    }
}

// Clears just the six keys the cursor reads, then sets the named ones; an empty string releases
// them all.
void HoldOnly(const std::string& keys) {
    for (int code : {37, 38, 39, 40, 13, 27}) Tavrik.keyState[code] = 0;
    for (char k : keys) Tavrik.keyState[KeyCode(k)] = 1;
}

// One read of the keys: `result` is the key code Update returns, 0 when no new press counts, and
// `column` and `row` are the position after that read.
struct Frame {
    std::string held;  // keys down during this Update
    int result, column, row;
};

struct KeyCase {
    const char* what;
    int column, row;         // given to Init
    std::string heldAtInit;  // keys already down when Init runs
    std::vector<Frame> frames;
};

// Most cases open with an empty frame, because Init disarms the keys and a read with them up is
// needed before a press counts. All fresh arrow presses move the cursor, but one key is reported:
// from (5, 6), "LDE" moves left and down to (4, 7) and returns 13 for Enter.
const KeyCase kKeyCases[] = {
    {"a held key moves once; released and pressed again, once more",
     5,
     6,
     "",
     {{"", 0, 5, 6},
      {"R", 39, 6, 6},
      {"R", 0, 6, 6},
      {"R", 0, 6, 6},
      {"", 0, 6, 6},
      {"R", 39, 7, 6}}},
    {"Left and Right together cancel, Right reported", 5, 6, "", {{"", 0, 5, 6}, {"LR", 39, 5, 6}}},
    {"Right and Down together move diagonally, Down reported",
     5,
     6,
     "",
     {{"", 0, 5, 6}, {"RD", 40, 6, 7}}},
    {"Up outranks Right", 5, 6, "", {{"", 0, 5, 6}, {"RU", 38, 6, 5}}},
    {"Enter outranks the arrows", 5, 6, "", {{"", 0, 5, 6}, {"LDE", 13, 4, 7}}},
    {"Escape outranks Enter", 5, 6, "", {{"", 0, 5, 6}, {"EX", 27, 5, 6}}},
    {"a key held at Init must be released first",
     5,
     6,
     "ER",
     {{"ER", 0, 5, 6}, {"ER", 0, 5, 6}, {"", 0, 5, 6}, {"E", 13, 5, 6}}},
    {"presses at the border are reported and clamped",
     14,
     0,
     "",
     {{"", 0, 14, 0}, {"R", 39, 14, 0}, {"U", 38, 14, 0}, {"", 0, 14, 0}, {"RU", 38, 14, 0}}},
    {"the other border", 0, 14, "", {{"", 0, 0, 14}, {"LD", 40, 0, 14}}},
    {"a position given to Init is held on the map at the next read", 20, -3, "", {{"", 0, 14, 0}}},
};

class MapCursorTest : public GameTest {
  protected:
    // The engine must be initialized before a test calls Init or draws, and its 720 by 720 size
    // gives the twelve visible tiles per axis that the follow cases count on.
    void SetUp() override {
        GameTest::SetUp();
        ASSERT_TRUE(Tavrik.Initialize(0, 720, 720));
    }
};

TEST_F(MapCursorTest, KeyOrderEdgesAndClamp) {
    for (const KeyCase& c : kKeyCases) {
        SCOPED_TRACE(c.what);
        // The keys are set before Init so that a case can start with some already down.
        HoldOnly(c.heldAtInit);
        MapCursor.Init(c.column, c.row);
        // Init stores the position as given, even off the map: (20, -3) reads back unchanged here
        // and becomes (14, 0) at the first Update.
        EXPECT_EQ(MapCursor.GetColumn(), c.column);
        EXPECT_EQ(MapCursor.GetRow(), c.row);
        // Frames of a case build on each other, since whether a key counts depends on the reads
        // before it.
        for (size_t i = 0; i < c.frames.size(); ++i) {
            const Frame& f = c.frames[i];
            SCOPED_TRACE("frame " + std::to_string(i) + " holding \"" + f.held + "\"");
            HoldOnly(f.held);
            EXPECT_EQ(MapCursor.Update(), f.result);
            EXPECT_EQ(MapCursor.GetColumn(), f.column);
            EXPECT_EQ(MapCursor.GetRow(), f.row);
        }
    }
}

TEST_F(MapCursorTest, InitDisarmsEveryKey) {
    MapCursor.Init(5, 6);
    HoldOnly("");
    MapCursor.Update();
    // Proves that the read with all keys up armed Enter; otherwise the zeros expected after the
    // second Init would show nothing.
    ASSERT_EQ(MapCursor.enterArmed, 1);
    MapCursor.Init(2, 5);
    for (int32_t armed : {MapCursor.upArmed, MapCursor.downArmed, MapCursor.leftArmed,
                          MapCursor.rightArmed, MapCursor.enterArmed, MapCursor.escapeArmed})
        EXPECT_EQ(armed, 0);
}

struct FollowCase {
    const char* what;
    int column, row, scrollX, scrollY;
    std::vector<std::pair<int, int>> scrolls;  // after each call
};

// The view shows 12 tiles per axis, so scroll 1 covers columns 1 to 12. Column 14 needs scroll 14
// - 11 = 3, reached as 2, then 3; the repeated last pair checks that the view then stays put.
const FollowCase kFollowCases[] = {
    {"column 14 from scroll 1: one tile per frame, then settles",
     14,
     5,
     1,
     1,
     {{2, 1}, {3, 1}, {3, 1}}},
    {"column 0 from scroll 1", 0, 5, 1, 1, {{0, 1}, {0, 1}}},
    {"both axes at once, independently", 14, 0, 1, 1, {{2, 0}, {3, 0}, {3, 0}}},
    {"rows follow the same way", 5, 14, 1, 1, {{1, 2}, {1, 3}, {1, 3}}},
    {"inside the view nothing moves", 12, 12, 1, 1, {{1, 1}}},
    {"the 13th column of the view is beyond it", 12, 1, 0, 1, {{1, 1}, {1, 1}}},
    {"far outside the view is caught up with over frames",
     0,
     0,
     3,
     3,
     {{2, 2}, {1, 1}, {0, 0}, {0, 0}}},
};

TEST_F(MapCursorTest, TheViewFollowsOneTilePerFrame) {
    for (const FollowCase& c : kFollowCases) {
        SCOPED_TRACE(c.what);
        MapCursor.Init(c.column, c.row);
        // The scroll is set after Init, and Update is not called, so FollowCursor alone changes
        // the view while the cursor stays still.
        ScrollX = c.scrollX;
        ScrollY = c.scrollY;
        for (const auto& [x, y] : c.scrolls) {
            FollowCursor();
            EXPECT_EQ(ScrollX, x);
            EXPECT_EQ(ScrollY, y);
        }
    }
}

// Order matters: entry 0 is the cursor's own picture, and entry i is marker i - 1.
const char* const kPictureFiles[8] = {
    "images\\cursor_2.tif", "images\\point.tif",    "images\\cross.tif",  "images\\lineh.tif",
    "images\\linev.tif",    "images\\bigcross.tif", "images\\circle.tif", "images\\splat.tif",
};

TEST_F(MapCursorTest, LoadsItsEightPicturesInOrder) {
    MapCursor.Init(5, 6);
    EXPECT_TRUE(host.messageBoxes.empty());
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(kPictureFiles[i]);
        const Image& loaded = i == 0 ? MapCursor.cursorImage : MapCursor.markerImages[i - 1];
        Image expected;
        TiffLoader().Load(kPictureFiles[i], &expected, DRAW_MASKED);
        EXPECT_EQ(loaded.purpose, DRAW_MASKED);
        // Equal sizes are asserted first because the comparison below reads as many bytes from
        // `expected` as from `loaded`, two per pixel; a zero width would let it pass on nothing.
        ASSERT_EQ(loaded.width * loaded.height, expected.width * expected.height);
        ASSERT_GT(loaded.width, 0);
        EXPECT_TRUE(std::equal(loaded.pixels, loaded.pixels + loaded.width * loaded.height * 2,
                               expected.pixels));
    }
}

TEST_F(MapCursorTest, DrawsItselfAndItsMarkersOnItsTile) {
    MapCursor.Init(5, 6);
    DrawFrame([] { MapCursor.Draw(1, 1); });
    // Tile (5, 6) seen from scroll (1, 1) lands at ((5 - 1) * 60, (6 - 1) * 60) = (240, 300). The
    // count of lit pixels then shows that nothing was drawn elsewhere.
    ExpectPictureOnBlack(MapCursor.cursorImage, 240, 300);
    EXPECT_EQ(LitPixels(), OpaquePixels(MapCursor.cursorImage));

    for (int marker = 0; marker < 7; ++marker) {
        SCOPED_TRACE("marker " + std::to_string(marker));
        // The last two arguments are the scroll, not a tile: the marker goes on the cursor's tile,
        // at ((5 - 3) * 60, (6 - 2) * 60) = (120, 240).
        DrawFrame([&] { MapCursor.DrawMarker(marker, 3, 2); });
        const Image& picture = MapCursor.markerImages[marker];
        ASSERT_GT(OpaquePixels(picture), 0);
        ExpectPictureOnBlack(picture, 120, 240);
        EXPECT_EQ(LitPixels(), OpaquePixels(picture));
    }
    // Valid markers are 0 to 6; an index just past the end, a negative one and a large one must
    // each leave the frame black.
    for (int marker : {7, -1, 100}) {
        DrawFrame([&] { MapCursor.DrawMarker(marker, 1, 1); });
        EXPECT_EQ(LitPixels(), 0) << marker;
    }
}

}  // namespace
