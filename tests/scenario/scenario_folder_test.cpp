// Scenario folders: what makes one unplayable (each said with its file, line and reason), the
// list of built-in, shipped and the player's own scenarios, and choosing one by name or path.
#include "scenario_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "scenario_check.h"
#include "scenario_list.h"

namespace {

namespace fs = std::filesystem;

// A small, good scenario: three a side on the square pond's map.
constexpr const char* kFriendly =
    "2 5 Rowan knight_blue Paladin 120 6 38 18 6 4 1 4\n"
    "3 6 Hald axeman_blue Berserker 110 0 44 10 5 4 1 0\n"
    "1 5 Pip archer_blue Scout 80 0 34 8 8 4 3 0\n";
// After column, row, name, picture name and one more word come the numbers: the first is the hit
// points, the last three are move, attack range and spell. Vorn has 120 hit points, moves 4,
// reaches 1 and has spell 4. Each entry fills one line, which the line numbers expected below rest
// on.
constexpr const char* kEnemy =
    "12 5 Vorn knight_red Warlord 120 6 38 18 6 4 1 4\n"
    "11 6 Brakka axeman_red Berserker 110 0 44 10 5 4 1 0\n";

// The row break is fixed after x = 14, so this gives one map row a line only while MAP_SIZE is 15:
// 15 rows of 15 make the 225 codes of a map.
std::string Map(int fill) {
    std::string text;
    for (int y = 0; y < MAP_SIZE; ++y) {
        for (int x = 0; x < MAP_SIZE; ++x) text += std::to_string(fill) + (x < 14 ? " " : "\n");
    }
    return text;
}

// The map with columns column..column+width-1 all water: a river nobody wades.
std::string RiverMap(int column, int width = 1) {
    std::string text;
    for (int y = 0; y < MAP_SIZE; ++y) {
        for (int x = 0; x < MAP_SIZE; ++x) {
            // The separator is wrapped in std::string because two plain literals cannot be added.
            // RiverMap(6, 3) puts water at x = 6, 7 and 8, and x = 9 is dry again.
            text +=
                (x >= column && x < column + width ? "4" : "0") + std::string(x < 14 ? " " : "\n");
        }
    }
    return text;
}

// Gives each test its own copy of the game's data under the temporary directory and makes that the
// working directory, so relative paths such as maps/newmap.txt lead into the copy. Tests can add
// and delete files there without touching the source tree.
class ScenarioFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        was_ = fs::current_path();
        // The process id keeps test programs running at the same time out of each other's folders.
        // Clearing the folder first drops whatever an interrupted run with the same id left
        // behind.
        root_ = fs::temp_directory_path() / ("valdren-folders-" + std::to_string(getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "game");
        // The target exists already, so the contents of data land directly in it, as game/maps and
        // not game/data/maps.
        fs::copy(fs::path(VALDREN_SOURCE_DIR) / "data", root_ / "game",
                 fs::copy_options::recursive);
        fs::current_path(root_ / "game");
    }
    void TearDown() override {
        // The working directory lies inside root_, so it has to be left first. Otherwise the
        // process would stay in a deleted directory, and the next SetUp could not ask for its
        // current path.
        fs::current_path(was_);
        fs::remove_all(root_);
    }
    // A good scenario folder at path, with the files of `changed` (name, text) instead.
    static void Make(const fs::path& path,
                     const std::vector<std::pair<std::string, std::string>>& changed = {}) {
        fs::create_directories(path);
        // Each temporary stream is closed at the end of its statement, so the text is written out
        // before a test reads the folder.
        std::ofstream(path / "map.txt") << Map(0);
        std::ofstream(path / "friendly.txt") << kFriendly;
        std::ofstream(path / "enemy.txt") << kEnemy;
        // The changes come last, so a text replaces a good file or adds one such as scenario.ini,
        // and "-" deletes one. A folder that exists is not emptied: files not written here stay in
        // it.
        for (const auto& [file, text] : changed) {
            if (text == "-")
                fs::remove(path / file);
            else
                std::ofstream(path / file) << text;
        }
    }

    fs::path root_, was_;
};

