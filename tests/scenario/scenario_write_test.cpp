// Writing a scenario folder: what is written reads back to the same values (the built-in two
// and values at the format's edges), an existing folder is replaced whole, and a scenario whose
// texts would not read back is refused before anything is touched.
#include "scenario_write.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "scenario_folder.h"
#include "scenario_list.h"

namespace {

namespace fs = std::filesystem;

// Compares what a scenario folder stores. The name is left out, as a copy is written under another
// folder name. A failed ASSERT leaves only this helper, not the test that called it.
void ExpectSame(const Scenario& a, const Scenario& b, const std::string& what) {
    EXPECT_EQ(a.title, b.title) << what;
    EXPECT_EQ(a.description, b.description) << what;
    EXPECT_EQ(a.generated, b.generated) << what;
    EXPECT_EQ(a.seed, b.seed) << what;
    EXPECT_EQ(a.cursorColumn, b.cursorColumn) << what;
    EXPECT_EQ(a.cursorRow, b.cursorRow) << what;
    for (int cell = 0; cell < MAP_CELLS; ++cell) {
        ASSERT_EQ(a.terrain[cell], b.terrain[cell]) << what << ": cell " << cell;
    }
    for (Side side : {FRIENDLY, ENEMY}) {
        // The sizes must agree before the loop, which indexes both scenarios by a's size.
        ASSERT_EQ(a.sideSize[side], b.sideSize[side]) << what;
        for (int i = 0; i < a.sideSize[side]; ++i) {
            const ScenarioCharacter &x = a.characters[side][i], &y = b.characters[side][i];
            EXPECT_EQ(x.unit, y.unit) << what << ": side " << side << " entry " << i;
            EXPECT_STREQ(x.name, y.name) << what;
            EXPECT_STREQ(x.picture, y.picture) << what;
            EXPECT_STREQ(x.title, y.title) << what;
            // Entry i must come back from the line it had before, so the roster has to be written
            // with the same line layout.
            EXPECT_EQ(x.line, y.line) << what;
        }
    }
}

class ScenarioWriteTest : public ::testing::Test {
  protected:
    void SetUp() override {
        was_ = fs::current_path();
        root_ = fs::temp_directory_path() / ("valdren-write-" + std::to_string(getpid()));
        // A folder left by an earlier process with the same id would otherwise mix into the
        // results.
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override {
        fs::current_path(was_);
        fs::remove_all(root_);
    }
    // Writes s to root_/name and reads it back.
    Scenario RoundTrip(const Scenario& s, const std::string& name,
                       std::vector<ScenarioProblem>* problems) {
        // EXPECT is used because ASSERT returns without a value, which a function returning a
        // Scenario cannot do. Problems met in reading go to the caller to judge.
        std::string error;
        EXPECT_TRUE(WriteScenarioFolder(s, (root_ / name).string(), &error)) << error;
        Scenario back;
        ReadScenarioFolder(name, (root_ / name).string(), &back, problems);
        return back;
    }
    // Names in root_ other than the scenarios written: a temporary folder left behind.
    std::vector<std::string> Hidden() const {
        std::vector<std::string> names;
        // The iterator does not descend, so only the direct entries of root_ are looked at.
        for (const auto& entry : fs::directory_iterator(root_)) {
            const std::string name = entry.path().filename().string();
            if (name[0] == '.') names.push_back(name);
        }
        return names;
    }

    fs::path root_, was_;
};

// A scenario at the format's edges: one character against eight, every terrain code, the
// largest values, the longest texts and seed.
Scenario Odd() {
    Scenario s;
    // Since 7 leaves 1 when divided by 6, the codes run 0, 1, 2, 3, 4, 5 and start again: cell 8
    // gives 56 % 6 = 2.
    for (int cell = 0; cell < MAP_CELLS; ++cell) s.terrain[cell] = (cell * 7) % 6;
    // Columns 0 and 14 become grass, code 0, because the characters are placed there.
    for (int y = 0; y < MAP_SIZE; ++y) s.terrain[Cell(0, y)] = s.terrain[Cell(14, y)] = 0;
    // The four characters of " t=x" bring the title to exactly its maximum. The second equals sign
    // in the line must stay part of the value.
    s.title = std::string(SCENARIO_TITLE_MAX - 4, 'T') + " t=x";
    // The opening text is 17 characters long, so the description is exactly at its maximum. Its #
    // and ; must not be taken for the start of a comment.
    s.description = "# not a comment; " + std::string(SCENARIO_DESCRIPTION_MAX - 17, '~');
    s.generated = true;
    // This is 18446744073709551615, which does not fit a signed 64-bit number.
    s.seed = UINT64_MAX;
    s.sideSize[FRIENDLY] = 1;
    s.sideSize[ENEMY] = ROSTER_SIZE;
    for (Side side : {FRIENDLY, ENEMY}) {
        for (int i = 0; i < s.sideSize[side]; ++i) {
            ScenarioCharacter& c = s.characters[side][i];
            rules::Unit& u = c.unit;
            u.x = side == FRIENDLY ? 0 : 14;
            // Entries 0 to 7 stand on rows 0, 2, 4 up to 14, so no two share a tile and the last
            // one reaches the bottom edge.
            u.y = i * 2;
            // The first entry of a side takes the largest hit points and mana, the others the
            // smallest: 1 and 0.
            u.hp = u.maxHp = i == 0 ? 9999 : 1;
            u.mp = u.maxMp = i == 0 ? 9999 : 0;
            u.attack = 9999 - i;
            u.defense = 9000 + i;
            u.skill = 3 * i;
            u.moveRange = i == 0 ? 0 : 14;
            u.attackRange = 1 + i;
            u.spell = i % 6;
            // The size counts the terminating zero, so a name of one character less is the longest
            // that fits.
            std::string name =
                i == 0 ? std::string(CHARACTER_TEXT_SIZE - 1, 'n') : "N-" + std::to_string(i);
            std::snprintf(c.name, sizeof c.name, "%s", name.c_str());
            std::snprintf(c.picture, sizeof c.picture, "%s",
                          side == FRIENDLY ? "knight_blue" : "archer_red");
            std::snprintf(c.title, sizeof c.title, "%s", "Odd_Title.9");
            // Rosters are written one entry to a line and lines count from 1. ExpectSame compares
            // this number with the one read back.
            c.line = i + 1;
        }
        // Slots past the side's size are marked as off the map and removed. ExpectSame does not
        // look at them.
        for (int i = s.sideSize[side]; i < ROSTER_SIZE; ++i) {
            rules::Unit& u = s.characters[side][i].unit;
            u.x = u.y = -1;
            u.removed = true;
        }
    }
    s.cursorColumn = 0;
    s.cursorRow = 0;
    return s;
}

TEST_F(ScenarioWriteTest, WhatIsWrittenReadsBackTheSame) {
    // ReadScenario opens the built-in files relative to the working folder; TearDown puts the old
    // one back.
    fs::current_path(fs::path(VALDREN_SOURCE_DIR) / "data");
    for (const Scenario& builtIn : BuiltInScenarios()) {
        Scenario s = builtIn;
        std::vector<ScenarioProblem> read;
        ASSERT_TRUE(ReadScenario(&s, &read));
        std::vector<ScenarioProblem> problems;
        const Scenario back = RoundTrip(s, "copy" + s.name, &problems);
        EXPECT_TRUE(problems.empty()) << ProblemLine(problems[0]);
        ExpectSame(s, back, "built-in " + s.name);
    }
    std::vector<ScenarioProblem> problems;
    const Scenario odd = Odd();
    const Scenario back = RoundTrip(odd, "odd", &problems);
    ExpectSame(odd, back, "odd");
    for (const ScenarioProblem& p : problems) ADD_FAILURE() << ProblemLine(p);
    // Writing the scenario read back gives the same bytes.
    EXPECT_EQ(MapText(back), MapText(odd));
    // The enemy roster is the full one here, with eight entries against one.
    EXPECT_EQ(RosterText(back, ENEMY), RosterText(odd, ENEMY));
    EXPECT_EQ(ScenarioIniText(back), ScenarioIniText(odd));
    EXPECT_TRUE(Hidden().empty());
}

TEST_F(ScenarioWriteTest, AnExistingFolderIsReplacedWhole) {
    const fs::path folder = root_ / "mine";
    fs::create_directories(folder);
    // No scenario file has this name, so its absence afterwards shows that the folder was replaced
    // and not just written over.
    std::ofstream(folder / "notes.txt") << "left from before";
    std::ofstream(folder / "map.txt") << "stale";
    Scenario s = Odd();
    // Without this flag the seed is not written, though Odd sets one, so the whole ini file is the
    // two lines compared below.
    s.generated = false;
    std::string error;
    // The trailing slash must not change which folder is meant: std::filesystem gives "mine"
    // itself as the parent of "mine/".
    ASSERT_TRUE(WriteScenarioFolder(s, folder.string() + "/", &error)) << error;
    EXPECT_FALSE(fs::exists(folder / "notes.txt"));
    std::ifstream map(folder / "map.txt");
    // The braces make the end-of-stream iterator, so the whole file is compared byte for byte.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(map), {}), MapText(s));
    std::ifstream ini(folder / "scenario.ini");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(ini), {}),
              "title=" + s.title + "\ndescription=" + s.description + "\n");
    EXPECT_TRUE(Hidden().empty());
    // Parents that do not exist yet are made.
    ASSERT_TRUE(WriteScenarioFolder(s, (root_ / "a/b/c").string(), &error)) << error;
    EXPECT_TRUE(fs::exists(root_ / "a/b/c/enemy.txt"));
}

