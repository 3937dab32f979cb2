// Broken maps and rosters through the game's own loaders and its entry point: files that are
// refused (at once, with "File I/O error." as always, a line naming the file and why, and exit
// status 1), and files that load as they always did with a warning naming the file, the line
// and the token.
#include "data_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "battle_map.h"
#include "game_fixture.h"
#include "picture_checks.h"
#include "roster.h"
#include "support/run_program.h"
#include "support/test_dir.h"

namespace {

// Seven lies outside the codes 0 to 5 that MapText writes, so a cell still holding it cannot be
// mistaken for one that was loaded.
constexpr int kBefore = 7;  // what every map cell holds before a load, to see it kept

// Gives both loaders one signature, so every refused file can be put through each of them by the
// same loop. The word in what also starts the file's name and labels a failure.
struct Loader {
    const char* what;
    std::function<void(const char* name)> load;
};
const Loader kLoaders[] = {
    {"map", [](const char* name) { BattleMap.Load(name, TerrainGrid); }},
    {"roster", [](const char* name) { LoadRoster(name, FriendlyRoster, ROSTER_SIZE); }},
};

// The tests hand the loaders bare names, while the messages show the full path, so expected texts
// are built with this.
std::string Path(const std::string& name) {
    return TestDirectory() + "/" + name;
}

// An account without the power to read every file, for the unreadable file when the tests run
// as root.
void GiveUpRoot() {
    // Without root the mode bits already apply, so there is nothing to give up.
    if (geteuid() != 0) return;
    // The group goes first, because once the user is no longer root setgid would be refused.
    // Status 99 differs from the expected 1, so a failed switch fails the test instead of passing
    // for a refusal.
    if (setgid(65534) != 0 || setuid(65534) != 0) std::_Exit(99);
}

// One file that must be refused: make creates it under the given name, cause is the text that
// follows the path on standard error, and unprivileged asks for the load to run without root.
struct RefusedCase {
    const char* what;
    std::function<void(const std::string& name)> make;
    const char* cause;
    bool unprivileged = false;
};

const RefusedCase kRefused[] = {
    {"a symbolic link to /dev/zero",
     [](const std::string& name) { ASSERT_EQ(symlink("/dev/zero", name.c_str()), 0); },
     "not a regular file (a character device)"},
    {"a named pipe without a writer",
     [](const std::string& name) { ASSERT_EQ(mkfifo(name.c_str(), 0644), 0); },
     "not a regular file (a named pipe)"},
    {"a directory", [](const std::string& name) { ASSERT_EQ(mkdir(name.c_str(), 0755), 0); },
     "not a regular file (a directory)"},
    {"a well-formed file one byte over 1 MB",
     [](const std::string& name) {
         // Each step adds two bytes, so the loop may overshoot the limit by one or by two; the cut
         // below makes it exactly one. The content is valid numbers throughout, so only the size
         // can be the reason for the refusal.
         std::string text;
         while (text.size() <= DATA_FILE_MAX_BYTES) text += "0 ";
         WriteFile(name, text.substr(0, DATA_FILE_MAX_BYTES + 1));
     },
     "larger than 1 MB"},
    {"one token of 50 MB of digits",
     [](const std::string& name) { WriteFile(name, std::string(size_t{50} << 20, '7')); },
     "larger than 1 MB"},
    {"a missing file", [](const std::string&) {}, "No such file or directory"},
    {"a file nobody may read",
     [](const std::string& name) {
         WriteFile(name, "1 2 3");
         // Mode 0 does not stop root from reading, which is why this case sets unprivileged. The
         // content has to be written before the mode is taken away.
         ASSERT_EQ(chmod(name.c_str(), 0), 0);
         ASSERT_EQ(chmod(".", 0755), 0);  // so that only the file's own mode refuses it
     },
     "Permission denied", true},
};

// Sets Tavrik up anew before each test; if that fails, the fatal assertion keeps the test body
// from running.
class DataFileTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        ASSERT_TRUE(Tavrik.Initialize(0, 720, 720));
    }
};