TEST_F(ScenarioFolderTest, AGoodFolderIsReadWithItsSmallerSides) {
    Make(root_ / "duel",
         {{"scenario.ini", "# a comment\ntitle = Three against two\n\ndescription=Short\n"}});
    Scenario s;
    std::vector<ScenarioProblem> problems;
    ReadScenarioFolder("duel", (root_ / "duel").string(), &s, &problems);
    // The message is evaluated only when the assertion fails, so problems[0] is never read from an
    // empty vector.
    ASSERT_TRUE(problems.empty()) << ProblemLine(problems[0]);
    EXPECT_FALSE(s.builtIn);
    EXPECT_EQ(s.title, "Three against two");
    EXPECT_EQ(s.description, "Short");
    EXPECT_EQ(s.sideSize[FRIENDLY], 3);
    EXPECT_EQ(s.sideSize[ENEMY], 2);
    EXPECT_STREQ(s.characters[ENEMY][1].name, "Brakka");
    EXPECT_EQ(s.characters[ENEMY][1].line, 2);
    // The empty slots are fallen characters; the cursor starts on the first Friendly one.
    EXPECT_TRUE(s.characters[ENEMY][2].unit.removed);
    EXPECT_EQ(s.characters[ENEMY][2].unit.x, -1);
    EXPECT_EQ(s.cursorColumn, 2);
    EXPECT_EQ(s.cursorRow, 5);
    // Tokens may be split over lines at will, as in the built-in rosters.
    Make(root_ / "split", {{"enemy.txt", "12\n5 Vorn knight_red\nWarlord 120 6 38 18 6 4 1 4"}});
    // s still holds the two enemies of the duel, so the size of 1 below also shows that a new read
    // replaces the old side.
    ReadScenarioFolder("split", (root_ / "split").string(), &s, &problems);
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(s.sideSize[ENEMY], 1);
}

TEST_F(ScenarioFolderTest, EachBrokenFolderIsRefusedWithItsReason) {
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
        const char* file;  // the file the first problem names
        // Counted from 1; 0 where the problem is not tied to a line, as with a missing file, an
        // empty side or a terrain code, which is placed by column and row instead.
        int line;
        const char* reason;  // found in the first problem's text
    } cases[] = {
        {"no map", {{"map.txt", "-"}}, "map.txt", 0, "No such file"},
        {"on a tree",
         {{"map.txt", Map(2)}},
         "friendly.txt",
         1,
         "entry 1 stands on a tree at column 2, row 5"},
        {"on water",
         {{"enemy.txt", "12 5 Vorn knight_red Warlord 120 6 38 18 6 4 1 4\n"},
          {"map.txt", RiverMap(12)}},
         "enemy.txt",
         1,
         "entry 1 stands on water at column 12, row 5"},
        {"two on a tile",
         {{"enemy.txt", "3 6 Vorn knight_red Warlord 120 6 38 18 6 4 1 4\n"}},
         "enemy.txt",
         1,
         "stands on column 3, row 6, which entry 2 of"},
        {"no character", {{"enemy.txt", "\n  \n"}}, "enemy.txt", 0, "the side has no character"},
        {"off the map",
         {{"enemy.txt", "15 5 Vorn knight_red Warlord 120 6 38 18 6 4 1 4\n"}},
         "enemy.txt",
         1,
         "entry 1 stands on column 15, row 5, off the map"},
        {"no hit points",
         {{"enemy.txt", "12 5 Vorn knight_red Warlord 0 6 38 18 6 4 1 4\n"}},
         "enemy.txt",
         1,
         "entry 1: hp 0 is not within 1 to 9999"},
        {"a spell past the table",
         {{"enemy.txt", "12 5 Vorn knight_red Warlord 9 6 38 18 6 4 1 6\n"}},
         "enemy.txt",
         1,
         "spell 6 is not within 0 to 5"},
        {"a word for a number",
         {{"enemy.txt", "12 5 Vorn knight_red Warlord many 6 38 18 6 4 1 4\n"}},
         "enemy.txt",
         1,
         "\"many\" where the hp of entry 1 of 1 is due"},
        {"a short entry",
         {{"enemy.txt", "12 5 Vorn knight_red Warlord 9 6 38\n"}},
         "enemy.txt",
         1,
         "the file ends in entry 1 of 1"},
        {"nine a side",
         {{"enemy.txt", std::string(kEnemy) + kEnemy + kEnemy + kEnemy + kEnemy}},
         "enemy.txt",
         9,
         "more than the 8 entries of a roster"},
        {"no terrain",
         {{"map.txt", "9" + Map(0).substr(1)}},
         "map.txt",
         0,
         "code 9 at column 0, row 0 is no terrain"},
        {"a short map",
         {{"map.txt", "0 0 0"}},
         "map.txt",
         1,
         "the file ends after 3 of the 225 codes"},
        {"walled apart",
         {{"map.txt", RiverMap(6, 3)}},
         "map.txt",
         0,
         "the sides can never reach each other"},
        {"an unknown key",
         {{"scenario.ini", "title=A\nname=B\n"}},
         "scenario.ini",
         2,
         "not title=..., description=... or seed=..."},
        {"a seed past 64 bits",
         {{"scenario.ini", "title=A\nseed=18446744073709551616\n"}},
         "scenario.ini",
         2,
         "the seed must be a whole number"},
        {"a long title",
         {{"scenario.ini", "title=" + std::string(61, 'x') + "\n"}},
         "scenario.ini",
         1,
         "at most 60 printable ASCII characters"},
    };
    for (const auto& c : cases) {
        const fs::path folder = root_ / "broken";
        // Make rewrites the map and both rosters but would leave a scenario.ini from an earlier
        // case, and its fault could then show up in a later one.
        fs::remove_all(folder);
        Make(folder, c.files);
        Scenario s;
        std::vector<ScenarioProblem> problems;
        ReadScenarioFolder("broken", folder.string(), &s, &problems);
        // This has to be an ASSERT, as the checks after it read problems[0]. A failure here also
        // ends the test, so the remaining cases do not run.
        ASSERT_FALSE(problems.empty()) << c.what;
        EXPECT_EQ(problems[0].file, (folder / c.file).string()) << c.what;
        EXPECT_EQ(problems[0].line, c.line) << c.what << ": " << problems[0].text;
        EXPECT_NE(problems[0].text.find(c.reason), std::string::npos)
            << c.what << ": " << problems[0].text;
    }
}

