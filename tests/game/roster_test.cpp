// Roster files: 13 whitespace-separated tokens per character, what a malformed file does to
// the fields, the six pictures, the spell table's texts, and a missing file.
#include "roster.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game_fixture.h"
#include "picture_checks.h"
#include "support/test_dir.h"
#include "spells.h"

namespace {

// The members follow the order of the file's tokens, without the picture's base name, so a braced
// list reads like a roster line. hp and mp each stand for two fields: ExpectEntry wants the
// current and the maximum points equal to them.
struct Want {
    int x, y;
    std::string name, title;
    int hp, mp, attack, defense, skill, moveRange, attackRange, spell;
};

// One vector of all twelve numbers lets a single comparison cover them and print both lists on
// failure. ExpectEntry builds its expected list by hand in this same order, so the two must change
// together.
std::vector<int> Numbers(const Character& c) {
    return {c.x,      c.y,       c.hp,    c.maxHp,     c.mp,          c.maxMp,
            c.attack, c.defense, c.skill, c.moveRange, c.attackRange, c.spell};
}

void ExpectEntry(const Character& c, const Want& w) {
    EXPECT_EQ(c.name, w.name);
    EXPECT_EQ(c.title, w.title);
    EXPECT_EQ(Numbers(c), (std::vector<int>{w.x, w.y, w.hp, w.hp, w.mp, w.mp, w.attack, w.defense,
                                            w.skill, w.moveRange, w.attackRange, w.spell}));
    // The pixel position starts on the character's own tile, 60 pixels to a tile: 3,4 gives
    // 180,240. It is not clamped, as the malformed entry with y -4 must give -240.
    EXPECT_EQ(c.pixelX, w.x * 60);
    EXPECT_EQ(c.pixelY, w.y * 60);
    EXPECT_EQ(c.facing, 0);
    EXPECT_EQ(c.frameCounter, 0);
    EXPECT_FALSE(c.done);
    EXPECT_FALSE(c.removed);
}

class RosterTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        ASSERT_TRUE(Tavrik.Initialize(0, 720, 720));
    }
};

const char* const kTwoEntries =
    "3 4 Aldric knight_blue Knight 120 6 38 18 6 4 1 4\n"
    "12 0 Grak axeman_red Brute 140 0 44 10 5 3 2 0\n";

TEST_F(RosterTest, FillsEveryFieldAndLoadsTheSixPictures) {
    // What an earlier game left in the records is all reset.
    for (Character& c : EnemyRoster) {
        // Marking every record, also those past the two that are loaded, is what lets the check of
        // entry 2 below tell an untouched record from a reset one.
        c.SetDone(true);
        c.SetRemoved(true);
        c.SetHp(1);
        c.frameCounter = 33;
    }
    WriteFile("two.txt", kTwoEntries);
    LoadRoster("two.txt", EnemyRoster, 2);

    ExpectEntry(EnemyRoster[0], {3, 4, "Aldric", "Knight", 120, 6, 38, 18, 6, 4, 1, 4});
    ExpectEntry(EnemyRoster[1], {12, 0, "Grak", "Brute", 140, 0, 44, 10, 5, 3, 2, 0});
    EXPECT_TRUE(EnemyRoster[2].removed) << "entries beyond the count are left alone";
    EXPECT_TRUE(host.messageBoxes.empty());

    const uint8_t purposes[6] = {DRAW_MASKED, DRAW_MASKED, DRAW_MASKED,
                                 DRAW_MASKED, DRAW_MASKED, DRAW_SOLID};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE("picture " + std::to_string(i));
        const Image& picture = EnemyRoster[1].pictures[i];
        EXPECT_EQ(picture.purpose, purposes[i]);
        EXPECT_NE(picture.pixels, nullptr);
        EXPECT_EQ(picture.width, i == PORTRAIT ? 160 : 60);
    }
}

TEST_F(RosterTest, PicturesComeFromTheBaseNameInOrder) {
    // Each picture loaded the file its suffix names: the pictures of two characters with the
    // same base name are the same, and a character's five map pictures all differ.
    WriteFile("pair.txt",
              "1 1 A knight_blue B 1 1 1 1 1 1 1 1 2 2 C knight_blue D 1 1 1 1 1 1 1 1");
    LoadRoster("pair.txt", FriendlyRoster, 2);
    const Character& a = FriendlyRoster[0];
    for (int i = 0; i < 6; ++i) {
        const Image& p = a.pictures[i];
        const Image& q = FriendlyRoster[1].pictures[i];
        // std::equal takes its length from the first picture alone, so without this check a
        // smaller second picture would be read past its end. The factor 2 below counts two bytes
        // for each pixel.
        ASSERT_EQ(p.width * p.height, q.width * q.height);
        EXPECT_TRUE(std::equal(p.pixels, p.pixels + p.width * p.height * 2, q.pixels));
    }
    // Index 5 is left out because that picture has another size; 60 * 60 * 2 = 7200 bytes fits the
    // map pictures only. Starting j at i + 1 compares each pair once.
    for (int i = 0; i < 5; ++i)
        for (int j = i + 1; j < 5; ++j)
            EXPECT_FALSE(std::equal(a.pictures[i].pixels, a.pictures[i].pixels + 60 * 60 * 2,
                                    a.pictures[j].pixels))
                << i << " and " << j;
}

