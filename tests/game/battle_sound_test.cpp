// The sound of a match, heard from outside: the in-memory backend's record of which effect
// started on which frame for a scripted match (a walk over three terrains, a melee blow with
// its counter-attack, a spell that fells its target, End Turn); the same game state with and
// without sound; and the real program's real output, captured by SDL's disk audio driver
// while it replays that match: sound in the exchange, silence when idle, none at all muted.
#include "battle_sound.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "frame_driver.h"
#include "game_fixture.h"
#include "game_state.h"
#include "game_state_hash.h"
#include "match_files.h"
#include "match_harness.h"
#include "notice.h"
#include "record_sources.h"
#include "reference_frames.h"
#include "roster.h"
#include "support/program_state.h"
#include "support/run_program.h"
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

// Aldric walks two tiles and attacks Gorath, who strikes back; then, unless only the melee
// exchange is wanted, Mirela casts Incinerate on Vyra, who falls, and End Turn. Leaves the
// script with time to hear the last effect.
void ScriptTheMatch(platform::HeadlessPlatform& host, bool meleeOnly = false) {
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
    if (meleeOnly) return;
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
    "choose",     "ambient",    // the help screen left: the battlefield's loop begins
    "choose",                   // Aldric
    "cursor",     "cursor",     // two tiles right
    "choose",                   // the destination
    "step-grass", "step-dirt",  // off the grass, onto the dirt
    "step-dirt",  "step-road",  // off the dirt, onto the road
    "choose",                   // Attack
    "cursor",                   // onto Gorath
    "slash",      "damage",    "counter", "damage", "cursor", "cursor",
    "cursor",     "cursor",    "cursor",  "cursor", "cursor",  // to Mirela
    "choose",     "choose",                                    // Mirela, and her own tile
    "choose",                                                  // Magic
    "cursor",     "cursor",    "cursor",                       // onto Vyra
    "incinerate", "damage",    "fall",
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

// A replay in the window is heard as the match was; with Right held (eight frames a shown
// frame) it is silent, and so is a resumed match while it catches up.
TEST_F(MatchSoundTest, AReplayIsHeardButNotItsFastForwardNorACatchingUp) {
    const std::string records = TestDirectory() + "/records";
    fs::create_directories(records);
    ScriptTheMatch(host, true);
    matches::StartRecording(records, VALDREN_VERSION);
    RunProgram();
    matches::FinishRecording();
    const std::string path = LatestRecord(records);
    ASSERT_NE(path, "");
    const long frames = static_cast<long>(matches::Progress().frames);
    // The melee's part of the scripted match: up to the counter-attack's figure.
    const std::vector<std::string> melee(kHeard.begin(), kHeard.begin() + 16);

    enum class Way { Replay, FastReplay, Continue };
    for (Way way : {Way::Replay, Way::FastReplay, Way::Continue}) {
        SCOPED_TRACE(static_cast<int>(way));
        Tavrik.CleanUp();
        ResetProgramState();
        platform::HeadlessPlatform other;
        platform::SetHost(&other);
        std::string error, warning;
        std::unique_ptr<Record> record = LoadRecordForGame(path, VALDREN_VERSION, &error, &warning);
        ASSERT_TRUE(record) << error;
        {
            MatchSound sound(SoundSettings{});
            if (way == Way::Continue) {
                matches::StartContinue(path, std::move(record));
                auto* resumed = dynamic_cast<ContinueSource*>(TheFrameDriver().Source());
                ASSERT_NE(resumed, nullptr);
                sound.SetQuiet([resumed] { return !resumed->CaughtUp(); });
            } else {
                matches::StartReplay(std::move(record));
                ReplaySource* replay = matches::Replay();
                sound.SetQuiet([replay] { return replay->Fast(); });
            }
            TheFrameDriver().AddObserver(&sound);
            if (way == Way::FastReplay) other.KeyDown(VK_RIGHT);
            other.RunFrames(static_cast<int>(frames) + 10);
            RunProgram();
            TheFrameDriver().RemoveObserver(&sound);
            if (way == Way::Continue) matches::FinishRecording();
        }
        const std::vector<std::string> expected =
            way == Way::Replay       ? melee
            : way == Way::FastReplay ? std::vector<std::string>{}
                                     // Caught up in the first shown frame; then the battlefield's
                                     // loop, as live play goes on.
                                     : std::vector<std::string>{"ambient"};
        EXPECT_EQ(Heard(other), expected);
        Tavrik.CleanUp();
        platform::SetHost(&host);
    }
}

// M: the sound goes off and on, a notice says so for two seconds, and a line shown before it
// comes back afterwards. The match is not touched.
TEST_F(MatchSoundTest, MuteSaysSoAndGivesTheNoticeBack) {
    MatchSound sound(SoundSettings{});
    TheFrameDriver().AddObserver(&sound);
    host.RunFrames(1);
    host.Press(VK_RETURN, 2, 2);
    uint64_t before = 0;
    host.Call([&] {
        SetNotice(NoticePlace::Bottom, "This match cannot be recorded");
        before = GameStateHash();
        sound.ToggleMute();
        EXPECT_TRUE(sound.Muted());
        EXPECT_TRUE(sound.Mixer().Muted());
        EXPECT_EQ(NoticeText(NoticePlace::Bottom), "Sound off. M turns it on");
        EXPECT_EQ(GameStateHash(), before);
    });
    host.RunFrames(2);
    host.Call([&] {
        if (const char* shot = std::getenv("VALDREN_MUTE_SHOT")) {
            reference::WritePng(shot, host.lastFrame, host.lastFrameWidth, host.lastFrameHeight);
        }
        sound.ToggleMute();
        EXPECT_FALSE(sound.Mixer().Muted());
        EXPECT_EQ(NoticeText(NoticePlace::Bottom), "Sound on. M turns it off");
        for (int frame = 0; frame < 119; ++frame) sound.AfterShownFrame();
        EXPECT_EQ(NoticeText(NoticePlace::Bottom), "Sound on. M turns it off");
        sound.AfterShownFrame();
        EXPECT_EQ(NoticeText(NoticePlace::Bottom), "This match cannot be recorded");
    });
    RunProgram();
    TheFrameDriver().RemoveObserver(&sound);
}

// The real program, started with args and the environment entries added, asked to close after
// `seconds` as a desktop would (SIGTERM, which SDL turns into its quit event).
class Program {
  public:
    // Its standard error goes to the file errors.
    Program(const std::vector<std::string>& args, const std::vector<std::string>& environment,
            const std::string& errors) {
        pid_ = fork();
        if (pid_ != 0) return;
        for (const std::string& entry : environment) putenv(const_cast<char*>(entry.c_str()));
        const int null = open("/dev/null", O_WRONLY);
        const int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(null, 1);
        dup2(err, 2);
        std::vector<char*> argv;
        const std::string program = std::string(VALDREN_GAME_DIR) + "/valdren";
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    // Asks it to close and returns its exit status (killed if it does not close in 10 s).
    int Close() {
        kill(pid_, SIGTERM);
        int status = 0;
        for (int i = 0; i < 1000 && waitpid(pid_, &status, WNOHANG) == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (waitpid(pid_, &status, WNOHANG) == 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            return -1;
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

  private:
    pid_t pid_ = -1;
};

std::vector<int16_t> ReadSamples(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// The loudest 20 ms between two times, in dBFS.
double LoudestDb(const std::vector<int16_t>& samples, double from, double to) {
    constexpr int kRate = platform::HeadlessPlatform::kSoundRate;
    const size_t window = kRate / 50;
    double loudest = 0;
    const size_t first = static_cast<size_t>(std::max(0.0, from) * kRate);
    const size_t last = std::min(samples.size(), static_cast<size_t>(to * kRate));
    for (size_t start = first; start + window <= last; start += window / 2) {
        double sum = 0;
        for (size_t i = start; i < start + window; ++i) sum += double(samples[i]) * samples[i];
        loudest = std::max(loudest, std::sqrt(sum / window) / 32768.0);
    }
    return loudest > 0 ? 20 * std::log10(loudest) : -200;
}

// The real program replays the scripted match's melee with SDL's disk audio driver writing what it
// plays to a file: the exchange is heard, the frames after the match are silent with the
// ambient loop off, and muted nothing is heard at all.
TEST_F(MatchSoundTest, TheRealProgramIsHeardThroughTheDiskDriver) {
    const std::string records = TestDirectory() + "/records";
    fs::create_directories(records);
    MatchSound sound(SoundSettings{});
    TheFrameDriver().AddObserver(&sound);
    ScriptTheMatch(host, true);
    matches::StartRecording(records, VALDREN_VERSION);
    RunProgram();
    matches::FinishRecording();
    TheFrameDriver().RemoveObserver(&sound);
    const std::string record = LatestRecord(records);
    ASSERT_NE(record, "");
    const double matchSeconds = static_cast<double>(matches::Progress().frames) / 60;

    const fs::path folder = TestDirectory() + "/folder";
    fs::create_directories(folder);
    WriteScenario(folder);
    fs::create_directory_symlink(fs::path(VALDREN_GAME_DIR) / "images", folder / "images");
    // The heard run takes the ambient loop's setting from its settings file, which also holds
    // a line it cannot use; the muted one has options only.
    const std::string config = TestDirectory() + "/config";
    fs::create_directories(config + "/heard/valdren");
    std::ofstream(config + "/heard/valdren/settings.ini") << "ambient=off\nvolume=loud\n";
    auto run = [&](const std::string& name, const std::vector<std::string>& extra) {
        std::vector<std::string> args = {"--data", folder.string(), "--replay", record};
        args.insert(args.end(), extra.begin(), extra.end());
        return Program(args,
                       {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=disk",
                        "SDL_DISKAUDIOFILE=" + TestDirectory() + "/" + name + ".raw",
                        "HOME=" + TestDirectory() + "/home",
                        "XDG_STATE_HOME=", "XDG_CONFIG_HOME=" + config + "/" + name},
                       TestDirectory() + "/" + name + ".err");
    };
    // Both at once, to keep the test short: the match, then two and a half idle seconds of
    // sound in each capture. The captures are waited for, not the clock: on a busy machine a
    // program starts late and its driver writes behind.
    Program heard = run("heard", {});
    Program muted = run("muted", {"--ambient=off", "--mute"});
    const auto wanted = static_cast<std::uintmax_t>((matchSeconds + 2.5) *
                                                    platform::HeadlessPlatform::kSoundRate * 2);
    const auto captured = [&](const char* name) {
        std::error_code error;
        const std::uintmax_t size = fs::file_size(TestDirectory() + "/" + name + ".raw", error);
        return !error && size >= wanted;
    };
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!(captured("heard") && captured("muted")) && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(heard.Close(), 0);
    EXPECT_EQ(muted.Close(), 0);
    EXPECT_NE(ReadText(TestDirectory() + "/heard.err")
                  .find("valdren: " + config +
                        "/heard/valdren/settings.ini:2: \"loud\" for volume is not a whole number "
                        "from 0 to 100: volume keeps its default\n"),
              std::string::npos)
        << ReadText(TestDirectory() + "/heard.err");
    // Nothing was changed while playing: the file is as it was.
    EXPECT_EQ(ReadText(config + "/heard/valdren/settings.ini"), "ambient=off\nvolume=loud\n");
    EXPECT_FALSE(fs::exists(config + "/muted/valdren/settings.ini"));

    // The file starts when the device opens, a moment before the first frame; the first sound
    // (leaving the help screen) sets the clock, and frames follow at 60 a second.
    const std::vector<int16_t> samples = ReadSamples(TestDirectory() + "/heard.raw");
    constexpr int kRate = platform::HeadlessPlatform::kSoundRate;
    const double seconds = static_cast<double>(samples.size()) / kRate;
    ASSERT_GT(seconds, matchSeconds + 1.5) << "the capture is too short";
    size_t onset = 0;
    while (onset < samples.size() && std::abs(samples[onset]) < 100) ++onset;
    ASSERT_LT(onset, samples.size()) << "nothing was heard";
    const long first = host.soundEffects.front().frame;
    auto at = [&](long frame) {
        return static_cast<double>(onset) / kRate + (frame - first) / 60.0;
    };
    long figure = 0;
    for (const platform::RecordedEffect& e : host.soundEffects) {
        if (e.name == "damage") {
            figure = e.frame;
            break;
        }
    }
    const double slash = at(FrameOf(host, "slash")), counter = at(FrameOf(host, "counter"));
    EXPECT_GT(LoudestDb(samples, slash - 0.05, slash + 0.5), -30)
        << "the slash at " << slash << " s";
    EXPECT_GT(LoudestDb(samples, counter - 0.05, counter + 0.5), -30)
        << "the counter at " << counter << " s";
    // Between the figure's blip and the counter-attack the health bar drains and pauses: the
    // exchange's quiet frames.
    EXPECT_LT(LoudestDb(samples, at(figure) + 0.4, counter - 0.15), -60)
        << "from " << at(figure) + 0.4 << " s";
    // The last second: the match over, nothing playing.
    EXPECT_LT(LoudestDb(samples, seconds - 1.0, seconds), -60);

    const std::vector<int16_t> silent = ReadSamples(TestDirectory() + "/muted.raw");
    ASSERT_GT(static_cast<double>(silent.size()) / platform::HeadlessPlatform::kSoundRate,
              matchSeconds + 1.5);
    EXPECT_LT(LoudestDb(silent, 0, matchSeconds + 2), -60);
    if (const char* keep = std::getenv("VALDREN_KEEP_CAPTURE")) {
        fs::copy_file(TestDirectory() + "/heard.raw", keep, fs::copy_options::overwrite_existing);
    }
}

// A sound device that cannot be opened (SDL's disk driver writing where nothing can be written)
// shows the box as the engine always did, then says why in SDL's words: after the box's text on
// standard error (where no box can be shown), and at the end of debug.txt's last line.
TEST_F(MatchSoundTest, AnUnwritableSoundFileIsReportedWithSdlsReason) {
    const fs::path folder = TestDirectory() + "/folder";
    fs::create_directories(folder);
    for (const char* data : {"chars", "maps", "images"}) {
        fs::create_directory_symlink(fs::path(VALDREN_GAME_DIR) / data, folder / data);
    }
    const std::string log = (folder / "debug.txt").string();
    const std::string sound = TestDirectory() + "/no such folder/sound.raw";
    const ProgramRun run = RunProgramUntil(
        TestDirectory(), std::string(VALDREN_GAME_DIR) + "/valdren", {"--data", folder.string()},
        {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + sound,
         "DISPLAY=", "WAYLAND_DISPLAY=",  // no box can be shown: its text goes to the terminal
         "HOME=" + TestDirectory() + "/home", "XDG_STATE_HOME=", "XDG_CONFIG_HOME="},
        [&](const ProgramRun&) { return ReadText(log).find("Tavrik Error") != std::string::npos; });
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string title =
        "Error: SOUNDCOOP_FAILED (Unable to set Direct Sound Cooperative Level";
    const std::string reason = "Tavrik " + title + " - SDL: Couldn't open " + sound + "\n";
    const std::string box = std::string("Tavrik: Unable to start Tavrik.\n\n") + title +
                            "\n\nTavrik unable to set Direct Sound cooperative level. Is sound "
                            "card installed and working?\n";
    EXPECT_NE(run.err.find(box + reason), std::string::npos) << run.err;
    const std::string written = ReadText(log);
    EXPECT_EQ(written.substr(written.size() - reason.size() - 4), "  " + reason + "  ") << written;
}

}  // namespace
