// The scenario reader on its own: the built-in scenarios from the game's data, and broken files
// that it reports by file and line instead of ending the program.
#include "scenario.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "scenario_list.h"

namespace {

namespace fs = std::filesystem;

// Each test works in its own copy of the data folder, because the scenarios name their files by
// relative paths such as maps\boommap.txt and the tests overwrite them. The process id in the
// folder's name keeps test programs running at the same time apart.
class ScenarioReaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        was_ = fs::current_path();
        folder_ = fs::temp_directory_path() / ("valdren-scenario-" + std::to_string(getpid()));
        Fresh();
    }
    void TearDown() override {
        // The working folder goes back first, so that the process does not stand in a folder being
        // deleted.
        fs::current_path(was_);
        fs::remove_all(folder_);
    }
    // A copy of the game's data as the working folder.
    void Fresh() {
        // A test may call this again while standing in folder_, so it steps out before deleting.
        // It relies on was_ and folder_, which SetUp sets before its own call.
        fs::current_path(was_);
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        fs::copy(fs::path(VALDREN_SOURCE_DIR) / "data", folder_, fs::copy_options::recursive);
        fs::current_path(folder_);
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // reader opens the file.
    static void Write(const char* path, const std::string& text) { std::ofstream(path) << text; }

    fs::path folder_, was_;
};

TEST_F(ScenarioReaderTest, TheBuiltInScenariosReadWithoutAProblem) {
    ASSERT_EQ(BuiltInScenarios().size(), 2u);
    // A copy is taken since ReadScenario fills in the scenario it is given.
    for (Scenario scenario : BuiltInScenarios()) {
        std::vector<ScenarioProblem> problems;
        ASSERT_TRUE(ReadScenario(&scenario, &problems)) << scenario.name;
        EXPECT_TRUE(problems.empty()) << scenario.name << ": " << problems[0].text;
        for (const auto& side : scenario.characters) {
            for (const ScenarioCharacter& c : side) {
                EXPECT_TRUE(OnMap(c.unit.x, c.unit.y)) << c.name;
                EXPECT_GT(c.unit.hp, 0) << c.name;
                EXPECT_EQ(c.unit.hp, c.unit.maxHp) << c.name;
                EXPECT_GT(c.line, 0) << c.name;
            }
        }
    }
    EXPECT_EQ(FindScenario("2")->mapFile, "maps\\newmap.txt");
    EXPECT_EQ(FindScenario("3"), nullptr);
    EXPECT_EQ(ScenarioDataFiles(),
              (std::vector<std::string>{"maps\\boommap.txt", "chars\\boomfriendly.txt",
                                        "chars\\boomenemy.txt", "maps\\newmap.txt",
                                        "chars\\friendly.txt", "chars\\enemy.txt"}));
}

// What is wrong is said with the file and the line; a file that cannot be read ends the reading.
TEST_F(ScenarioReaderTest, ProblemsNameTheFileAndTheLine) {
    const std::string entry = "3 4 Aldric knight_blue Knight 120 6 38 18 6 4 1 4\n";
    // Eight entries on columns 0 to 7 of row 9. They are valid alone, but clash when both sides
    // use the same text.
    std::string roster;
    for (int i = 0; i < 8; ++i)
        roster += std::to_string(i) + " 9 A knight_blue K 100 0 30 10 5 3 1 0\n";
    struct Case {
        const char* what;
        const char* file;
        std::string text;  // written over the first scenario's file
        bool read;
        int line;
        const char* says;
    };
    const Case cases[] = {
        {"a word in the map", "maps/boommap.txt", "0 0\n0 x\n", true, 2,
         "\"x\" where the code of row 0, column 3 is due is not a whole number"},
        {"a short roster", "chars/boomenemy.txt", entry + "7 8 Bryn", true, 2,
         "the file ends in entry 2 of 8, at its picture"},
        {"two on one tile", "chars/boomenemy.txt", roster, true, 1,
         "entry 1 stands on column 0, row 9, which entry 1 of "},
        {"a folder where a roster is due", "chars/boomfriendly.txt", "", false, 0,
         "not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        if (std::string(c.what).starts_with("a folder")) {
            fs::remove(c.file);
            fs::create_directory(c.file);
        } else {
            Write(c.file, c.text);
        }
        // The clash needs the same roster on both sides; c.file is the enemy's, and the problem is
        // expected there.
        if (std::string(c.what) == "two on one tile") Write("chars/boomfriendly.txt", roster);
        Scenario scenario = BuiltInScenarios()[0];
        std::vector<ScenarioProblem> problems;
        EXPECT_EQ(ReadScenario(&scenario, &problems), c.read);
        const ScenarioProblem* said = nullptr;
        // One broken file may give several problems, so the expected text is searched for among
        // all of them.
        for (const ScenarioProblem& p : problems) {
            if (p.text.find(c.says) != std::string::npos) said = &p;
        }
        ASSERT_NE(said, nullptr) << (problems.empty() ? "no problem" : problems[0].text);
        std::string file = c.file;
        // Problems carry the path as the scenario spells it, with backslashes, while the test
        // opens the file with slashes.
        for (char& ch : file) ch = ch == '/' ? '\\' : ch;
        EXPECT_EQ(said->file, file);
        EXPECT_EQ(said->line, c.line);
    }
}

// Text in memory reads as the same file would.
TEST(ScenarioTextTest, ARosterInMemoryReadsAsItsFile) {
    const std::string text = "1 2 Mira mage_blue Mage 60 12 20 5 7 3 1 1\n";
    ScenarioCharacter entry;
    // The last argument supplies the text, and the count of 1 matches its single entry. The one
    // mana number, 12, has to fill both mp and maxMp.
    const DataFileReport report = ReadRoster("chars\\x.txt", &entry, 1, &text);
    EXPECT_TRUE(report.read);
    EXPECT_TRUE(report.warnings.empty());
    EXPECT_STREQ(entry.name, "Mira");
    EXPECT_STREQ(entry.picture, "mage_blue");
    EXPECT_EQ(entry.unit.mp, 12);
    EXPECT_EQ(entry.unit.maxMp, 12);
    EXPECT_EQ(entry.unit.spell, 1);
    EXPECT_EQ(entry.line, 1);
}

}  // namespace
