// The board rules: movement range and step counts, who stands where, attack and spell reach,
// and the route read back from the step counts. Boards are drawn as small pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "battle_map.h"
#include "movement_rules.h"
#include "roster.h"
#include "route.h"

namespace {

using Rows = std::vector<std::string>;

// Tests loop over both sides so that a rule that held only when Friendly is the acting side fails
// under the "(Enemy)" trace.
const Side kSides[] = {FRIENDLY, ENEMY};

// Takes both sides off the field and clears their acted flags, so a test starts with nobody
// standing and brings back just the characters it needs with Put. Terrain and move ranges are left
// for the test to set.
void ClearRosters() {
    for (Side side : kSides) {
        for (Character& c : RosterOf(side)) {
            c.SetRemoved(true);
            c.done = false;
        }
    }
}

// Brings a character back after ClearRosters. It sets no moveRange, so a test that computes a
// range has to set that itself before the search.
void Put(Character& c, int x, int y) {
    c.removed = false;
    c.PlaceAt(x, y);
}

// Lays out the map's top-left corner from pictures; the rest of the map is water, so the
// picture is the whole board. Terrain: '.' grass, 'T' tree, '~' water. Units: 'M' the mover,
// character 0 of `side`; 'a' its allies; 'e' its opponents; '.' nobody. Everyone else has
// fallen and left the field.
void LayOut(Side side, const Rows& terrain, const Rows& units) {
    // Movement cannot enter water, so flooding the map first closes the board around the picture.
    // For a 3 x 2 picture the other 219 of the 225 tiles must then stay unreached, which
    // ExpectNothingBeyond relies on.
    for (int32_t& code : TerrainGrid) code = WATER;
    ClearRosters();
    // Slot 0 of the mover's side is reserved for 'M', so allies are handed out from 1 and
    // opponents from 0, row by row and left to right.
    int ally = 1, foe = 0;
    for (int y = 0; y < static_cast<int>(terrain.size()); ++y) {
        for (int x = 0; x < static_cast<int>(terrain[y].size()); ++x) {
            const char t = terrain[y][x];
            // The pictures are read as [y][x], but the map is stored column by column: tile (2, 1)
            // comes from terrain[1][2] and goes to index 2 * 15 + 1 = 31.
            TerrainGrid[x * 15 + y] = t == 'T' ? TREE : t == '~' ? WATER : GRASS;
            const char u = units[y][x];
            if (u == 'M') Put(RosterOf(side)[0], x, y);
            if (u == 'a') Put(RosterOf(side)[ally++], x, y);
            if (u == 'e') Put(OpponentsOf(side)[foe++], x, y);
        }
    }
}

// The grids over a w x h corner: step counts as digits ('-' unreached), destinations as 'x'.
Rows StepPicture(int w, int h) {
    // Each tile is a single digit, so the picture holds for counts up to 9; the range cases below
    // go no higher than 6.
    Rows rows(h, std::string(w, '-'));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (StepCost[x * 15 + y] >= 0)
                rows[y][x] = static_cast<char>('0' + StepCost[x * 15 + y]);
    return rows;
}

Rows StopPicture(int w, int h) {
    Rows rows(h, std::string(w, '.'));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (MoveGrid[x * 15 + y]) rows[y][x] = 'x';
    return rows;
}

// Nothing outside the drawn corner was reached.
void ExpectNothingBeyond(int w, int h) {
    // With w and h both 0 the condition holds for every tile, which lets the off-the-map test
    // check the full grid.
    for (int x = 0; x < 15; ++x)
        for (int y = 0; y < 15; ++y)
            if (x >= w || y >= h) {
                EXPECT_EQ(StepCost[x * 15 + y], -1) << x << "," << y;
                EXPECT_EQ(MoveGrid[x * 15 + y], 0) << x << "," << y;
            }
}

// The four pictures of a case must have the same size: LayOut reads units at the terrain's
// coordinates, and the test takes width and height from the terrain alone. `steps` and `stops`
// differ only on an ally's tile, which gets a count but is no destination.
struct RangeCase {
    const char* what;
    Rows terrain, units;
    int moveRange;
    Rows steps, stops;
};

// In the first case the ally's tile gets count 1 without an 'x', tiles 2 and 3 are reached through
// it, and tile 4 lies past the range of 3. In the detour cases the top right tile is two columns
// away but costs 4: down, right, right, up.
const RangeCase kRangeCases[] = {
    {"an ally in a corridor is walked through but not stopped on",
     {"....."},
     {"Ma..."},
     3,
     {"0123-"},
     {"x.xx."}},
    {"an opponent in a corridor blocks it", {"....."}, {"Me..."}, 4, {"0----"}, {"x...."}},
    {"tiles behind an opponent are reached the other way",
     {"...", "..."},
     {"Me.", "..."},
     4,
     {"0-4", "123"},
     {"x.x", "xxx"}},
    {"a tile behind water is reached the way around with its true count",
     {".~.", "..."},
     {"M..", "..."},
     4,
     {"0-4", "123"},
     {"x.x", "xxx"}},
    {"a way around longer than the range does not reach",
     {".~.", "..."},
     {"M..", "..."},
     3,
     {"0--", "123"},
     {"x..", "xxx"}},
    {"a character on a tree reaches nothing", {"T.."}, {"M.."}, 3, {"---"}, {"..."}},
    {"a character on water reaches nothing", {"~.."}, {"M.."}, 3, {"---"}, {"..."}},
    {"range 0 keeps the character on its own tile", {"..."}, {".M."}, 0, {"-0-"}, {".x."}},
    {"a negative range keeps the character on its own tile",
     {"..."},
     {".M."},
     -2,
     {"-0-"},
     {".x."}},
    {"trees and water are never entered",
     {".T.", ".~.", "..."},
     {"M..", "...", "..."},
     6,
     {"0-6", "1-5", "234"},
     {"x.x", "x.x", "xxx"}},
};

TEST(MoveRangeTest, CorridorsWaterAndRange) {
    for (const RangeCase& c : kRangeCases) {
        for (Side side : kSides) {
            SCOPED_TRACE(std::string(c.what) + (side == FRIENDLY ? " (Friendly)" : " (Enemy)"));
            LayOut(side, c.terrain, c.units);
            RosterOf(side)[0].moveRange = c.moveRange;
            ComputeMoveRange(side, 0);
            const int w = static_cast<int>(c.terrain[0].size());
            const int h = static_cast<int>(c.terrain.size());
            EXPECT_EQ(StepPicture(w, h), c.steps);
            EXPECT_EQ(StopPicture(w, h), c.stops);
            ExpectNothingBeyond(w, h);
        }
    }
}

// A range check on the computed index alone would not be enough here. (15, 3) gives 228, past the
// 225 tiles, but (4, -1) gives 59, which is the valid tile (3, 14), and (4, 15) gives 75, which is
// (5, 0).
TEST(MoveRangeTest, ACharacterPlacedOffTheMapReachesNothing) {
    const int places[][2] = {{-1, 0}, {15, 3}, {4, -1}, {4, 15}, {-1, -1}, {100000, -7}};
    for (const auto& p : places) {
        SCOPED_TRACE(std::to_string(p[0]) + "," + std::to_string(p[1]));
        // Grass everywhere, so the terrain cannot be what keeps the character from moving.
        for (int32_t& code : TerrainGrid) code = GRASS;
        ClearRosters();
        Put(FriendlyRoster[0], p[0], p[1]);
        FriendlyRoster[0].moveRange = 5;
        ComputeMoveRange(FRIENDLY, 0);
        ExpectNothingBeyond(0, 0);
    }
}

// The search as a depth-first walk that lowers counts as it finds shorter ways, exactly in
// the order of the rule, with only the map's edges checked first.
void LiteralSpread(Side side, int self, int x, int y, int limit, int steps) {
    // The mover is left out of the ally check; otherwise its own tile would count as occupied and
    // could not be a destination.
    const bool ally = AllyAt(side, x, y, self);
    const bool foe = IndexAt(Opposite(side), x, y) >= 0;
    const int32_t code = TerrainGrid[x * 15 + y];
    if (code != TREE && code != WATER && !ally && !foe) {
        MoveGrid[x * 15 + y] = 1;
        StepCost[x * 15 + y] = steps;
    } else if (ally) {
        // An ally's tile gets a count, so the walk goes on through it, but it is not marked as a
        // destination. This branch also takes an ally standing on a tree or water, so such a tile
        // can be crossed.
        StepCost[x * 15 + y] = steps;
    }
    // Tiles that block the walk never get a count and end it here. Since the count is written
    // before the limit is tested, a range of 0 or below still yields the mover's own tile.
    if (steps >= limit || StepCost[x * 15 + y] == -1) return;
    const int next[4][2] = {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}};
    for (const auto& n : next) {
        // Without this check y = 15 would silently land in the next column: 4 * 15 + 15 is tile
        // (5, 0).
        if (n[0] < 0 || n[0] > 14 || n[1] < 0 || n[1] > 14) continue;
        const int32_t cost = StepCost[n[0] * 15 + n[1]];
        // A tile already counted is entered again only by a strictly shorter way, so counts only
        // go down and the recursion ends.
        if (cost == -1 || cost > steps + 1) LiteralSpread(side, self, n[0], n[1], limit, steps + 1);
    }
}

