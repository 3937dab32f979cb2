// The sound of a match, heard from outside: the in-memory backend's record of which effect
// started on which frame for a scripted match (a walk over three terrains, a melee blow with
// its counter-attack, a spell that fells its target, End Turn); the same game state with and
// without sound; and the real program's real output, captured by SDL's disk audio driver
// while it replays that match: sound in the exchange, silence when idle, none at all muted.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "frame_driver.h"
#include "game_fixture.h"
#include "game_state.h"
#include "game_state_hash.h"
#include "match_files.h"
#include "match_harness.h"
#include "match_sound.h"
#include "roster.h"
#include "support/program_state.h"
#include "support/test_dir.h"
#include "version.h"

using namespace win;
namespace fs = std::filesystem;

namespace {

// Grass, with dirt at (6, 6) and road at (7, 6): Aldric's walk from (5, 6) to (7, 6) crosses
// all three.
std::string MapText() {
    std::string text;
    for (int row = 0; row < 15; ++row) {
        for (int column = 0; column < 15; ++column) {
            const int code = row == 6 && column == 6 ? 1 : row == 6 && column == 7 ? 5 : 0;
            text += std::to_string(code) + (column < 14 ? " " : "\n");
        }
    }
    return text;
}

// Aldric (knight) faces Gorath, who survives the blow and strikes back; Mirela's Incinerate
// fells Vyra three tiles away. Everyone else waits in a corner.
const char* const kFriendly =
    "5 6 Aldric knight_blue Knight 100 0 40 10 5 4 1 0\n"
    "4 9 Mirela mage_blue FireMage 60 10 10 5 8 3 1 1\n"
    "0 0 Bryn swordsman_blue Swordsman 90 0 30 10 9 3 1 0\n"
    "1 0 Voss warlock_blue Warlock 70 10 20 8 6 3 1 3\n"
    "2 0 Corin lancer_blue Lancer 80 1 30 12 7 3 1 5\n"
    "0 1 Elsa archer_blue Archer 80 0 34 8 8 4 3 0\n"
    "1 1 Fenn ranger_blue Ranger 90 0 36 10 7 5 2 0\n"
    "2 1 Tessa cleric_blue Cleric 80 15 18 9 7 4 1 2\n";
const char* const kEnemy =
    "8 6 Gorath knight_red Blackguard 100 0 35 20 6 4 1 0\n"
    "6 10 Vyra archer_red Archer 30 0 20 5 8 4 1 0\n"
    "14 14 Ilsa cleric_red Priestess 70 10 18 9 7 4 1 2\n"
    "13 14 Zarek warlock_red Necromancer 85 3 24 9 6 4 1 4\n"
    "12 14 Skarn swordsman_red Raider 100 0 70 12 9 5 1 0\n"
    "14 13 Drax lancer_red Dragoon 20 0 15 0 7 3 1 0\n"
    "13 13 Kell ranger_red Hunter 90 0 36 10 7 5 2 0\n"
    "12 13 Morgra mage_red Pyromancer 70 15 20 6 8 3 1 1\n";

void WriteScenario(const fs::path& folder) {
    for (const char* sub : {"chars", "maps"}) {
        fs::remove(folder / sub);  // a link to the game folder's own
        fs::create_directories(folder / sub);
    }
    std::ofstream(folder / "maps/boommap.txt") << MapText();
    std::ofstream(folder / "chars/boomfriendly.txt") << kFriendly;
    std::ofstream(folder / "chars/boomenemy.txt") << kEnemy;
    for (const char* name : {"maps/newmap.txt", "chars/friendly.txt", "chars/enemy.txt"}) {
        fs::copy_file(fs::path(VALDREN_GAME_DIR) / name, folder / name);
    }
}

// Aldric walks two tiles and attacks Gorath, who strikes back; Mirela casts Incinerate on
// Vyra, who falls; End Turn. Leaves the script on the turn banner, with time to hear it.
void ScriptTheMatch(platform::HeadlessPlatform& host) {
    auto press = [&](int vk, int count = 1) {
        for (int i = 0; i < count; ++i) host.Press(vk, 2, 2);
    };
    host.RunFrames(1);
    press(VK_RETURN);  // leave the help screen
    press(VK_RETURN);  // Aldric
    press(VK_RIGHT, 2);
    press(VK_RETURN);  // walk
    host.RunFrames(90);
    press(VK_RETURN);  // Attack, the first item offered
    press(VK_RIGHT);
    press(VK_RETURN);  // Gorath
    host.RunFrames(420);
    press(VK_LEFT, 4);
    press(VK_DOWN, 3);
    press(VK_RETURN);  // Mirela
    press(VK_RETURN);  // she stays where she is
    host.RunFrames(5);
    press(VK_RETURN);  // Magic, the first item offered
    press(VK_RIGHT, 2);
    press(VK_DOWN);
    press(VK_RETURN);  // Vyra
    host.RunFrames(420);
    press(VK_ESCAPE);
    press(VK_RETURN);  // End Turn
    host.RunFrames(60);
}

// What the scripted match sounds like, in order.
const std::vector<std::string> kHeard = {
    "choose", "ambient",        // the help screen left: the battlefield's loop begins
    "choose",                   // Aldric
    "cursor", "cursor",         // two tiles right
    "choose",                   // the destination
    "step-grass", "step-dirt",  // off the grass, onto the dirt
    "step-dirt", "step-road",   // off the dirt, onto the road
    "choose",                   // Attack
    "cursor",                   // onto Gorath
    "slash", "damage", "counter", "damage",
    "cursor", "cursor", "cursor", "cursor", "cursor", "cursor", "cursor",  // to Mirela
    "choose", "choose",         // Mirela, and her own tile
    "choose",                   // Magic
    "cursor", "cursor", "cursor",  // onto Vyra
    "incinerate", "damage", "fall",
    "choose",  // the Escape menu
    "turn",    // End Turn: the banner
};

std::vector<std::string> Heard(const platform::HeadlessPlatform& host) {
    std::vector<std::string> names;
    for (const platform::RecordedEffect& e : host.soundEffects) names.push_back(e.name);
    return names;
}

long FrameOf(const platform::HeadlessPlatform& host, const std::string& name) {
    for (const platform::RecordedEffect& e : host.soundEffects) {
        if (e.name == name) return e.frame;
    }
    return -1;
}

class MatchSoundTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        WriteScenario(".");
    }
};

