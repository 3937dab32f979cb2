// Characters on the map: placing, done and removed, the idle bob, walking a route frame by
// frame, and drawing with the picture of the way they face.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "battle_map.h"
#include "character.h"
#include "game_fixture.h"
#include "movement_rules.h"
#include "picture_checks.h"
#include "roster.h"
#include "route.h"

namespace {

TEST(CharacterTest, PlacingMovesTileAndDrawnPositionTogether) {
    Character c;
    // A tile is 60 pixels wide and high, so column 3 is drawn at 180 and row 14 at 840.
    c.SetColumn(3);
    EXPECT_EQ(c.x, 3);
    EXPECT_EQ(c.pixelX, 180);
    c.SetRow(14);
    EXPECT_EQ(c.y, 14);
    EXPECT_EQ(c.pixelY, 840);
    // The drawn position is spoiled first, so PlaceAt passes only if it writes the pixels as well
    // as the tile.
    c.pixelX = 7;
    c.pixelY = 9;
    c.PlaceAt(0, 2);
    EXPECT_EQ((std::vector<int>{c.x, c.y, c.pixelX, c.pixelY}), (std::vector<int>{0, 2, 0, 120}));
}

TEST(CharacterTest, DoneSwitchesToItsPictureAndBackToStanding) {
    Character c;
    c.PlaceAt(2, 2);
    // Starting from a facing other than 0 shows that leaving done goes to the standing picture and
    // does not restore the earlier facing.
    c.facing = 3;
    c.SetDone(true);
    EXPECT_TRUE(c.done);
    EXPECT_EQ(c.facing, 4);
    c.SetDone(false);
    EXPECT_FALSE(c.done);
    EXPECT_EQ(c.facing, 0);
}

TEST(CharacterTest, RemovedLeavesTheMap) {
    FriendlyRoster[6].PlaceAt(4, 9);
    // The lookup gives the roster index of whoever stands on the tile, here 6, and -1 once nobody
    // does.
    ASSERT_EQ(FriendlyIndexAt(4, 9), 6);
    FriendlyRoster[6].SetRemoved(true);
    const Character& c = FriendlyRoster[6];
    EXPECT_TRUE(c.removed);
    // Removal places the character on tile (-1, -1), whose drawn position is -1 * 60 = -60 both
    // ways.
    EXPECT_EQ((std::vector<int>{c.x, c.y, c.pixelX, c.pixelY}),
              (std::vector<int>{-1, -1, -60, -60}));
    EXPECT_EQ(FriendlyIndexAt(4, 9), -1);
}

TEST(CharacterTest, IdleBobIsOnePixelUpForTwentyFramesInForty) {
    Character c;
    c.PlaceAt(3, 4);
    for (int call = 1; call <= 120; ++call) {
        c.IdleBob();
        // Calls 1 to 19 draw at 240, calls 20 to 39 at 239, and call 40 is back at 240. The 120
        // calls cover three such rounds and end on the tile's own row.
        const bool up = call % 40 >= 20;
        ASSERT_EQ(c.pixelY, up ? 239 : 240) << "call " << call;
        ASSERT_EQ(c.frameCounter, call);
    }
    // At 19 the very next counted call would lift the picture, and 50 counted calls would end at
    // 69, in the raised half (69 % 40 = 29). A done character that still bobbed would therefore
    // show up in both checks below.
    c.frameCounter = 19;
    c.SetDone(true);
    for (int call = 0; call < 50; ++call) c.IdleBob();
    EXPECT_EQ(c.frameCounter, 19) << "a done character does not count";
    EXPECT_EQ(c.pixelY, 240);
}

// Walks until WalkRoute reports arrival; returns the number of calls, recording the facing
// after each one.
int WalkUntilArrived(Character& c, int dx, int dy, std::deque<int>& route,
                     std::vector<int>* facings = nullptr, int limit = 500) {
    // The limit keeps a walk that never arrives from hanging the test; the -1 it then returns
    // fails the checks the callers make on the count.
    for (int call = 1; call <= limit; ++call) {
        const bool arrived = c.WalkRoute(dx, dy, route);
        if (facings) facings->push_back(c.facing);
        if (arrived) return call;
    }
    return -1;
}

TEST(WalkTest, OneStepRightArrivesOnThe32ndOr33rdCall) {
    bool seen32 = false, seen33 = false;
    // The walk depends on where the frame counter stands when it starts, so eight neighbouring
    // starts are tried.
    for (int start = 0; start < 8; ++start) {
        SCOPED_TRACE("frameCounter " + std::to_string(start));
        Character c;
        c.PlaceAt(3, 4);
        c.frameCounter = start;
        std::deque<int> route{STEP_RIGHT};
        std::vector<int> facings;
        const int calls = WalkUntilArrived(c, 4, 4, route, &facings);
        ASSERT_TRUE(calls == 32 || calls == 33) << calls;
        seen32 = seen32 || calls == 32;
        seen33 = seen33 || calls == 33;

        EXPECT_TRUE(route.empty());
        EXPECT_EQ(facings[0], 0) << "the first call only takes the step";
        // Calls count from 1 and facings from 0, so call 2 is facings[1]. The slide to the right
        // shows picture 3 throughout.
        for (int call = 2; call <= 31; ++call) EXPECT_EQ(facings[call - 1], 3) << call;
        if (calls == 33) {
            // Call 32 is a vertical correction, down (0) or up (2), that brings the picture back
            // to its row before call 33 can report arrival.
            EXPECT_TRUE(facings[31] == 0 || facings[31] == 2) << "the hop is worked off";
        }
        EXPECT_EQ(facings.back(), 0);
        EXPECT_EQ((std::vector<int>{c.x, c.y, c.pixelX, c.pixelY}),
                  (std::vector<int>{4, 4, 240, 240}));
    }
    // Both lengths must occur among the eight starts, or one branch above would never have been
    // tested.
    EXPECT_TRUE(seen32 && seen33);
}

TEST(WalkTest, EachDirectionArrivesExactlyOnTheNextTile) {
    struct Step {
        // slideFacing is the picture expected on the second call, the first one that moves the
        // drawn position after the step is taken.
        int code, toX, toY, slideFacing;
    };
    const Step steps[] = {
        {STEP_RIGHT, 6, 5, 3}, {STEP_LEFT, 4, 5, 1}, {STEP_DOWN, 5, 6, 0}, {STEP_UP, 5, 4, 2}};
    for (const Step& s : steps) {
        for (int start = 0; start < 8; ++start) {
            SCOPED_TRACE("code " + std::to_string(s.code) + ", frameCounter " +
                         std::to_string(start));
            Character c;
            c.PlaceAt(5, 5);
            c.frameCounter = start;
            std::deque<int> route{s.code};
            std::vector<int> facings;
            const int calls = WalkUntilArrived(c, s.toX, s.toY, route, &facings);
            // The number of calls may vary with direction and counter, but the end may not: a step
            // right from (5, 5) must finish at exactly (360, 300), facing 0.
            ASSERT_GE(calls, 29);
            ASSERT_LE(calls, 36);
            EXPECT_EQ(facings[1], s.slideFacing);
            EXPECT_EQ((std::vector<int>{c.x, c.y, c.pixelX, c.pixelY, c.facing}),
                      (std::vector<int>{s.toX, s.toY, s.toX * 60, s.toY * 60, 0}));
        }
    }
}

TEST(WalkTest, WalkToOwnTileEndsAtOnce) {
    Character c;
    c.PlaceAt(7, 2);
    c.facing = 1;
    // With no steps and the goal underfoot, the first call already reports arrival. It also turns
    // the character to picture 0 and leaves the counter alone.
    std::deque<int> route;
    EXPECT_TRUE(c.WalkRoute(7, 2, route));
    EXPECT_EQ(c.facing, 0);
    EXPECT_EQ(c.frameCounter, 0);
}

TEST(WalkTest, TheIdleBobIsWorkedOffBeforeTheFirstStep) {
    Character c;
    c.PlaceAt(3, 4);
    // The twentieth idle call lifts the picture to 239, one pixel off its tile.
    for (int i = 0; i < 20; ++i) c.IdleBob();
    ASSERT_EQ(c.pixelY, 239);
    std::deque<int> route{STEP_RIGHT};
    EXPECT_FALSE(c.WalkRoute(4, 4, route));
    EXPECT_EQ(c.facing, 0) << "moving down onto its own tile";
    EXPECT_EQ(c.pixelY, 240);
    // The first call went entirely into the correction, so the step is still waiting and the tile
    // is unchanged.
    EXPECT_EQ(route.size(), 1u);
    EXPECT_EQ(c.x, 3);
    EXPECT_FALSE(c.WalkRoute(4, 4, route));
    EXPECT_TRUE(route.empty());
    EXPECT_EQ(c.x, 4) << "the tile changes when the step is taken";
    EXPECT_EQ(c.pixelX, 180) << "the drawn position follows later";
}

TEST(WalkTest, ARouteThatRunsOutEndsTheWalkOnTheCurrentTile) {
    Character c;
    c.PlaceAt(2, 2);
    // The goal is seven rows down but the route holds a single step. WalkRoute reports arrival
    // once the route is empty and the picture has reached its tile, so true does not prove that
    // the goal was reached.
    std::deque<int> route{STEP_DOWN};
    const int calls = WalkUntilArrived(c, 2, 9, route);
    EXPECT_GT(calls, 0);
    EXPECT_EQ((std::vector<int>{c.x, c.y, c.pixelX, c.pixelY, c.facing}),
              (std::vector<int>{2, 3, 120, 180, 0}));
}

TEST(WalkTest, FollowsAFoundRouteThroughEveryTile) {
    for (int32_t& code : TerrainGrid) code = GRASS;
    TerrainGrid[Cell(8, 7)] = WATER;
    // Both rosters are taken off the map so that no other character can influence the route.
    for (Character& c : EnemyRoster) c.SetRemoved(true);
    for (Character& c : FriendlyRoster) c.SetRemoved(true);
    Character& walker = FriendlyRoster[0];
    // SetRemoved also moved the walker to (-1, -1), so clearing the flag is not enough and PlaceAt
    // has to give it a tile again.
    walker.removed = false;
    walker.PlaceAt(7, 7);
    walker.moveRange = 5;
    ComputeMoveRange(FRIENDLY, 0);
    // The result is left in the global Route, which WalkRoute then uses up step by step.
    FindRoute(9, 7);
    ASSERT_EQ(Route.size(), 4u);

    std::vector<std::pair<int, int>> tiles{{7, 7}};
    int calls = 0;
    while (!walker.WalkRoute(9, 7, Route) && ++calls < 1000) {
        // The tile changes at the moment a step is taken, while the picture needs many more calls
        // to follow. Recording only changes gives one entry per step, the last one included.
        if (tiles.back() != std::pair{walker.x, walker.y}) tiles.push_back({walker.x, walker.y});
    }
    // Around the water: the last step into (9, 7) cannot come from its left, so it comes from
    // above rather than from below.
    EXPECT_EQ(tiles, (std::vector<std::pair<int, int>>{{7, 7}, {7, 6}, {8, 6}, {9, 6}, {9, 7}}));
    EXPECT_TRUE(Route.empty());
    EXPECT_EQ(walker.pixelX, 540);
    EXPECT_EQ(walker.pixelY, 420);
}

class CharacterDrawTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        // A failed assertion in SetUp keeps the test body from running, so the draw tests never
        // work on a missing window or roster.
        ASSERT_TRUE(Tavrik.Initialize(0, 720, 720));
        // The first two numbers are the tile, (3, 4), so the knight is drawn at (180, 240) while
        // the view is not scrolled.
        WriteFile("one.txt", "3 4 Aldric knight_blue Knight 120 6 38 18 6 4 1 4\n");
        LoadRoster("one.txt", FriendlyRoster, 1);
        ASSERT_TRUE(host.messageBoxes.empty());
    }
};

