// Editing a scenario's values: strokes with a brush and a mirror, fills, characters placed,
// moved, handed over and changed within their bounds, and the history that undoes each whole.
#include "scenario_edit.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "scenario_check.h"
#include "terrain.h"

namespace {

using Tiles = std::set<std::pair<int, int>>;

// Returns the tiles as (column, row) pairs. Being a set, the result compares equal to an expected
// list in whatever order that list is written.
Tiles TilesOf(const Scenario& s, int32_t code) {
    Tiles tiles;
    for (int x = 0; x < MAP_SIZE; ++x) {
        for (int y = 0; y < MAP_SIZE; ++y) {
            if (s.terrain[Cell(x, y)] == code) tiles.insert({x, y});
        }
    }
    return tiles;
}

// Holds enough for CheckScenario to accept the character once both sides have one. The tile is not
// set here, since Place is given it, and hp is left alone although maxHp is 30.
ScenarioCharacter Pattern(const char* name) {
    ScenarioCharacter c;
    std::snprintf(c.name, sizeof c.name, "%s", name);
    std::snprintf(c.picture, sizeof c.picture, "knight");
    std::snprintf(c.title, sizeof c.title, "Knight");
    c.unit.maxHp = 30;
    c.unit.attack = 10;
    c.unit.moveRange = 4;
    c.unit.attackRange = 1;
    return c;
}

TEST(ScenarioEditTest, StrokesPaintTheBrushAndItsMirrorImage) {
    const struct {
        Mirror mirror;
        int brush;
        Tiles painted;
    } cases[] = {
        {Mirror::Off, 1, {{2, 3}}},
        {Mirror::LeftRight, 1, {{2, 3}, {12, 3}}},
        {Mirror::TopBottom, 1, {{2, 3}, {2, 11}}},
        {Mirror::Point, 1, {{2, 3}, {12, 11}}},
        // At the border the square is cut to the map.
        {Mirror::Point,
         3,
         {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {14, 14}, {13, 14}, {14, 13}, {13, 13}}},
    };
    for (const auto& c : cases) {
        ScenarioEdit edit(EmptyField());
        // The brush is centred on the tile. At 0,0 a brush of 3 would cover -1 to 1 both ways, of
        // which 0 and 1 lie on the map. Mirroring takes a column or row c to 14 - c, so 2,3
        // becomes 12,11 under Mirror::Point.
        const int column = c.brush == 3 ? 0 : 2, row = c.brush == 3 ? 0 : 3;
        EXPECT_TRUE(edit.Paint(column, row, c.brush, c.mirror, WATER));
        EXPECT_EQ(TilesOf(edit.Value(), WATER), c.painted) << MirrorName(c.mirror);
        // A stroke that changes nothing must not enter the history either: the single Undo below
        // has to remove the water and bring the edit back to its unchanged state.
        EXPECT_FALSE(edit.Paint(column, row, c.brush, c.mirror, WATER)) << "nothing new";
        EXPECT_TRUE(edit.Undo());
        EXPECT_TRUE(TilesOf(edit.Value(), WATER).empty());
        EXPECT_FALSE(edit.Unsaved()) << "back where it was opened";
        EXPECT_TRUE(edit.Redo());
        EXPECT_EQ(TilesOf(edit.Value(), WATER), c.painted);
        EXPECT_TRUE(edit.Unsaved());
    }
}

TEST(ScenarioEditTest, AStrokeUndoesWholeAndANewEditDropsTheRedo) {
    ScenarioEdit edit(EmptyField());
    // The five Paint calls between BeginStroke and EndStroke make one history step, while the tree
    // painted after EndStroke makes its own. Two Undos therefore empty the history and the third
    // fails.
    edit.BeginStroke();
    for (int x = 0; x < 5; ++x) edit.Paint(x, 7, 1, Mirror::Off, ROAD);
    edit.EndStroke();
    edit.Paint(9, 9, 1, Mirror::Off, TREE);
    EXPECT_EQ(TilesOf(edit.Value(), ROAD).size(), 5u);
    ASSERT_TRUE(edit.Undo());
    EXPECT_TRUE(TilesOf(edit.Value(), TREE).empty());
    EXPECT_EQ(TilesOf(edit.Value(), ROAD).size(), 5u);
    ASSERT_TRUE(edit.Undo());
    EXPECT_TRUE(TilesOf(edit.Value(), ROAD).empty());
    EXPECT_FALSE(edit.Undo());
    // Both undone steps could still be redone at this point; this new edit is what discards them.
    edit.Paint(1, 1, 1, Mirror::Off, DIRT);
    EXPECT_FALSE(edit.Redo());
}

TEST(ScenarioEditTest, FillTakesTheConnectedAreaAndItsMirror) {
    ScenarioEdit edit(EmptyField());
    // A wall of trees down column 4 closes the left of the field off.
    for (int y = 0; y < MAP_SIZE; ++y) edit.Paint(4, y, 1, Mirror::Off, TREE);
    ASSERT_TRUE(edit.Fill(0, 0, Mirror::Off, DIRT));
    EXPECT_EQ(TilesOf(edit.Value(), DIRT).size(), 4u * MAP_SIZE);
    EXPECT_EQ(TilesOf(edit.Value(), TREE).size(), size_t{MAP_SIZE});
    ASSERT_TRUE(edit.Undo());
    // Mirrored left-right the right-hand area (past column 4) fills too, that is everything
    // but the wall.
    ASSERT_TRUE(edit.Fill(0, 0, Mirror::LeftRight, DIRT));
    // The mirrored fill starts again from tile 14,0 and spreads over what is connected there,
    // columns 5 to 14: 60 + 150 = 210 tiles, or 225 less the wall's 15. Reflecting only the shape
    // of the left area would give 120.
    EXPECT_EQ(TilesOf(edit.Value(), DIRT).size(), size_t{MAP_CELLS - MAP_SIZE});
    EXPECT_FALSE(edit.Fill(0, 0, Mirror::Off, DIRT)) << "the same terrain changes nothing";
}

TEST(ScenarioEditTest, CharactersArePlacedMovedHandedOverAndKeptInBounds) {
    ScenarioEdit edit(EmptyField());
    ASSERT_TRUE(edit.Place(FRIENDLY, 1, 1, Pattern("Ana")));
    EXPECT_FALSE(edit.Place(ENEMY, 1, 1, Pattern("Bo"))) << "the tile is held";
    ASSERT_TRUE(edit.Place(ENEMY, 8, 8, Pattern("Bo")));
    EXPECT_TRUE(CheckScenario(edit.Value()).empty());

    ASSERT_TRUE(edit.Move(8, 8, 9, 9));
    EXPECT_FALSE(edit.Move(9, 9, 1, 1)) << "onto a held tile";
    Side side;
    int slot = 0;
    ASSERT_TRUE(edit.CharacterAt(9, 9, &side, &slot));
    EXPECT_EQ(side, ENEMY);

    // Values stop at their bounds, and the points stay full.
    ASSERT_TRUE(edit.Adjust(9, 9, 0, -1000));
    // The third argument of Adjust picks the value, 0 for maxHp and 7 for the spell, and the
    // fourth is added to it. 30 - 1000 stops at 1, and hp follows maxHp.
    EXPECT_EQ(edit.Value().characters[ENEMY][0].unit.maxHp, 1);
    EXPECT_EQ(edit.Value().characters[ENEMY][0].unit.hp, 1);
    ASSERT_TRUE(edit.Adjust(9, 9, 7, 100));
    EXPECT_EQ(edit.Value().characters[ENEMY][0].unit.spell, SCENARIO_MAX_SPELL);
    EXPECT_FALSE(edit.Adjust(9, 9, 7, 1)) << "already at the top";

    ASSERT_TRUE(edit.SwitchSide(9, 9));
    EXPECT_EQ(edit.Value().sideSize[FRIENDLY], 2);
    EXPECT_EQ(edit.Value().sideSize[ENEMY], 0);
    // A character handed over goes to the end of its new side: Bo takes slot 1 after Ana, and line
    // counts from 1, so it is 2.
    EXPECT_EQ(edit.Value().characters[FRIENDLY][1].line, 2);
    EXPECT_FALSE(CheckScenario(edit.Value()).empty()) << "Enemy has no one";

    ASSERT_TRUE(edit.Remove(1, 1));
    EXPECT_EQ(edit.Value().sideSize[FRIENDLY], 1);
    // Removing Ana closes the gap, so Bo moves from slot 1 to slot 0 and his line is renumbered
    // from 2 to 1.
    EXPECT_STREQ(edit.Value().characters[FRIENDLY][0].name, "Bo");
    EXPECT_EQ(edit.Value().characters[FRIENDLY][0].line, 1);
    EXPECT_FALSE(edit.Remove(1, 1));

    // A side holds 8 at most.
    for (int x = 0; x < 8; ++x) edit.Place(ENEMY, x, 12, Pattern("E"));
    EXPECT_EQ(edit.Value().sideSize[ENEMY], ROSTER_SIZE);
    // Tile 10,12 is free, so only the full side can be the reason for the refusal. The same limit
    // stops Bo at 9,9 from changing over to Enemy.
    EXPECT_FALSE(edit.Place(ENEMY, 10, 12, Pattern("E")));
    EXPECT_FALSE(edit.SwitchSide(9, 9));
}

}  // namespace
