// Finding the game folder and choosing where the log goes, on folders made for each case.
#include "game_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "launch.h"
#include "state_folder.h"

namespace {

namespace fs = std::filesystem;

// Gives each test an empty folder tree of its own under the working directory. The path is the
// same for all tests, so two of them must not run at once from one working directory.
class GameFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = fs::current_path() / "folders";
        // Clears what a run that was cut short may have left, since its TearDown never ran.
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override {
        // Gives the owner full rights on the root again, so that remove_all can empty it even
        // after a test has taken them away.
        fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(root_);
    }
    // The three data folders and the first scenario's map and rosters (empty: the search reads
    // no file).
    fs::path MakeGameFolder(const std::string& where) {
        for (const char* sub : {"chars", "maps", "images"}) {
            fs::create_directories(root_ / where / sub);
        }
        // The stream is a temporary that creates the file and closes it at once. It makes no
        // folders, so the loop above has to come first.
        for (const char* file : kFirstScenarioFiles) std::ofstream(root_ / where / file);
        return root_ / where;
    }
    // The same files as built-in scenario "1" names, written with '/'.
    static constexpr const char* kFirstScenarioFiles[] = {
        "maps/boommap.txt", "chars/boomfriendly.txt", "chars/boomenemy.txt"};
    // Makes missing parents too and returns the innermost folder, which is why some cases below
    // take parent_path() of the result.
    fs::path MakeFolder(const std::string& where) {
        fs::create_directories(root_ / where);
        return root_ / where;
    }
    // The program's path inside a made-up tree; the file itself need not exist.
    std::string Program(const std::string& where) { return (MakeFolder(where) / "valdren").string(); }

    fs::path root_;
};

// The three game folders exist throughout, and each case offers the search fewer of them than the
// one before, so the source found shows which place goes first. In the second case, for example,
// the folder beside the program would do as well, but the working directory wins.
TEST_F(GameFolderTest, SearchOrder) {
    const fs::path player = MakeGameFolder("player");
    const fs::path build = MakeGameFolder("build/game");
    // Found from a program in usr/bin, by way of the share/valdren folder next to bin.
    const fs::path installed = MakeGameFolder("usr/share/valdren");
    const fs::path empty = MakeFolder("elsewhere");
    const struct {
        const char* what;
        std::string option, cwd, exe;
        fs::path folder;
        app::FolderSource source;
    } cases[] = {
        {"option first", player.string(), build.string(), (build / "valdren").string(), player,
         app::FolderSource::Option},
        {"working directory", "", player.string(), (build / "valdren").string(), player,
         app::FolderSource::WorkingDirectory},
        {"beside the program", "", empty.string(), (build / "valdren").string(), build,
         app::FolderSource::BesideProgram},
        {"installed tree", "", empty.string(), Program("usr/bin"), installed,
         app::FolderSource::Installed},
    };
    for (const auto& c : cases) {
        app::GameFolder found;
        std::string error;
        ASSERT_TRUE(app::FindGameFolder({c.option, c.cwd, c.exe}, &found, &error)) << c.what << error;
        // The path found is expected in canonical form, with links resolved, so the expected
        // folder is brought to the same form.
        EXPECT_EQ(found.path, fs::canonical(c.folder).string()) << c.what;
        EXPECT_EQ(found.source, c.source) << c.what;
    }
}

