// The real program's start: what it answers before any window opens, and that it writes
// nothing when it does not start. The program is copied into a tree of the test's own, with
// no game folder anywhere near it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "launch.h"
#include "support/run_program.h"
#include "version.h"

namespace {

namespace fs = std::filesystem;

class ProgramStartTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = fs::current_path() / "start";
        fs::remove_all(root_);
        fs::create_directories(root_ / "opt/bin");
        fs::create_directories(root_ / "cwd");
        fs::copy_file(fs::path(VALDREN_GAME_DIR) / "valdren", root_ / "opt/bin/valdren");
    }
    void TearDown() override { fs::remove_all(root_); }

    // Runs the program on SDL's dummy drivers; entries of environment replace those.
    ProgramRun Run(const std::vector<std::string>& args,
                   std::vector<std::string> environment = {}) {
        for (std::string entry : {"HOME=" + (root_ / "home").string(), std::string("XDG_STATE_HOME="),
                                  std::string("SDL_VIDEODRIVER=dummy"),
                                  std::string("SDL_AUDIODRIVER=dummy")}) {
            const std::string name = entry.substr(0, entry.find('=') + 1);
            if (std::none_of(environment.begin(), environment.end(),
                             [&](const std::string& e) { return e.rfind(name, 0) == 0; })) {
                environment.push_back(entry);
            }
        }
        return RunProgramIn((root_ / "cwd").string(), (root_ / "opt/bin/valdren").string(), args,
                            environment);
    }
    // The build's game folder copied into the tree (its pictures by a link).
    fs::path CopyGameFolder(const std::string& where) {
        const fs::path game(VALDREN_GAME_DIR), folder = root_ / where;
        fs::create_directories(folder);
        fs::copy(game / "chars", folder / "chars");
        fs::copy(game / "maps", folder / "maps");
        fs::create_directory_symlink(game / "images", folder / "images");
        return folder;
    }
    // Every file in the tree but the program itself.
    std::vector<std::string> Written() const {
        std::vector<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(root_)) {
            if (entry.is_regular_file() && entry.path().filename() != "valdren") {
                files.push_back(entry.path().string());
            }
        }
        return files;
    }

    fs::path root_;
};

TEST_F(ProgramStartTest, AnswersBeforeStartingAndWritesNothing) {
    const std::string noDisplay = std::string("valdren: ") + app::kNoDisplay + "\n";
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> environment;
        int status;
        std::string out, errStart;
    } cases[] = {
        {{"--version"}, {}, 0, std::string("valdren ") + VALDREN_VERSION + "\n", ""},
        // --version answers whatever the environment holds.
        {{"--version"}, {"VALDREN_RENDERER=bogus", "DISPLAY=", "WAYLAND_DISPLAY=",
                         "SDL_VIDEODRIVER="},
         0, std::string("valdren ") + VALDREN_VERSION + "\n", ""},
        {{"--bogus"}, {}, 2, "", "valdren: unknown option '--bogus'\n"},
        {{}, {"VALDREN_RENDERER=bogus"}, 2, "",
         "valdren: invalid value 'bogus' in VALDREN_RENDERER: use auto, accelerated or software\n"},
        {{"--data", (root_ / "none").string()}, {}, 1, "",
         "valdren: --data " + (root_ / "none").string() + ": no such folder\n"},
        {{}, {}, 1, "", "valdren: no game folder found"},
        // Without a display, and without a video driver asked for, the program says so and
        // ends before looking for anything (else it would run invisibly on SDL's offscreen
        // driver).
        {{}, {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="}, 1, "", noDisplay},
        {{"--data", (root_ / "none").string()},
         {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="}, 1, "", noDisplay},
        // A Wayland session is a display; then the folder is looked for as usual.
        {{}, {"DISPLAY=", "WAYLAND_DISPLAY=wayland-0", "SDL_VIDEODRIVER="}, 1, "",
         "valdren: no game folder found"},
        // A replay without a window needs no display.
        {{"--replay", "none.vrec", "--headless", "--data", (root_ / "none").string()},
         {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="}, 1, "",
         "valdren: --data " + (root_ / "none").string() + ": no such folder\n"},
    };
    for (const auto& c : cases) {
        const ProgramRun run = Run(c.args, c.environment);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err.rfind(c.errStart, 0), 0u) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), c.errStart.empty() ? 0 : 1);
        EXPECT_EQ(Written(), std::vector<std::string>{});
    }
    const ProgramRun help = Run({"--help"}, {"VALDREN_RENDERER=bogus", "DISPLAY=",
                                             "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--data DIR"), std::string::npos);
}

// Installed and started in a folder that holds only an images/ folder of the player's own: that
// folder is not taken for the game folder, and nothing is written into it.
TEST_F(ProgramStartTest, AFolderWithOnlyPicturesIsNotAGameFolder) {
    fs::create_directories(root_ / "cwd/images");
    std::ofstream(root_ / "cwd/images/holiday.tif") << "x";
    const ProgramRun run = Run({});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.rfind("valdren: no game folder found", 0), 0u) << run.err;
    EXPECT_FALSE(fs::exists(root_ / "cwd/debug.txt"));
    EXPECT_FALSE(fs::exists(root_ / "cwd/images/debug.txt"));
}