TEST_F(RosterTest, LineBreaksCarryNoMeaning) {
    WriteFile("lines.txt", kTwoEntries);
    std::string oneTokenPerLine = kTwoEntries;
    for (char& ch : oneTokenPerLine)
        if (ch == ' ') ch = '\n';
    // Carriage returns, a tab, and blank space before the first token and after the last must all
    // count as plain separators, so this file has to load the same values as lines.txt.
    WriteFile("tokens.txt", "\r\n\t" + oneTokenPerLine + "\r\n");
    LoadRoster("lines.txt", FriendlyRoster, 2);
    LoadRoster("tokens.txt", EnemyRoster, 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(Numbers(FriendlyRoster[i]), Numbers(EnemyRoster[i]));
        EXPECT_STREQ(FriendlyRoster[i].name, EnemyRoster[i].name);
        EXPECT_STREQ(FriendlyRoster[i].title, EnemyRoster[i].title);
    }
}

// The size of entries is also the count passed to LoadRoster, so a case can ask for more
// characters than its text holds. missingPictures has one name per character without pictures,
// repeats included: the short file lists the empty name twice.
struct MalformedCase {
    const char* what;
    const char* text;
    std::vector<Want> entries;
    std::vector<std::string> missingPictures;  // base names whose pictures do not exist
};

// An unreadable number stays in the input, and its field keeps the value of the entry before. In
// the first case y meets "oops" and stays 4, then "oops" becomes the name, "Bryn" the picture and
// "swordsman_blue" the title. "Swordsman" stops all eight numbers and the next entry's x and y,
// until that entry's name takes it. "100" and "0" become picture and title, 42 12 9 5 1 0 fill hp
// to moveRange, and at the end of the text attackRange and spell keep 1 and 4.
const MalformedCase kMalformed[] = {
    {"a word where a number belongs is left for the next text field",
     "3 4 Aldric knight_blue Knight 120 6 38 18 6 4 1 4\n"
     "5 oops Bryn swordsman_blue Swordsman 100 0 42 12 9 5 1 0\n",
     {{3, 4, "Aldric", "Knight", 120, 6, 38, 18, 6, 4, 1, 4},
      {5, 4, "oops", "swordsman_blue", 120, 6, 38, 18, 6, 4, 1, 4},
      {5, 4, "Swordsman", "0", 42, 12, 9, 5, 1, 0, 1, 4}},
     {"Bryn", "100"}},
    {"the first entry keeps 0 where a number cannot be read",
     "abc 7 Name knight_blue Title 1 2 3 4 5 6 7 8",
     {{0, 0, "abc", "Name", 0, 0, 0, 0, 0, 0, 0, 0}},
     {"7"}},
    {"a short file: numbers keep their values, texts stay empty",
     "3 4 Aldric knight_blue Knight 120 6 38 18 6 4 1 4\n7 8 Bryn",
     {{3, 4, "Aldric", "Knight", 120, 6, 38, 18, 6, 4, 1, 4},
      {7, 8, "Bryn", "", 120, 6, 38, 18, 6, 4, 1, 4},
      {7, 8, "", "", 120, 6, 38, 18, 6, 4, 1, 4}},
     {"", ""}},
    {"signs are read; long texts are cut to 19 and the rest of the token skipped",
     "+3 -4 ABCDEFGHIJKLMNOPQRSTUVWXYZ knight_blue TitleTitleTitleTitleTitle -1 +0 1 2 3 4 5 6",
     {{3, -4, "ABCDEFGHIJKLMNOPQRS", "TitleTitleTitleTitl", -1, 0, 1, 2, 3, 4, 5, 6}},
     {}},
    {"a long picture name is cut the same way",
     "1 2 Name knight_blue_and_more_text Title 1 2 3 4 5 6 7 8",
     {{1, 2, "Name", "Title", 1, 2, 3, 4, 5, 6, 7, 8}},
     {"knight_blue_and_mor"}},
    {"a number glued to a word, or too large for 32 bits, is not a number",
     "1 2 Name knight_blue Title 100 20x 3 4 5 6 7 8 9 99999999999 Bob knight_blue Tit 1 2 3 4 "
     "5 6 7 8",
     {{1, 2, "Name", "Title", 100, 0, 0, 0, 0, 0, 0, 0},
      {1, 2, "20x", "4", 5, 6, 7, 8, 9, 0, 0, 0}},
     {"3"}},
};