TEST(MoveRangeTest, AgreesWithTheDepthFirstSearchOnRandomBoards) {
    std::mt19937 random(12345);
    // Grass is listed three times so that boards stay open enough for longer walks, with trees and
    // water still common enough to force detours.
    const int32_t codes[] = {GRASS, GRASS, GRASS, DIRT, TREE, SHORE, WATER, ROAD, 9};
    for (int board = 0; board < 300; ++board) {
        for (int32_t& code : TerrainGrid) code = codes[random() % 9];
        for (Side side : kSides)
            for (Character& c : RosterOf(side)) {
                // The flag is written directly and a place on the map follows, so a removed
                // character has coordinates on the board, unlike after SetRemoved, which leaves x
                // at -1. Several characters may also share a tile.
                c.removed = random() % 6 == 0;
                c.PlaceAt(random() % 15, random() % 15);
            }
        const Side side = kSides[board % 2];
        const int index = static_cast<int>(random() % 8);
        Character& mover = RosterOf(side)[index];
        mover.removed = false;
        // Ranges run from -1 to 8. The cast comes before the subtraction so that a remainder of 0
        // gives -1 in signed arithmetic.
        mover.moveRange = static_cast<int>(random() % 10) - 1;
        SCOPED_TRACE("board " + std::to_string(board));

        ComputeMoveRange(side, index);
        // LiteralSpread writes to the same global grids as ComputeMoveRange, so the first result
        // is copied out before the second search overwrites it.
        uint8_t moves[225];
        int32_t costs[225];
        std::copy(std::begin(MoveGrid), std::end(MoveGrid), moves);
        std::copy(std::begin(StepCost), std::end(StepCost), costs);

        std::fill(std::begin(MoveGrid), std::end(MoveGrid), 0);
        // LiteralSpread takes -1 to mean unreached and does not reset the grid itself; leftover
        // counts would stop it from entering tiles.
        std::fill(std::begin(StepCost), std::end(StepCost), -1);
        LiteralSpread(side, index, mover.x, mover.y, mover.moveRange, 0);
        ASSERT_TRUE(std::equal(std::begin(MoveGrid), std::end(MoveGrid), moves));
        ASSERT_TRUE(std::equal(std::begin(StepCost), std::end(StepCost), costs));
    }
}