TEST_F(CharacterDrawTest, DrawsThePictureItFacesAtItsDrawnPosition) {
    Character& c = FriendlyRoster[0];
    for (int facing = 0; facing < 5; ++facing) {
        SCOPED_TRACE("facing " + std::to_string(facing));
        c.facing = facing;
        c.pixelY = 239;  // bobbing
        // Scrolling by one column and two rows moves the picture to 180 - 60 = 120 and 239 - 120 =
        // 119.
        DrawFrame([&] { c.Draw(1, 2); });
        const Image& picture = c.pictures[facing];
        // A fully transparent picture would match a black frame without anything being drawn.
        ASSERT_GT(OpaquePixels(picture), 0);
        EXPECT_EQ(ExpectPictureOnBlack(picture, 120, 119), 60 * 60);
        // Equal counts show that nothing but this picture was drawn.
        EXPECT_EQ(LitPixels(), OpaquePixels(picture));
    }
}

TEST_F(CharacterDrawTest, DoneIsDrawnWithItsPictureAndRemovedNotAtAll) {
    Character& c = FriendlyRoster[0];
    c.SetDone(true);
    DrawFrame([&] { c.Draw(0, 0); });
    ExpectPictureOnBlack(c.pictures[4], 180, 240);
    EXPECT_EQ(LitPixels(), OpaquePixels(c.pictures[4]));

    c.SetDone(false);
    DrawFrame([&] { c.Draw(0, 0); });
    ExpectPictureOnBlack(c.pictures[0], 180, 240);

    c.SetRemoved(true);
    DrawFrame([&] { c.Draw(0, 0); });
    EXPECT_EQ(LitPixels(), 0);
}

}  // namespace
