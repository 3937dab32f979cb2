// The real program and the scenarios: --scenarios lists the built-in, shipped and own ones
// without a display, --scenario=NAME (or a folder's path) starts one, and one that cannot be
// played is refused with its reason and status 1 before anything is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kFriendly =
    "2 5 Rowan knight_blue Paladin 120 6 38 18 6 4 1 4\n"
    "1 5 Pip archer_blue Scout 80 0 34 8 8 4 3 0\n";
constexpr const char* kEnemy = "12 5 Vorn knight_red Warlord 120 6 38 18 6 4 1 4\n";

class ScenarioProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = fs::current_path() / "scenario-program";
        fs::remove_all(root_);
        const fs::path game(VALDREN_GAME_DIR);
        fs::create_directories(root_ / "game");
        fs::copy(game / "chars", root_ / "game/chars");
        fs::copy(game / "maps", root_ / "game/maps");
        fs::create_directory_symlink(game / "images", root_ / "game/images");
        fs::create_directories(root_ / "cwd");
    }
    void TearDown() override { fs::remove_all(root_); }

    // A scenario folder on the square pond's map; map, when given, replaces it.
    void Make(const fs::path& folder, const std::string& title, const std::string& map = "") {
        fs::create_directories(folder);
        if (map.empty())
            fs::copy_file(root_ / "game/maps/newmap.txt", folder / "map.txt");
        else
            std::ofstream(folder / "map.txt") << map;
        std::ofstream(folder / "friendly.txt") << kFriendly;
        std::ofstream(folder / "enemy.txt") << kEnemy;
        std::ofstream(folder / "scenario.ini") << "title=" << title << "\n";
    }

    // for: seconds the program runs before it is asked to close (0: until it ends).
    ProgramRun Run(const std::vector<std::string>& args,
                   const std::vector<std::string>& display = {"SDL_VIDEODRIVER=dummy"},
                   double seconds = 0) {
        std::vector<std::string> all = {"--data", (root_ / "game").string()};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<std::string> environment = {
            "HOME=" + (root_ / "home").string(),
            "XDG_STATE_HOME=", "XDG_DATA_HOME=" + (root_ / "data").string(),
            "SDL_AUDIODRIVER=dummy"};
        environment.insert(environment.end(), display.begin(), display.end());
        if (seconds > 0) {
            return RunProgramFor((root_ / "cwd").string(),
                                 std::string(VALDREN_GAME_DIR) + "/valdren", all, environment,
                                 seconds);
        }
        return RunProgramIn((root_ / "cwd").string(), std::string(VALDREN_GAME_DIR) + "/valdren",
                            all, environment, 120);
    }

    fs::path root_;
};

TEST_F(ScenarioProgramTest, ListsAndStartsScenariosAndRefusesAnUnplayableOne) {
    std::string walled;  // trees from top to bottom in the middle column
    for (int y = 0; y < 15; ++y) walled += "0 0 0 0 0 0 2 2 2 0 0 0 0 0 0\n";
    Make(root_ / "game/scenarios/pond-duel", "Duel at the pond");
    Make(root_ / "data/valdren/scenarios/hedge", "Behind the hedge", walled);

    // Listed without a display, in list order, each with where it is.
    const ProgramRun list =
        Run({"--scenarios"}, {"SDL_VIDEODRIVER=", "DISPLAY=", "WAYLAND_DISPLAY="});
    EXPECT_EQ(list.status, 0) << list.err;
    const fs::path own = root_ / "data/valdren/scenarios/hedge";
    EXPECT_EQ(list.out,
              "1\tThe river road\tbuilt in\tplayable\n"
              "2\tThe square pond\tbuilt in\tplayable\n"
              "pond-duel\tDuel at the pond\t" +
                  (root_ / "game/scenarios/pond-duel").string() +
                  "\tplayable\n"
                  "hedge\tBehind the hedge\t" +
                  own.string() + "\tnot playable: " + (own / "map.txt").string() +
                  ": the sides can never reach each other: trees and water close every "
                  "way between them\n");
    EXPECT_FALSE(fs::exists(root_ / "game/debug.txt"));

    // The computer plays a shipped scenario by name, and a folder given by its path.
    const ProgramRun duel =
        Run({"--scenario=pond-duel", "--headless", "--computer=both", "--matches=2"});
    EXPECT_EQ(duel.status, 0) << duel.err;
    EXPECT_EQ(duel.out.rfind("scenario pond-duel, 2 matches", 0), 0u) << duel.out;
    Make(root_ / "cwd/mine/skirmish", "Skirmish");
    const ProgramRun path = Run({"--scenario=mine/skirmish", "--headless", "--computer=both"});
    EXPECT_EQ(path.status, 0) << path.err;
    EXPECT_EQ(path.out.rfind("scenario skirmish, 1 matches", 0), 0u) << path.out;
    const ProgramRun second = Run({"--scenario=2", "--headless", "--computer=both"});
    EXPECT_EQ(second.out.rfind("scenario 2, 1 matches", 0), 0u) << second.out;

    // Refused with the reason, status 1, nothing written: in the window as in a tournament.
    fs::remove(root_ / "game/debug.txt");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--scenario=hedge"},
          std::vector<std::string>{"--scenario=hedge", "--headless", "--computer=both"}}) {
        const ProgramRun refused = Run(args);
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(refused.err,
                  "valdren: scenario hedge cannot be played: " + (own / "map.txt").string() +
                      ": the sides can never reach each other: trees and water close "
                      "every way between them\n");
    }
    const ProgramRun unknown = Run({"--scenario=nowhere"});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_EQ(unknown.err,
              "valdren: no scenario is named 'nowhere' (valdren --scenarios lists them)\n");
    EXPECT_FALSE(fs::exists(root_ / "game/debug.txt"));
}