TEST_F(ScenarioFolderTest, ARangedCharacterReachesOverWaterAndAStatueIsNoFault) {
    // Across a river one tile wide, an archer (attack range 3) still reaches the other side,
    // which holds a character that never moves.
    Scenario s;
    std::vector<ScenarioProblem> problems;
    Make(root_ / "archers", {{"map.txt", RiverMap(7)},
                             {"friendly.txt", "6 5 Pip archer_blue Scout 80 0 34 8 8 4 3 0\n"},
                             {"enemy.txt", "12 5 Nyx archer_red Sniper 80 0 34 8 8 0 1 0\n"}});
    ReadScenarioFolder("archers", (root_ / "archers").string(), &s, &problems);
    EXPECT_TRUE(problems.empty()) << ProblemLine(problems[0]);
    EXPECT_TRUE(SidesCanMeet(s));
    // A tile of water between them is one too many for a reach of 1 on both sides.
    s.characters[FRIENDLY][0].unit.attackRange = 1;
    // The shores are columns 6 and 8, a distance of 2: within the archer's earlier range of 3, but
    // beyond 1. The scenario is changed in memory, so the check runs again without reading the
    // folder.
    EXPECT_FALSE(SidesCanMeet(s));
}

TEST_F(ScenarioFolderTest, TheListHoldsBuiltInShippedAndOwnScenariosAndChoosesAmongThem) {
    const fs::path shipped = root_ / "game/scenarios", own = root_ / "data/valdren/scenarios";
    Make(shipped / "ford");
    Make(own / "ambush", {{"scenario.ini", "title=Forest ambush\n"}});
    Make(own / "ford");  // the shipped one keeps the name
    Make(own / "bad name");
    Make(own / "walled", {{"map.txt", RiverMap(6, 3)}});
    fs::create_directories(own / ".hidden");
    std::ofstream(own / "notes.txt") << "a file, not a scenario";
    // The order of the folders matters: the shipped one comes first, so its ford keeps the name
    // and the player's is listed but refused.
    std::vector<ListedScenario> list = ListScenarios({shipped.string(), own.string()});
    std::vector<std::string> names;
    for (const ListedScenario& l : list) names.push_back(l.scenario.name);
    // The built-in ones lead, then each folder's scenarios in order of name. Unplayable folders
    // are listed too, while .hidden and the plain file notes.txt are left out. The indexes used
    // below follow this order.
    EXPECT_EQ(names,
              (std::vector<std::string>{"1", "2", "ford", "ambush", "bad name", "ford", "walled"}));
    EXPECT_TRUE(list[0].Playable() && list[1].Playable() && list[2].Playable() &&
                list[3].Playable());
    EXPECT_EQ(list[0].where, "built in");
    EXPECT_EQ(list[3].where, (own / "ambush").string());
    EXPECT_EQ(list[3].scenario.title, "Forest ambush");
    EXPECT_NE(list[4].Reason().find("the folder's name is not"), std::string::npos);
    EXPECT_NE(list[5].Reason().find("a scenario listed before it has the name ford"),
              std::string::npos);
    EXPECT_NE(list[6].Reason().find("can never reach"), std::string::npos);

    const std::string text = ScenarioListText(list);
    EXPECT_NE(text.find("1\tThe river road\tbuilt in\tplayable\n"), std::string::npos) << text;
    EXPECT_NE(text.find("ambush\tForest ambush\t" + (own / "ambush").string() + "\tplayable\n"),
              std::string::npos);
    // This folder has no scenario.ini, so its name stands in for the title and appears twice.
    EXPECT_NE(text.find("walled\twalled\t" + (own / "walled").string() + "\tnot playable: " +
                        (own / "walled/map.txt").string() + ": the sides can never"),
              std::string::npos);

    std::string reason;
    EXPECT_EQ(ChooseScenario(&list, "2", &reason), 1);
    EXPECT_EQ(ChooseScenario(&list, "ambush", &reason), 3);
    EXPECT_EQ(ChooseScenario(&list, "nowhere", &reason), -1);
    EXPECT_EQ(reason, "no scenario is named 'nowhere' (valdren --scenarios lists them)");
    EXPECT_EQ(ChooseScenario(&list, "walled", &reason), -1);
    // rfind from position 0 can match only at the start, so this tests for a prefix; the reason
    // itself follows it.
    EXPECT_EQ(reason.rfind("scenario walled cannot be played: ", 0), 0u) << reason;
    // A folder's path is read and added, wherever it is.
    Make(root_ / "elsewhere/duel");
    // The list held seven entries, 0 to 6, so the added one gets index 7. The slash at the end of
    // the path does not empty the name, which is still duel.
    EXPECT_EQ(ChooseScenario(&list, (root_ / "elsewhere/duel/").string(), &reason), 7);
    EXPECT_EQ(list[7].scenario.name, "duel");
    // In a game folder, a character's pictures must be there: one that names others is refused.
    fs::create_directories("images/chars");
    // These are the five picture names used by kFriendly and kEnemy, so folders with the standard
    // rosters pass. The files hold only a word of text: what counts is that they exist, not that
    // they are images.
    for (const char* base :
         {"knight_blue", "axeman_blue", "archer_blue", "knight_red", "axeman_red"}) {
        std::ofstream("images/chars/" + std::string(base) + "_d.tif") << "picture";
    }
    Make(own / "zz-ghost", {{"enemy.txt", "12 5 Vorn ghost_red Warlord 120 6 38 18 6 4 1 4\n"}});
    // Only the player's folder is given this time, so index 2 is now ambush and not the shipped
    // ford. The name zz-ghost sorts last, which is why back() finds it.
    list = ListScenarios({own.string()});
    EXPECT_TRUE(list[2].Playable()) << list[2].Reason();
    EXPECT_EQ(list.back().Reason(), (own / "zz-ghost/enemy.txt").string() +
                                        ":1: entry 1: the game has no pictures named ghost_red (no "
                                        "images/chars/ghost_red_d.tif)");
    // A built-in scenario whose file is missing cannot be played, and says why.
    fs::remove("maps/newmap.txt");
    // Built-in scenarios are listed even when no folder is given, and their files are looked at
    // again on each call. Index 1 is the scenario named 2, whose map was just deleted from the
    // copy.
    EXPECT_NE(ListScenarios({})[1].Reason().find("newmap.txt: No such file"), std::string::npos);
}

}  // namespace