using DataFileDeathTest = DataFileTest;

// The alarm ends a load that would wait or read without end, so such a fault fails here
// instead of hanging the suite.
TEST_F(DataFileDeathTest, WhatIsNotASmallRegularFileIsRefusedAtOnce) {
    for (const RefusedCase& c : kRefused) {
        for (const Loader& loader : kLoaders) {
            SCOPED_TRACE(std::string(c.what) + ", as a " + loader.what);
            // The index in kRefused keeps the names apart, as in "map-0" and "roster-1". mkfifo,
            // mkdir and symlink all fail on a name that exists, so no two rounds may share one.
            const std::string name = std::string(loader.what) + "-" + std::to_string(&c - kRefused);
            c.make(name);
            // The block runs in a child process, so the alarm and the loss of root end with it and
            // the next case can still create its files. A load that returns fails the check, and
            // so does one killed by the alarm, since that is not an exit with code 1. Eq compares
            // the whole of standard error, so one extra line fails too.
            EXPECT_EXIT(
                {
                    alarm(5);
                    if (c.unprivileged) GiveUpRoot();
                    loader.load(name.c_str());
                },
                testing::ExitedWithCode(1),
                testing::Eq("File I/O error.\n" + Path(name) + ": " + c.cause + "\n"));
        }
    }
}