TEST(PositionSearchTest, LowestIndexOnTheTileOfTheRightSide) {
    ClearRosters();
    // The higher index is placed first, so the expected 2 shows that the roster order decides, not
    // the order of arrival.
    Put(EnemyRoster[5], 4, 4);
    Put(EnemyRoster[2], 4, 4);
    Put(FriendlyRoster[3], 6, 1);
    EXPECT_EQ(EnemyIndexAt(4, 4), 2);
    EXPECT_EQ(FriendlyIndexAt(4, 4), -1);
    EXPECT_EQ(FriendlyIndexAt(6, 1), 3);
    EXPECT_EQ(EnemyIndexAt(6, 1), -1);
    EXPECT_EQ(EnemyIndexAt(7, 7), -1);

    EXPECT_TRUE(AllyAt(ENEMY, 4, 4, 5));
    // Character 2 is itself the lowest index on this tile, so the search has to pass over it and
    // go on to character 5. Comparing only the first one found with `self` would answer false.
    EXPECT_TRUE(AllyAt(ENEMY, 4, 4, 2));
    EXPECT_FALSE(AllyAt(FRIENDLY, 6, 1, 3)) << "a character is not its own ally";
    EXPECT_TRUE(AllyAt(FRIENDLY, 6, 1, 0));

    EnemyRoster[2].SetRemoved(true);
    EXPECT_EQ(EnemyIndexAt(4, 4), 5) << "the fallen have left the tile";
    // Distance adds the two axes, |1 - 4| + |2 - 0| = 5, and is the same in both directions.
    EXPECT_EQ(Distance(1, 2, 4, 0), 5);
    EXPECT_EQ(Distance(4, 0, 1, 2), 5);
}

// Each case asks two independent questions about one opponent: `range` matters only to
// OpponentWithin, `spell` and `mp` only to CanCast.
struct ReachCase {
    const char* what;
    int foeX, foeY;  // the one opponent; (-1, -1) with removed for a fallen one
    bool foeRemoved;
    int range;           // for OpponentWithin
    int spell, mp;       // for CanCast
    bool within, casts;  // from the actor on (5, 5)
};