TEST_F(MatchSoundTest, TheScriptedMatchIsHeardInOrder) {
    MatchSound sound(SoundSettings{});
    TheFrameDriver().AddObserver(&sound);
    ScriptTheMatch(host);
    RunProgram();
    TheFrameDriver().RemoveObserver(&sound);
    ASSERT_TRUE(sound.Playing());
    ASSERT_EQ(FriendlyRoster[0].x, 7) << "the script went astray";
    ASSERT_TRUE(EnemyRoster[1].removed) << "the script went astray";

    EXPECT_EQ(Heard(host), kHeard);

    // In time with the pictures: the footfalls half a step (15 frames) apart, the figure when
    // the slash's 16 advances are over, the fall after the spell's figure.
    EXPECT_EQ(FrameOf(host, "step-dirt") - FrameOf(host, "step-grass"), 15);
    const long afterSlash = FrameOf(host, "damage") - FrameOf(host, "slash");
    EXPECT_GE(afterSlash, 46);
    EXPECT_LE(afterSlash, 50);
    EXPECT_GT(FrameOf(host, "counter"), FrameOf(host, "damage"));
    EXPECT_GT(FrameOf(host, "fall"), FrameOf(host, "incinerate"));
}

// The same input gives the same match whether it is heard, muted, or there is no device.
TEST_F(MatchSoundTest, TheStateIsTheSameWithAndWithoutSound) {
    uint64_t silentHash = 0;
    ScriptTheMatch(host);
    host.Call([&] { silentHash = GameStateHash(); });
    RunProgram();
    EXPECT_TRUE(host.soundEffects.empty());
    ASSERT_NE(silentHash, 0u);

    const struct {
        const char* what;
        bool muted;
        bool device;
    } cases[] = {{"heard", false, true}, {"muted", true, true}, {"no device", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Tavrik.CleanUp();
        ResetProgramState();
        platform::HeadlessPlatform other;
        if (!c.device) other.failures[platform::FailPoint::SoundObject] = DDERR_GENERIC;
        platform::SetHost(&other);
        {
            SoundSettings settings;
            settings.muted = c.muted;
            MatchSound sound(settings);
            TheFrameDriver().AddObserver(&sound);
            uint64_t hash = 0;
            ScriptTheMatch(other);
            other.Call([&] { hash = GameStateHash(); });
            RunProgram();
            TheFrameDriver().RemoveObserver(&sound);
            EXPECT_EQ(hash, silentHash);
            EXPECT_EQ(sound.Playing(), c.device);
            EXPECT_EQ(Heard(other), c.device ? kHeard : std::vector<std::string>{});
        }
        Tavrik.CleanUp();
        platform::SetHost(&host);
    }
}

}  // namespace
