// The game on a scenario held in memory: it starts on the one chosen, with its smaller sides
// (the empty slots are fallen characters), and Next Map walks the list: with the built-in two
// alone, the first leads to the second and the second to itself, as always.
#include "scenario_play.h"

#include <gtest/gtest.h>

#include "battle_map.h"
#include "game_fixture.h"
#include "game_state.h"
#include "game_state_hash.h"
#include "map_cursor.h"
#include "roster.h"
#include "scenario_folder.h"

namespace {

Scenario Skirmish() {
    ScenarioTexts texts;
    for (int y = 0; y < MAP_SIZE; ++y) {
        for (int x = 0; x < MAP_SIZE; ++x) texts.map += x == 7 && y < 10 ? "2 " : "5 ";
        texts.map += "\n";
    }
    texts.rosters[FRIENDLY] =
        "3 4 Rowan knight_blue Paladin 120 6 38 18 6 4 1 4\n"
        "1 5 Pip archer_blue Scout 80 0 34 8 8 4 3 0\n";
    texts.rosters[ENEMY] = "12 5 Vorn knight_red Warlord 120 6 38 18 6 4 1 4\n";
    Scenario s;
    std::vector<ScenarioProblem> problems;
    ReadScenarioTexts("skirmish", "", texts, &s, &problems);
    EXPECT_TRUE(problems.empty());
    return s;
}

using ScenarioPlayTest = GameTest;

TEST_F(ScenarioPlayTest, AMatchStartsOnTheChosenScenarioWithItsSmallerSides) {
    SetMatchScenarios({Skirmish()}, 2);
    SetUpGame();
    EXPECT_EQ(CurrentScenario, 2);
    EXPECT_EQ(TerrainGrid[Cell(7, 0)], TREE);
    EXPECT_EQ(TerrainGrid[Cell(0, 0)], ROAD);
    EXPECT_STREQ(FriendlyRoster[1].name, "Pip");
    EXPECT_EQ(FriendlyRoster[1].x, 1);
    EXPECT_EQ(FriendlyRoster[1].hp, 80);
    EXPECT_NE(FriendlyRoster[1].pictures[0].pixels, nullptr);
    for (int i = 2; i < ROSTER_SIZE; ++i) {
        EXPECT_TRUE(FriendlyRoster[i].removed);
        EXPECT_EQ(FriendlyRoster[i].x, -1);
        EXPECT_EQ(FriendlyRoster[i].pictures[0].pixels, nullptr);
    }
    EXPECT_STREQ(EnemyRoster[0].name, "Vorn");
    EXPECT_TRUE(EnemyRoster[1].removed);
    EXPECT_EQ(MapCursor.GetColumn(), 3);
    EXPECT_EQ(MapCursor.GetRow(), 4);
    // Back to the first map, everyone is back: the empty slots were only this scenario's.
    LoadScenarioAt(0);
    for (const Character& c : FriendlyRoster) EXPECT_FALSE(c.removed);
    EXPECT_STREQ(FriendlyRoster[1].name, "Bryn");
}

TEST_F(ScenarioPlayTest, NextMapWalksTheListAndStaysOnTheLast) {
    const struct {
        std::vector<Scenario> added;
        std::vector<int32_t> walk;  // CurrentScenario after each Next Map
    } cases[] = {
        {{}, {1, 1, 1}},
        {{Skirmish()}, {1, 2, 2}},
        {{Skirmish(), Skirmish()}, {1, 2, 3, 3}},
    };
    for (const auto& c : cases) {
        SetMatchScenarios(c.added, 0);
        SetUpGame();
        ASSERT_EQ(CurrentScenario, 0);
        for (int32_t expected : c.walk) {
            LoadNextScenario();
            EXPECT_EQ(CurrentScenario, expected) << c.added.size();
        }
        RestartScenario();
        EXPECT_EQ(CurrentScenario, c.walk.back());
        Tavrik.CleanUp();
    }
}

// A match the network starts on another scenario after set-up is the match set up on it, to
// the last byte the state hash holds (a roster's texts read over the first scenario's).
TEST_F(ScenarioPlayTest, StartingOnAScenarioAfterSetUpIsSettingUpOnIt) {
    SetMatchScenarios({}, 1);
    SetUpGame();
    const GameStateSnapshot setUp = TakeGameStateSnapshot();
    SetMatchScenarios({}, 0);
    SetUpGame();
    SetMatchScenarios({}, 1);
    StartOnScenario(1);
    EXPECT_EQ(GameStateDifference(setUp, TakeGameStateSnapshot()), "");
}

}  // namespace