// Reach is counted in orthogonal steps: (7, 6) is 2 + 1 = 3 from the actor and within Incinerate's
// reach, (7, 7) is 4 and is not. An opponent on the actor's own tile is within range 0, yet spell
// 3 cannot be cast at it.
const ReachCase kReachCases[] = {
    {"range 1, opponent orthogonally adjacent", 6, 5, false, 1, 4, 3, true, true},
    {"range 1, opponent diagonal", 6, 6, false, 1, 4, 3, false, false},
    {"range 2, opponent diagonal", 4, 4, false, 2, 1, 5, true, true},
    {"range 0, opponent on the tile", 5, 5, false, 0, 3, 5, true, false},
    {"range 0, opponent adjacent", 5, 4, false, 0, 3, 5, false, true},
    {"negative range answers false", 5, 5, false, -1, 0, 9, false, false},
    {"Shockblade with 2 magic points", 5, 6, false, 1, 4, 2, true, false},
    {"Incinerate 3 steps away", 7, 6, false, 3, 1, 5, true, true},
    {"Incinerate 4 steps away", 7, 7, false, 3, 1, 5, false, false},
    {"Incinerate with 4 magic points", 5, 8, false, 3, 1, 4, true, false},
    {"Disrupt reaches 3", 2, 5, false, 2, 2, 5, false, true},
    {"Pierce with 1 magic point", 4, 5, false, 1, 5, 1, true, true},
    {"Pierce with none", 4, 5, false, 1, 5, 0, true, false},
    {"no spell", 4, 5, false, 1, 0, 99, true, false},
    {"an unknown spell reaches one step with no magic", 5, 4, false, 1, 6, 0, true, true},
    {"an unknown spell does not reach two", 5, 3, false, 2, -3, 0, true, false},
};

TEST(ReachTest, OpponentWithinAndCanCast) {
    for (const ReachCase& c : kReachCases) {
        for (Side side : kSides) {
            SCOPED_TRACE(std::string(c.what) + (side == FRIENDLY ? " (Friendly)" : " (Enemy)"));
            ClearRosters();
            Put(RosterOf(side)[0], 5, 5);
            // Slot 3 rather than 0, so that a search looking only at the first opponent would
            // fail.
            Put(OpponentsOf(side)[3], c.foeX, c.foeY);
            // Own side beside the actor never counts.
            Put(RosterOf(side)[1], 6, 5);
            EXPECT_EQ(OpponentWithin(side, 5, 5, c.range), c.within);
            EXPECT_EQ(CanCast(side, 5, 5, c.spell, c.mp), c.casts);
        }
    }
}

TEST(ReachTest, AFallenOpponentIsNotWithinReachOfTheTopLeftCorner) {
    for (Side side : kSides) {
        ClearRosters();
        Put(RosterOf(side)[0], 0, 0);
        OpponentsOf(side)[0].SetRemoved(true);
        // This is what makes the corner special: x = -1 is just one column away from it, so a
        // search going by coordinates alone could take the fallen for a near opponent.
        ASSERT_EQ(OpponentsOf(side)[0].x, -1);
        EXPECT_FALSE(OpponentWithin(side, 0, 0, 2));
        EXPECT_FALSE(CanCast(side, 0, 0, 1, 5));
        EXPECT_FALSE(CanCast(side, 0, 0, 6, 0));
        Put(OpponentsOf(side)[7], 2, 0);
        EXPECT_TRUE(OpponentWithin(side, 0, 0, 2));
        EXPECT_TRUE(CanCast(side, 0, 0, 1, 5));
    }
}

// The recursive search over neighbours, as the rule states it (fallen opponents skipped).
bool LiteralWithin(Side side, int x, int y, int r) {
    // `r` must not be negative: with no opponent met, the recursion would step past 0 and never
    // stop. The cost grows fourfold per step, up to 1365 calls for r = 5, the largest used below.
    bool here = false;
    for (const Character& c : OpponentsOf(side))
        here = here || (!c.removed && c.x == x && c.y == y);
    if (r == 0 || here) return here;
    return LiteralWithin(side, x + 1, y, r - 1) || LiteralWithin(side, x - 1, y, r - 1) ||
           LiteralWithin(side, x, y + 1, r - 1) || LiteralWithin(side, x, y - 1, r - 1);
}

