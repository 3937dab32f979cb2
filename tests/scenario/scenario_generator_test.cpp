// The map generator: the same seed gives the same files, other seeds other maps, and every map
// is fair by construction (mirrored under the half turn, the same characters on both sides,
// everyone able to reach everyone) and passes the checks.
#include "scenario_generator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "scenario_check.h"
#include "scenario_write.h"
#include "terrain.h"

namespace {

namespace fs = std::filesystem;

std::vector<CharacterPair> Pool() {
    const fs::path was = fs::current_path();
    fs::current_path(fs::path(VALDREN_SOURCE_DIR) / "data");
    std::vector<CharacterPair> pool;
    std::vector<ScenarioProblem> problems;
    EXPECT_TRUE(BuiltInCharacterPairs(&pool, &problems));
    fs::current_path(was);
    return pool;
}

std::string Files(const Scenario& s) {
    return MapText(s) + RosterText(s, FRIENDLY) + RosterText(s, ENEMY) + ScenarioIniText(s);
}

TEST(ScenarioGeneratorTest, TheSameSeedGivesTheSameBytesAndOtherSeedsOtherMaps) {
    const std::vector<CharacterPair> pool = Pool();
    ASSERT_EQ(pool.size(), 16u);
    EXPECT_EQ(Files(GenerateScenario(42, pool, "a")), Files(GenerateScenario(42, pool, "b")));
    std::set<std::string> maps;
    for (uint64_t seed = 0; seed < 50; ++seed)
        maps.insert(MapText(GenerateScenario(seed, pool, "x")));
    EXPECT_EQ(maps.size(), 50u);
    const Scenario big = GenerateScenario(UINT64_MAX / 2, pool, GeneratedName(UINT64_MAX / 2));
    EXPECT_EQ(big.seed, UINT64_MAX / 2);
    EXPECT_NE(ScenarioIniText(big).find("seed=9223372036854775807\n"), std::string::npos);
    EXPECT_EQ(big.name, "generated-9223372036854775807");
}

// The generator's numbers are its own, so a seed's map is the same on every machine and
// library: the map of seed 1 is pinned here, and changes only when the generator is meant to.
TEST(ScenarioGeneratorTest, ASeedsMapIsPinned) {
    const std::string map = MapText(GenerateScenario(1, Pool(), "x"));
    uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (unsigned char c : map) hash = (hash ^ c) * 1099511628211ull;
    EXPECT_EQ(hash, 0x5e7343a16b95bce2ull) << map;
}

TEST(ScenarioGeneratorTest, AThousandSeedsGiveFairPlayableMapsInTheBuiltInProportions) {
    const std::vector<CharacterPair> pool = Pool();
    double counts[6] = {};
    constexpr int kSeeds = 1000;
    for (uint64_t seed = 0; seed < kSeeds; ++seed) {
        const Scenario s = GenerateScenario(seed * 7919 + 3, pool, "x");
        const std::vector<ScenarioProblem> problems = CheckScenario(s);
        ASSERT_TRUE(problems.empty()) << "seed " << seed << ": " << problems[0].text;
        for (int x = 0; x < MAP_SIZE; ++x) {
            for (int y = 0; y < MAP_SIZE; ++y) {
                ASSERT_EQ(s.terrain[Cell(x, y)], s.terrain[Cell(14 - x, 14 - y)])
                    << "seed " << seed << " at " << x << ", " << y;
                counts[s.terrain[Cell(x, y)]] += 1.0 / kSeeds;
            }
        }
        ASSERT_EQ(s.sideSize[FRIENDLY], s.sideSize[ENEMY]);
        ASSERT_GE(s.sideSize[FRIENDLY], 4);
        int region[MAP_CELLS];
        PassableRegions(s.terrain, region);
        const rules::Unit& first = s.characters[FRIENDLY][0].unit;
        for (int i = 0; i < s.sideSize[FRIENDLY]; ++i) {
            const rules::Unit &f = s.characters[FRIENDLY][i].unit, &e = s.characters[ENEMY][i].unit;
            EXPECT_EQ(e.x, 14 - f.x);
            EXPECT_EQ(e.y, 14 - f.y);
            rules::Unit moved = e;
            moved.x = f.x;
            moved.y = f.y;
            EXPECT_EQ(moved, f) << "seed " << seed << ": the sides' values differ";
            EXPECT_EQ(region[Cell(f.x, f.y)], region[Cell(first.x, first.y)])
                << "seed " << seed << ": a character cut off";
        }
    }
    // The built-in maps hold on average 103 grass, 11 dirt, 37 trees, 26.5 shore, 21 water and
    // 26.5 road tiles of 225; the generated ones keep within a third of each.
    const double builtIn[6] = {103, 11, 37, 26.5, 21, 26.5};
    for (int code = 0; code < 6; ++code) {
        EXPECT_NEAR(counts[code], builtIn[code], builtIn[code] / 3)
            << "terrain " << code << ": " << counts[0] << " " << counts[1] << " " << counts[2]
            << " " << counts[3] << " " << counts[4] << " " << counts[5];
    }
}

}  // namespace