TEST_F(RosterTest, MalformedFiles) {
    for (const MalformedCase& c : kMalformed) {
        SCOPED_TRACE(c.what);
        host.messageBoxes.clear();
        WriteFile("bad.txt", c.text);
        const int count = static_cast<int>(c.entries.size());
        // The cases load into the same records in turn, so the zeros expected in the second case
        // also show that an unreadable number does not fall back on what an earlier load left
        // there.
        LoadRoster("bad.txt", FriendlyRoster, count);
        for (int i = 0; i < count; ++i) {
            SCOPED_TRACE("entry " + std::to_string(i));
            ExpectEntry(FriendlyRoster[i], c.entries[i]);
        }
        // The picture loader reports each missing picture; six per character, in order.
        ASSERT_EQ(host.messageBoxes.size(), 6 * c.missingPictures.size());
        const char* suffixes[6] = {"_d", "_l", "_u", "_r", "_e", "_p"};
        for (size_t k = 0; k < host.messageBoxes.size(); ++k) {
            // Message k belongs to base name k / 6 and suffix k % 6: in the first case k = 7 gives
            // 100_l.tif. The line break makes sure that the file name ends its line.
            const std::string file =
                "images\\chars\\" + c.missingPictures[k / 6] + suffixes[k % 6] + ".tif\n";
            EXPECT_NE(host.messageBoxes[k].text.find(file), std::string::npos)
                << host.messageBoxes[k].text;
        }
    }
}

TEST_F(RosterTest, ReadsTheGameFolderByItsOwnNames) {
    LoadRoster("chars\\boomfriendly.txt", FriendlyRoster, 8);
    EXPECT_TRUE(host.messageBoxes.empty());
    ExpectEntry(FriendlyRoster[0], {5, 6, "Aldric", "Knight", 120, 6, 38, 18, 6, 4, 1, 4});
    // The last of the eight is the telling one: a token too many or too few in any earlier entry
    // would shift its fields.
    ExpectEntry(FriendlyRoster[7], {5, 10, "Voss", "Warlock", 85, 10, 24, 9, 6, 4, 1, 3});
}

using RosterDeathTest = RosterTest;

// The load runs in a child process, so its exit does not end the test run. Eq matches the child's
// whole error output, in which the backslash name has become a path with forward slashes under the
// test directory.
TEST_F(RosterDeathTest, AMissingFileEndsTheProgram) {
    EXPECT_EXIT(LoadRoster("chars\\nothere.txt", FriendlyRoster, 8), testing::ExitedWithCode(1),
                testing::Eq("File I/O error.\n" + TestDirectory() +
                            "/chars/nothere.txt: No such file or directory\n"));
}

TEST(SpellTableTest, PanelTexts) {
    const std::pair<int, const char*> texts[] = {
        {0, "none"},
        {1, "Incinerate: rg 3, dm 32, 5 MP"},
        {2, "Disrupt: rg 3, dm 29, 5 MP"},
        {3, "Dissolve: rg 1, dm 38, 5 MP"},
        {4, "Shockblade: rg 1, dm 24, 3 MP"},
        {5, "Pierce: rg 1, dm 12, 1 MP"},
        {6, "Character load error!!"},
        {-1, "Character load error!!"},
        {1000, "Character load error!!"},
    };
    for (const auto& [code, text] : texts) EXPECT_STREQ(SpellPanelText(code), text) << code;
}

TEST(SpellTableTest, RangeCostAndDamage) {
    // The columns are range, cost and damage, while the panel text puts damage before cost: code 1
    // is {3, 5, 32} here and "rg 3, dm 32, 5 MP" there. Code 0 has a real entry of zeros, unlike 6
    // and -1, which give null.
    const int want[6][3] = {{0, 0, 0}, {3, 5, 32}, {3, 5, 29}, {1, 5, 38}, {1, 3, 24}, {1, 1, 12}};
    for (int code = 0; code < 6; ++code) {
        const SpellEntry* e = FindSpell(code);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ((std::vector<int>{e->range, e->cost, e->damage}),
                  (std::vector<int>{want[code][0], want[code][1], want[code][2]}));
    }
    EXPECT_EQ(FindSpell(6), nullptr);
    EXPECT_EQ(FindSpell(-1), nullptr);
}

}  // namespace