// The real program, on SDL's dummy drivers, in a game folder of its own with one file broken:
// it ends before its first frame with the message and the naming line, and never waits.
TEST(BrokenGameFolderTest, TheProgramEndsAtOnceNamingTheFile) {
    namespace fs = std::filesystem;
    const fs::path game = fs::current_path() / "game";
    const fs::path shipped(VALDREN_GAME_DIR);
    // Builds the folder from nothing for each case, so one broken file never carries over to the
    // next. Maps and characters are copied, pictures only linked. Only entries directly in images
    // may be replaced: a path inside a linked subfolder would lead into the shipped game itself.
    auto makeFolder = [&] {
        fs::remove_all(game);
        fs::create_directories(game / "images");
        fs::copy(shipped / "maps", game / "maps");
        fs::copy(shipped / "chars", game / "chars");
        for (const auto& entry : fs::directory_iterator(shipped / "images")) {
            fs::create_symlink(entry.path(), game / "images" / entry.path().filename());
        }
    };
    // Removing a link leaves its target alone, so the shipped picture survives. Without this step
    // mkfifo and symlink would fail on the existing name, and a write to a picture would go
    // through the link into the shipped file.
    auto replace = [&](const char* file) {
        fs::remove(game / file);
        return (game / file).string();
    };
    // The bytes are read from the shipped picture because the game folder's link is already gone
    // when make runs.
    const std::string road = (shipped / "images/road.tif").string();
    const struct {
        const char* file;
        std::function<void(const std::string&)> make;
        int status;
        std::string out, cause;
    } cases[] = {
        {"maps/boommap.txt", [](const std::string& f) { ASSERT_EQ(mkfifo(f.c_str(), 0644), 0); }, 1,
         "", "not a regular file (a named pipe)"},
        {"chars/boomenemy.txt",
         [](const std::string& f) { ASSERT_EQ(symlink("/dev/zero", f.c_str()), 0); }, 1, "",
         "not a regular file (a character device)"},
        {"maps/boommap.txt",
         [](const std::string& f) { WriteFile(f, std::string(size_t{50} << 20, '7')); }, 1, "",
         "larger than 1 MB"},
        {"images/road.tif",
         [&](const std::string& f) {
             std::ifstream in(road, std::ios::binary);
             std::string bytes((std::istreambuf_iterator<char>(in)), {});
             // Bytes 2 and 3 hold the number with the low byte first, so 42 becomes 43 while the
             // high byte stays 0. Nothing else changes, so the version alone is at fault.
             bytes[2] = 43;  // the version, in an Intel-order file
             WriteFile(f, bytes);
         },
         255, "Load:Tiff: File is corrupted, or is not a .TIFF file.\n", "version is 43, not 42"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        makeFolder();
        // replace runs first, as the argument, so make always finds the name free.
        c.make(replace(c.file));
        const ProgramRun run =
            RunProgramIn(game.string(), (shipped / "valdren").string(), {"--data", game.string()},
                         {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"}, 10);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, c.out);
        // The general message belongs to status 1. The broken picture ends with 255 and has its
        // general message on standard output instead, leaving only the naming line here.
        const std::string message = c.status == 1 ? "File I/O error.\n" : "";
        EXPECT_EQ(run.err, message + (game / c.file).string() + ": " + c.cause + "\n");
    }
}

// A map file written the way the map looks: one row per line, code = (y * 15 + x) % 6.
std::string MapText() {
    std::string text;
    for (int y = 0; y < 15; ++y) {
        // Every code is one digit followed by one separator, so code k starts at byte 2k and a row
        // takes 30 bytes. MapWith and the case with too few codes rely on this.
        for (int x = 0; x < 15; ++x)
            text += std::to_string((y * 15 + x) % 6) + (x < 14 ? " " : "\n");
    }
    return text;
}

// The map text with code k (counting row by row) replaced by a token.
std::string MapWith(int k, const std::string& token) {
    std::string text = MapText();
    size_t at = 0;
    for (int i = 0; i < k; ++i) at = text.find_first_of(" \n", at) + 1;
    return text.replace(at, 1, token);
}

// One map text with its expected outcome. The first read cells must hold the file's codes and all
// others kBefore; an empty warning means that nothing at all may be printed.
struct MapCase {
    const char* what;
    std::string text;
    int read;             // codes read before the loader stopped
    std::string warning;  // what follows "<path>:" on standard error, if anything
};

const std::vector<MapCase>& MapCases() {
    static const std::vector<MapCase> cases = {
        {"a UTF-8 byte-order mark before the first code", "\xEF\xBB\xBF" + MapText(), 225, ""},
        {"a letter where a number is due", MapWith(35, "x"), 35,
         "3: \"x\" where the code of row 2, column 5 is due is not a whole number: the map is "
         "read no further, and that cell and the 189 cells after it keep the codes they had"},
        {"a decimal fraction", MapWith(224, "1.5"), 224,
         "15: \"1.5\" where the code of row 14, column 14 is due is not a whole number: the map "
         "is read no further, and that cell keeps the code it had"},
        {"a number beyond 32 bits", MapWith(0, "99999999999"), 0,
         "1: \"99999999999\" where the code of row 0, column 0 is due is a number outside the "
         "32-bit range: the map is read no further, and that cell and the 224 cells after it "
         "keep the codes they had"},
        {"an over-long token is shown cut", MapWith(1, std::string(100, '9')), 1,
         "1: \"9999999999999999999999999999999999999999...\" (100 bytes) where the code of row "
         "0, column 1 is due is a number outside the 32-bit range: the map is read no further, "
         "and that cell and the 223 cells after it keep the codes they had"},
        {"too few codes", MapText().substr(0, 60) + "\n\n", 30,
         "2: the file ends after 30 of the 225 codes; the 195 cells after them keep the codes "
         "they had"},
        {"too many codes", MapText() + "5 5\n", 225,
         "16: \"5\" and everything after it are more than the 225 codes of a map; ignored"},
    };
    return cases;
}

TEST_F(DataFileTest, MapsLoadAsTheyAlwaysDidAndSayWhatWasWrong) {
    const std::string whole = MapText();
    for (const MapCase& c : MapCases()) {
        SCOPED_TRACE(c.what);
        WriteFile("map.txt", c.text);
        // Refilled for every case, or codes from the case before would pass for cells that were
        // loaded or kept.
        std::fill(std::begin(TerrainGrid), std::end(TerrainGrid), kBefore);
        testing::internal::CaptureStderr();
        BattleMap.Load("map.txt", TerrainGrid);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  c.warning.empty() ? "" : Path("map.txt") + ":" + c.warning + "\n");
        // Walks the codes in file order, with k % 15 as the column and k / 15 as the row. For the
        // letter at code 35, codes 0 to 34 must be k % 6 and Cell(5, 2) is the first that must
        // still hold 7.
        for (int k = 0; k < 225; ++k) {
            const int want = k < c.read ? k % 6 : kBefore;
            ASSERT_EQ(TerrainGrid[Cell(k % 15, k / 15)], want) << "code " << k;
        }
    }
}

// A map read again unchanged (the next match of a tournament, Next Map and back) says its
// warning once a run; a new problem in it is still said.
TEST_F(DataFileTest, AWarningIsSaidOnceARunHoweverOftenTheFileIsRead) {
    WriteFile("map.txt", "0 x");
    testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i) BattleMap.Load("map.txt", TerrainGrid);
    const std::string said = testing::internal::GetCapturedStderr();
    // A warning is one line, so one newline after three loads means it was said once.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    // Same path and same line, but the trouble has moved to the third code, so it counts as new.
    WriteFile("map.txt", "0 1 y");
    testing::internal::CaptureStderr();
    BattleMap.Load("map.txt", TerrainGrid);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("\"y\" where the code of row 0, column 2"),
              std::string::npos);
}