// The working directory is the game folder when it holds chars/, maps/ and images/: a folder
// with an images/ folder of the player's own, or only some of the three, is passed over for
// the next place (nothing is written into it). A folder with all three is the game folder even
// when a file of the first scenario is missing from it: the game names that file, which is
// what the player needs to mend a copied folder.
TEST_F(GameFolderTest, WorkingDirectoryMustHoldTheThreeDataFolders) {
    // The fallback for each case: it is a whole game folder beside the program, so a working
    // directory that is passed over shows up as BesideProgram and not as a failed search.
    const fs::path build = MakeGameFolder("build/game");
    const fs::path whole = MakeGameFolder("whole");
    const struct {
        const char* what;
        // A function, so that each case builds its folder only when the loop reaches it.
        std::function<fs::path()> make;
        app::FolderSource source;
    } cases[] = {
        {"only images/", [&] { return MakeFolder("pictures/images").parent_path(); },
         app::FolderSource::BesideProgram},
        {"only maps/", [&] { return MakeFolder("partial/maps").parent_path(); },
         app::FolderSource::BesideProgram},
        {"images/ and maps/, no chars/", [&] {
             // Both calls make a subfolder of the same "nochars", and the second one's parent is
             // the folder under test.
             MakeFolder("nochars/images");
             return MakeFolder("nochars/maps").parent_path();
         },
         app::FolderSource::BesideProgram},
        {"chars/ a file, not a folder", [&] {
             const fs::path folder = MakeGameFolder("charsfile");
             // The folder must go first, since a file cannot be created under a name that a folder
             // holds.
             fs::remove_all(folder / "chars");
             std::ofstream(folder / "chars") << "x";
             return folder;
         },
         app::FolderSource::BesideProgram},
        {"the three folders, empty",
         [&] {
             // Only the folders, without the files MakeGameFolder adds: the three names alone
             // decide.
             for (const char* sub : {"chars", "maps", "images"}) MakeFolder(std::string("bare/") + sub);
             return root_ / "bare";
         },
         app::FolderSource::WorkingDirectory},
        {"no first map", [&] {
             const fs::path folder = MakeGameFolder("nomap");
             fs::remove(folder / "maps/boommap.txt");
             return folder;
         },
         app::FolderSource::WorkingDirectory},
        {"no Enemy roster", [&] {
             const fs::path folder = MakeGameFolder("noenemy");
             fs::remove(folder / "chars/boomenemy.txt");
             return folder;
         },
         app::FolderSource::WorkingDirectory},
        {"a map that is a dangling link", [&] {
             const fs::path folder = MakeGameFolder("dangling");
             fs::remove(folder / "maps/boommap.txt");
             // The name stands in maps/ but leads nowhere, so opening it would fail; the search
             // must accept the folder all the same.
             fs::create_symlink(root_ / "nowhere", folder / "maps/boommap.txt");
             return folder;
         },
         app::FolderSource::WorkingDirectory},
        {"a whole game folder", [&] { return whole; }, app::FolderSource::WorkingDirectory},
    };
    for (const auto& c : cases) {
        // Adds the case's name to any failure reported in this round of the loop.
        SCOPED_TRACE(c.what);
        const fs::path cwd = c.make();
        app::GameFolder found;
        std::string error;
        ASSERT_TRUE(app::FindGameFolder({"", cwd.string(), (build / "valdren").string()}, &found,
                                        &error)) << error;
        EXPECT_EQ(found.source, c.source);
        // The expected path follows from the expected source: the case's own folder when it is
        // accepted, otherwise the fallback.
        EXPECT_EQ(found.path, fs::canonical(c.source == app::FolderSource::WorkingDirectory ? cwd
                                                                                           : build)
                                  .string());
    }
}

// The same rule holds for the places beside the program: an installed tree with only some of
// the three folders is not a game folder.
TEST_F(GameFolderTest, PartialFoldersBesideTheProgramAreNotGameFolders) {
    const fs::path empty = MakeFolder("empty");
    // One data folder goes beside the program and another into the share/valdren place. Neither
    // has all three, and the search must not add them up across places.
    MakeFolder("opt/bin/images");
    MakeFolder("opt/share/valdren/maps");
    app::GameFolder found;
    std::string error;
    EXPECT_FALSE(app::FindGameFolder({"", empty.string(), Program("opt/bin")}, &found, &error));
    EXPECT_NE(error.find("a folder with chars/, maps/ and images/"), std::string::npos) << error;
}

// The messages are compared whole, so a change of wording in the search has to be made here too.
// The "nomaps" folder lacks just one of the three, which leaves no doubt about the one to be
// named.
TEST_F(GameFolderTest, BadDataOptionsAreNamed) {
    MakeFolder("nomaps/chars");
    MakeFolder("nomaps/images");
    std::ofstream(root_ / "file.txt") << "x";
    const struct {
        // The full text expected, starting with the option as the player would type it.
        std::string option;
        std::string error;
    } cases[] = {
        {(root_ / "missing").string(), "--data " + (root_ / "missing").string() + ": no such folder"},
        {(root_ / "file.txt").string(), "--data " + (root_ / "file.txt").string() + ": not a folder"},
        {(root_ / "nomaps").string(),
         "--data " + (root_ / "nomaps").string() +
             ": not a game folder (it has no maps/ folder; a game folder holds chars/, maps/ "
             "and images/)"},
    };
    for (const auto& c : cases) {
        app::GameFolder found;
        std::string error;
        EXPECT_FALSE(app::FindGameFolder({c.option, root_.string(), ""}, &found, &error));
        EXPECT_EQ(error, c.error);
    }
}