TEST(ReachTest, AgreesWithTheRecursiveSearch) {
    std::mt19937 random(777);
    for (int round = 0; round < 400; ++round) {
        ClearRosters();
        for (Character& c : EnemyRoster) {
            c.removed = random() % 3 == 0;
            // Coordinates run from -2 to 16, so opponents also stand off the map, and the removed
            // ones keep positions that would otherwise count as within reach.
            c.PlaceAt(static_cast<int>(random() % 19) - 2, static_cast<int>(random() % 19) - 2);
        }
        const int x = static_cast<int>(random() % 17) - 1, y = static_cast<int>(random() % 17) - 1;
        const int r = static_cast<int>(random() % 6);
        ASSERT_EQ(OpponentWithin(FRIENDLY, x, y, r), LiteralWithin(FRIENDLY, x, y, r))
            << x << "," << y << " r " << r;
    }
}

// An open grass map with the mover, Friendly 0, on (mx, my) and the step counts filled.
void OpenField(int mx, int my, int moveRange) {
    for (int32_t& code : TerrainGrid) code = GRASS;
    ClearRosters();
    Put(FriendlyRoster[0], mx, my);
    FriendlyRoster[0].moveRange = moveRange;
    // The search comes last because it reads the terrain, positions and range set above. With
    // nobody else on the field, each count is simply the distance from the mover.
    ComputeMoveRange(FRIENDLY, 0);
}

// For (8, 8) the route is read backwards: the tile to the left, (7, 8), has count 1, so STEP_RIGHT
// goes in first; from there only the tile above has count 0, so STEP_DOWN follows. The walk takes
// them in reverse.
struct RouteCase {
    const char* what;
    int toX, toY;
    std::vector<int> route;  // front to back; the walk takes the back first
};

// From (7, 7): the last step into a tile comes from its left if it can, else its right,
// else above, else below.
const RouteCase kRouteCases[] = {
    {"own tile", 7, 7, {}},
    {"down and right: down first, then right", 8, 8, {STEP_RIGHT, STEP_DOWN}},
    {"up and left: up first, then left", 6, 6, {STEP_LEFT, STEP_UP}},
    {"up and right: up first, then right", 8, 6, {STEP_RIGHT, STEP_UP}},
    {"down and left: down first, then left", 6, 8, {STEP_LEFT, STEP_DOWN}},
    {"straight down", 7, 10, {STEP_DOWN, STEP_DOWN, STEP_DOWN}},
    {"straight up", 7, 5, {STEP_UP, STEP_UP}},
    {"two right, one down", 9, 8, {STEP_RIGHT, STEP_RIGHT, STEP_DOWN}},
};

TEST(RouteTest, ShortestRouteInTieOrder) {
    for (const RouteCase& c : kRouteCases) {
        SCOPED_TRACE(c.what);
        OpenField(7, 7, 4);
        Route.assign({9, 9});  // a leftover is never added to
        FindRoute(c.toX, c.toY);
        EXPECT_EQ(std::vector<int>(Route.begin(), Route.end()), c.route);
    }
}

TEST(RouteTest, CornerStraightColumnAndThroughAnAlly) {
    OpenField(0, 0, 4);
    FindRoute(1, 1);
    EXPECT_EQ(std::vector<int>(Route.begin(), Route.end()),
              (std::vector<int>{STEP_RIGHT, STEP_DOWN}))
        << "down to (0, 1) first, then right";

    OpenField(5, 5, 4);
    FindRoute(5, 8);
    // The plain numbers also pin the value of STEP_DOWN to 2.
    EXPECT_EQ(std::vector<int>(Route.begin(), Route.end()), (std::vector<int>{2, 2, 2}));

    OpenField(5, 5, 4);
    Put(FriendlyRoster[1], 6, 5);
    for (const auto& w : {std::pair{5, 4}, std::pair{5, 6}, std::pair{4, 5}})
        TerrainGrid[w.first * 15 + w.second] = WATER;
    // OpenField filled the grids before the ally and the water were there, so they must be
    // computed again. Now the only way out of (5, 5) is through the ally on (6, 5).
    ComputeMoveRange(FRIENDLY, 0);
    // FindRoute is tried only once (7, 5) is known to be a destination. The route crosses (6, 5),
    // which has a step count but no mark in MoveGrid, so it has to follow the counts.
    ASSERT_EQ(MoveGrid[7 * 15 + 5], 1);
    FindRoute(7, 5);
    EXPECT_EQ(std::vector<int>(Route.begin(), Route.end()),
              (std::vector<int>{STEP_RIGHT, STEP_RIGHT}));
}

}  // namespace