TEST_F(DataFileTest, AMapOfExactly1MBIsStillRead) {
    // Padding with spaces reaches the limit exactly without adding a code, so neither the size nor
    // surplus content may cause a warning.
    std::string text = MapText();
    while (text.size() < DATA_FILE_MAX_BYTES) text += ' ';
    WriteFile("map.txt", text);
    testing::internal::CaptureStderr();
    BattleMap.Load("map.txt", TerrainGrid);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // The last cell must hold 224 % 6 = 2, which shows that the map was read to its end.
    EXPECT_EQ(TerrainGrid[Cell(14, 14)], 224 % 6);
}

// Thirteen fields an entry, with the spell last. The spells differ, 4 and 0, so a second entry
// that kept the first one's value can be told from one that was read.
const char* const kTwoEntries =
    "3 4 Aldric knight_blue Knight 120 6 38 18 6 4 1 4\n"
    "12 0 Grak axeman_red Brute 140 0 44 10 5 3 2 0\n";

// One line for each of the six pictures of a character. The order matters, since the result is
// compared as part of the exact standard error text.
std::string MissingPictures(const std::string& base) {
    std::string notes;
    for (const char* suffix : {"_d", "_l", "_u", "_r", "_e", "_p"}) {
        notes += Path("images/chars/" + base + suffix + ".tif") + ": No such file or directory\n";
    }
    return notes;
}

struct RosterCase {
    const char* what;
    std::string text;
    std::string warnings;  // "{path}" stands for the roster file's path
    int spell;             // the second entry's spell as loaded
    const char* secondName;
};