TEST_F(GameFolderTest, NoFolderNamesEveryPlaceSearched) {
    const fs::path empty = MakeFolder("empty");
    const std::string exe = Program("opt/bin");
    app::GameFolder found;
    std::string error;
    ASSERT_FALSE(app::FindGameFolder({"", empty.string(), exe}, &found, &error));
    // The working directory, the program's own folder and the installed place derived from it.
    // Only the paths are looked for, so the wording around them is free to change.
    for (const fs::path& place : {empty, root_ / "opt/bin", root_ / "opt/share/valdren"}) {
        EXPECT_NE(error.find(place.string()), std::string::npos) << error;
    }
    // The message also has to tell the player which option names a folder directly.
    EXPECT_NE(error.find("--data DIR"), std::string::npos);
}

// Points XDG_STATE_HOME into the test's own tree, so that no log folder is made in the real state
// home of whoever runs the tests.
class LogChoiceTest : public GameFolderTest {
  protected:
    void SetUp() override {
        // Goes first because it sets root_, which state_ is built from.
        GameFolderTest::SetUp();
        const char* old = std::getenv("XDG_STATE_HOME");
        // Copied at once, since the setenv below may invalidate the pointer getenv returned.
        saved_ = old ? old : "";
        // Tells a variable that was not set from one set to empty text; TearDown restores the two
        // differently.
        hadState_ = old != nullptr;
        // Only a path so far: no folder is made here, so the tests see whether the code under test
        // creates it.
        state_ = root_ / "state";
        setenv("XDG_STATE_HOME", state_.c_str(), 1);
    }
    void TearDown() override {
        if (hadState_) setenv("XDG_STATE_HOME", saved_.c_str(), 1);
        else unsetenv("XDG_STATE_HOME");
        GameFolderTest::TearDown();
    }
    std::string saved_;
    bool hadState_ = false;
    fs::path state_;
};

// Each row gives the source, whether the folder is writable, and the expected choice. An installed
// folder sends the log to the state home even when writable, while one beside the program or given
// as an option does so only when it is not.
TEST_F(LogChoiceTest, LogStaysInWritableFoldersAndNeverEntersAnInstalledTree) {
    const fs::path folder = MakeGameFolder("game");
    const std::string stateLog = (state_ / "valdren" / "debug.txt").string();
    const struct {
        app::FolderSource source;
        bool writable;
        app::LogChoice expected;
    } cases[] = {
        {app::FolderSource::WorkingDirectory, true, {false, ""}},
        // The player's own folder keeps the game's behaviour even when it is read-only.
        {app::FolderSource::WorkingDirectory, false, {false, ""}},
        {app::FolderSource::BesideProgram, true, {false, ""}},
        {app::FolderSource::Option, true, {false, ""}},
        {app::FolderSource::Installed, true, {true, stateLog}},
        {app::FolderSource::BesideProgram, false, {true, stateLog}},
        {app::FolderSource::Option, false, {true, stateLog}},
    };
    for (const auto& c : cases) {
        std::string warning;
        const app::LogChoice choice =
            app::ChooseLogPath({folder.string(), c.source}, c.writable, &warning);
        EXPECT_EQ(choice.redirect, c.expected.redirect);
        EXPECT_EQ(choice.path, c.expected.path);
        EXPECT_EQ(warning, "");
    }
    struct stat st;
    // Nothing in the test makes this folder, so its presence shows that choosing the path created
    // it.
    ASSERT_EQ(stat((state_ / "valdren").c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: all rights for the owner, none
    // for others.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// A state home that cannot hold a folder (here a file stands where it should be; a read-only
// folder behaves the same for anyone but root).
TEST_F(LogChoiceTest, UnusableStateHomeMeansNoLogAndAWarning) {
    // Creates a plain file at the state home's path, so no "valdren" folder can be made below it.
    std::ofstream(state_) << "not a folder";
    std::string warning;
    const app::LogChoice choice = app::ChooseLogPath(
        {MakeGameFolder("game").string(), app::FolderSource::Installed}, true, &warning);
    // A redirect with an empty path is how the choice says that no log is kept: the log must not
    // fall back into the installed folder.
    EXPECT_TRUE(choice.redirect);
    EXPECT_EQ(choice.path, "");
    EXPECT_NE(warning.find("cannot keep a log: cannot create " + (state_ / "valdren").string()),
              std::string::npos)
        << warning;
}

TEST_F(LogChoiceTest, StateHomeFollowsTheBaseDirectoryRules) {
    EXPECT_EQ(app::StateHome(), state_.string());
    // TearDown puts the variable back, so the change does not reach other tests.
    setenv("XDG_STATE_HOME", "relative/state", 1);  // not absolute: ignored
    const char* home = std::getenv("HOME");
    // The fallback is built from HOME, so it is checked only where HOME is set to an absolute
    // path; elsewhere the first check stands alone.
    if (home && home[0] == '/') {
        EXPECT_EQ(app::StateHome(), std::string(home) + "/.local/state");
    }
}

}  // namespace