TEST_F(ScenarioWriteTest, TextsThatWouldNotReadBackAreRefusedBeforeAnythingIsWritten) {
    const fs::path folder = root_ / "kept";
    fs::create_directories(folder);
    // This file is the witness: its text must survive each refused write.
    std::ofstream(folder / "map.txt") << "kept";
    struct Case {
        const char* what;
        void (*change)(Scenario*);
        const char* reason;
    };
    // Messages count characters from 1, so index 3 is "Enemy character 4". Roster fields are
    // separated by spaces, so "Two words" would read back as two fields and shift the rest.
    const Case cases[] = {
        {"a name with a space",
         [](Scenario* s) {
             std::snprintf(s->characters[ENEMY][3].name, CHARACTER_TEXT_SIZE, "Two words");
         },
         "Enemy character 4"},
        {"an empty picture", [](Scenario* s) { s->characters[FRIENDLY][0].picture[0] = '\0'; },
         "Friendly character 1"},
        {"a title with a line break", [](Scenario* s) { s->title = "one\ntwo"; }, "the title"},
        {"a title ending in a space", [](Scenario* s) { s->title = "ends "; }, "the title"},
        {"a long description",
         [](Scenario* s) { s->description = std::string(SCENARIO_DESCRIPTION_MAX + 1, 'd'); },
         "the description"},
        {"nine a side", [](Scenario* s) { s->sideSize[ENEMY] = ROSTER_SIZE + 1; }, "0 to 8"},
    };
    for (const Case& c : cases) {
        // Each case starts from a new valid scenario, so the refusal can only come from its one
        // change.
        Scenario s = Odd();
        c.change(&s);
        std::string error;
        EXPECT_FALSE(WriteScenarioFolder(s, folder.string(), &error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        std::ifstream map(folder / "map.txt");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(map), {}), "kept") << c.what;
    }
    EXPECT_TRUE(Hidden().empty());
}

}  // namespace