std::string Contents(const fs::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(ScenarioProgramTest, GeneratesAScenarioIntoTheOwnFolderAndKeepsThePlayersOwn) {
    const std::vector<std::string> noDisplay = {"SDL_VIDEODRIVER=", "DISPLAY=", "WAYLAND_DISPLAY="};
    const fs::path folder = root_ / "data/valdren/scenarios/generated-7";
    const ProgramRun made = Run({"--generate", "--seed=7"}, noDisplay);
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_NE(made.out.find("generated generated-7 (seed 7): "), std::string::npos) << made.out;
    EXPECT_NE(
        made.out.find("\n" + folder.string() + "\nplay it with: valdren --scenario=generated-7\n"),
        std::string::npos)
        << made.out;
    const std::string map = Contents(folder / "map.txt"), ini = Contents(folder / "scenario.ini");
    EXPECT_NE(ini.find("\nseed=7\n"), std::string::npos) << ini;

    // A generated folder is made again from its seed; the player's own is left alone.
    std::ofstream(folder / "map.txt") << "changed";
    ASSERT_EQ(Run({"--generate", "--seed=7"}, noDisplay).status, 0);
    EXPECT_EQ(Contents(folder / "map.txt"), map);
    Make(root_ / "data/valdren/scenarios/mine", "Mine");
    const ProgramRun kept = Run({"--generate", "--seed=8", "--name=mine"}, noDisplay);
    EXPECT_EQ(kept.status, 1);
    EXPECT_NE(kept.err.find("is not a generated scenario; it is left as it is"), std::string::npos)
        << kept.err;
    EXPECT_EQ(Contents(root_ / "data/valdren/scenarios/mine/scenario.ini"), "title=Mine\n");

    // Listed as playable and played by name.
    const ProgramRun list = Run({"--scenarios"}, noDisplay);
    EXPECT_NE(list.out.find("generated-7\tGenerated battle 7\t" + folder.string() + "\tplayable\n"),
              std::string::npos)
        << list.out;
    const ProgramRun played = Run({"--scenario=generated-7", "--headless", "--computer=both"});
    EXPECT_EQ(played.status, 0) << played.err;
    EXPECT_EQ(played.out.rfind("scenario generated-7, 1 matches", 0), 0u) << played.out;
}

// The editor opens any listed scenario, playable or not (it is where one is mended); a name
// nothing answers to is refused as --scenario refuses it, before anything is written.
TEST_F(ScenarioProgramTest, TheEditorOpensAnUnplayableScenarioAndRefusesAnUnknownOne) {
    std::string walled;
    for (int y = 0; y < 15; ++y) walled += "0 0 0 0 0 0 2 2 2 0 0 0 0 0 0\n";
    Make(root_ / "data/valdren/scenarios/hedge", "Behind the hedge", walled);
    const ProgramRun unknown = Run({"--edit=nowhere"});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_EQ(unknown.err,
              "valdren: no scenario is named 'nowhere' (valdren --scenarios lists them)\n");
    const ProgramRun absent = Run({"--edit=mine/absent"});
    EXPECT_EQ(absent.status, 1);
    EXPECT_EQ(absent.err,
              "valdren: no scenario folder at " + (root_ / "cwd/mine/absent").string() + "\n");
    EXPECT_FALSE(fs::exists(root_ / "game/debug.txt"));
    // Closed by the desktop with nothing changed: no question, status 0.
    const ProgramRun hedge = Run({"--edit=hedge"}, {"SDL_VIDEODRIVER=dummy"}, 3);
    EXPECT_EQ(hedge.status, 0) << hedge.err;
}

}  // namespace