TEST_F(DataFileTest, RostersLoadAsTheyAlwaysDidAndSayWhatWasWrong) {
    // Stops just before the spell, so each case can add its own last token.
    const std::string withSpell = "12 0 Grak axeman_red Brute 140 0 44 10 5 3 2 ";
    const std::string first = "3 4 Aldric knight_blue Knight 120 6 38 18 6 4 1 4\n";
    // A refused number keeps the value read last for that field, here from the first entry. In the
    // "oops" case y keeps 4 and "oops" becomes the name, "Bryn" the picture and "swordsman_blue"
    // the next text. "Swordsman" then meets hp, which keeps 120, and stays in the way of every
    // number after it, so the spell is still 4. It is reported once, and the pictures of "Bryn"
    // are missing.
    const RosterCase cases[] = {
        {"a UTF-8 byte-order mark before the first token",
         "\xEF\xBB\xBF" + std::string(kTwoEntries), "", 0, "Grak"},
        {"a letter where a number is due", first + withSpell + "x\n",
         "{path}:2: \"x\" where the spell of entry 2 of 2 is due is not a whole number: spell "
         "keeps 4 and the token is left for the next field\n",
         4, "Grak"},
        {"a decimal fraction", first + withSpell + "1.5\n",
         "{path}:2: \"1.5\" where the spell of entry 2 of 2 is due is not a whole number: spell "
         "keeps 4 and the token is left for the next field\n",
         4, "Grak"},
        {"a number beyond 32 bits", first + withSpell + "-2147483649\n",
         "{path}:2: \"-2147483649\" where the spell of entry 2 of 2 is due is a number outside "
         "the 32-bit range: spell keeps 4 and the token is left for the next field\n",
         4, "Grak"},
        {"a word misaligns the fields after it, each new token said once",
         first + "5 oops Bryn swordsman_blue Swordsman 100 0 42 12 9 5 1 0\n",
         "{path}:2: \"oops\" where the y of entry 2 of 2 is due is not a whole number: y keeps 4 "
         "and the token is left for the next field\n"
         "{path}:2: \"Swordsman\" where the hp of entry 2 of 2 is due is not a whole number: hp "
         "keeps 120 and the token is left for the next field\n" +
             MissingPictures("Bryn"),
         4, "oops"},
        {"too few values", first + "7 8 Bryn",
         "{path}:2: the file ends in entry 2 of 2, at its picture: from there on numbers keep "
         "the values read last (0 when none) and texts stay empty\n" +
             MissingPictures(""),
         4, "Bryn"},
        {"too many values", std::string(kTwoEntries) + "extra 1 2\n",
         "{path}:3: \"extra\" and everything after it are more than the 2 entries of a roster; "
         "ignored\n",
         0, "Grak"},
    };
    for (const RosterCase& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile("roster.txt", c.text);
        testing::internal::CaptureStderr();
        // Two entries instead of ROSTER_SIZE, to match the texts and the "of 2" in the warnings.
        LoadRoster("roster.txt", FriendlyRoster, 2);
        std::string want = c.warnings;
        // Fills in each placeholder, six characters long, searching from the start again until
        // none is left. This ends only because the path itself does not contain "{path}".
        for (size_t at; (at = want.find("{path}")) != std::string::npos;) {
            want.replace(at, 6, Path("roster.txt"));
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), want);
        // Trouble in the second entry must leave the first as it was read.
        EXPECT_STREQ(FriendlyRoster[0].name, "Aldric");
        EXPECT_EQ(FriendlyRoster[0].hp, 120);
        EXPECT_STREQ(FriendlyRoster[1].name, c.secondName);
        EXPECT_EQ(FriendlyRoster[1].spell, c.spell);
    }
}

// The mark is skipped only at the very start: anywhere else its bytes belong to a token.
TEST_F(DataFileTest, AByteOrderMarkAfterTheStartIsPartOfAToken) {
    // The literal is split because a hex escape takes in every hex digit that follows, so the 2
    // would otherwise become part of the last escape.
    WriteFile("map.txt",
              "1 \xEF\xBB\xBF"
              "2");
    std::fill(std::begin(TerrainGrid), std::end(TerrainGrid), kBefore);
    testing::internal::CaptureStderr();
    BattleMap.Load("map.txt", TerrainGrid);
    const std::string warning = testing::internal::GetCapturedStderr();
    EXPECT_EQ(TerrainGrid[Cell(0, 0)], 1);
    // The mark and the 2 form one token that is not a number, so reading stops there and the cell
    // keeps its old value.
    EXPECT_EQ(TerrainGrid[Cell(1, 0)], kBefore);
    EXPECT_NE(warning.find(":1: \"\xEF\xBB\xBF"
                           "2\" where the code of row 0, column 1"),
              std::string::npos)
        << warning;
}

}  // namespace