// A copy of the game folder that lacks a roster is still the game folder: the game names the
// missing file as it always has ("File I/O error." and a line naming it, status 1), where a
// search that passed the folder over would only say that no game folder was found.
TEST_F(ProgramStartTest, AMissingRosterInACopiedFolderIsNamed) {
    const fs::path copy = CopyGameFolder("cwd");
    fs::remove(copy / "chars/boomenemy.txt");
    const ProgramRun run = Run({});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "File I/O error.\n" + (copy / "chars/boomenemy.txt").string() +
                           ": No such file or directory\n");
}

// The settings file asks for scale=2 on a screen too small for it (the dummy driver's 1024 x
// 768): the window opens at 1, and closing it is no change of the player's, so the file keeps
// its line.
TEST_F(ProgramStartTest, AWindowTheScreenKeptSmallIsNotSaved) {
    const fs::path folder = CopyGameFolder("game");
    const fs::path config = root_ / "config/valdren/settings.ini";
    fs::create_directories(config.parent_path());
    const std::string text = "scale=2\n# my own note\n";
    std::ofstream(config) << text;
    const ProgramRun run = RunProgramFor(
        (root_ / "cwd").string(), (root_ / "opt/bin/valdren").string(), {"--data", folder.string()},
        {"HOME=" + (root_ / "home").string(),
         "XDG_STATE_HOME=", "XDG_CONFIG_HOME=" + (root_ / "config").string(),
         "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"},
        2.0);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    std::ifstream in(config);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
}

TEST_F(ProgramStartTest, MissingFolderMessageNamesThePlacesSearched) {
    const ProgramRun run = Run({});
    for (const fs::path& place : {root_ / "cwd", root_ / "opt/bin", root_ / "opt/share/valdren"}) {
        EXPECT_NE(run.err.find(place.string()), std::string::npos) << run.err;
    }
}

}  // namespace

namespace {

// Every status the program ends with has its entry in the man page's EXIT STATUS section: 0 for
// a closed window, --help and --version; 1 when it cannot start or go on; 2 for a wrong option;
// 255 when a picture cannot be read (the engine's exit(-1)).
TEST(ManPageTest, ExitStatusListsEveryStatus) {
    std::ifstream in(std::string(VALDREN_SOURCE_DIR) + "/packaging/valdren.6.in");
    ASSERT_TRUE(in);
    const std::string page((std::istreambuf_iterator<char>(in)), {});
    const size_t start = page.find(".SH EXIT STATUS\n");
    ASSERT_NE(start, std::string::npos);
    const std::string section = page.substr(start, page.find("\n.SH ", start + 1) - start);
    std::vector<std::string> listed;
    for (size_t at = section.find(".TP\n.B "); at != std::string::npos;
         at = section.find(".TP\n.B ", at + 1)) {
        const size_t begin = at + 7;
        listed.push_back(section.substr(begin, section.find('\n', begin) - begin));
    }
    EXPECT_EQ(listed, (std::vector<std::string>{"0", "1", "2", "255"})) << section;
    for (const char* cause : {"no display", "no game folder", "match record", "network match",
                              "File I/O error.", "wrong option", "VALDREN_RENDERER", "picture"}) {
        EXPECT_NE(section.find(cause), std::string::npos) << cause;
    }
}

}  // namespace
