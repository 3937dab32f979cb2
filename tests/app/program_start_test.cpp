// The real program's start: what it answers before any window opens, and that it writes
// nothing when it does not start. The program is copied into a tree of the test's own, with
// no game folder anywhere near it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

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

    ProgramRun Run(const std::vector<std::string>& args) {
        return RunProgramIn((root_ / "cwd").string(), (root_ / "opt/bin/valdren").string(), args,
                            {"HOME=" + (root_ / "home").string(), "XDG_STATE_HOME=",
                             "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"});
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
    const struct {
        std::vector<std::string> args;
        int status;
        std::string out, errStart;
    } cases[] = {
        {{"--version"}, 0, std::string("valdren ") + VALDREN_VERSION + "\n", ""},
        {{"--bogus"}, 2, "", "valdren: unknown option '--bogus'\n"},
        {{"--data", (root_ / "none").string()}, 1, "",
         "valdren: --data " + (root_ / "none").string() + ": no such folder\n"},
        {{}, 1, "", "valdren: no game folder found"},
    };
    for (const auto& c : cases) {
        const ProgramRun run = Run(c.args);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err.rfind(c.errStart, 0), 0u) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), c.errStart.empty() ? 0 : 1);
        EXPECT_EQ(Written(), std::vector<std::string>{});
    }
    const ProgramRun help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--data DIR"), std::string::npos);
}

TEST_F(ProgramStartTest, MissingFolderMessageNamesThePlacesSearched) {
    const ProgramRun run = Run({});
    for (const fs::path& place : {root_ / "cwd", root_ / "opt/bin", root_ / "opt/share/valdren"}) {
        EXPECT_NE(run.err.find(place.string()), std::string::npos) << run.err;
    }
}

}  // namespace
