// The program: the command line, then the one place that composes a match: where its frames'
// input comes from (live play, a record continued or replayed, the network), who watches the
// frames stepped (the recorder, the match's progress) and the backend it runs on (SDL's window,
// or the in-memory one without a window). What the end of a source means is decided here too.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "computer_source.h"
#include "computer_tournament.h"
#include "frame_driver.h"
#include "game_state.h"
#include "launch.h"
#include "match_files.h"
#include "match_progress.h"
#include "match_recorder.h"
#include "match_sound.h"
#include "net_match.h"
#include "notice.h"
#include "platform/headless_platform.h"
#include "platform/sdl/sdl_platform.h"
#include "record_sources.h"
#include "settings.h"
#include "state_folder.h"
#include "valdren_icon.h"
#include "version.h"
#include "windx.h"

namespace {

// What the command line asks of the match, settled before the global objects exist.
struct MatchStart {
    std::string matchesFolder;  // where new records go; empty when none can be kept
    std::string path;           // the record resumed or replayed
    std::unique_ptr<Record> record;
};

// Made before the globals (from the constructor below) and so destroyed after them.
MatchStart& TheMatchStart() {
    static MatchStart start;
    return start;
}

[[noreturn]] void Refuse(const std::string& line) {
    std::fprintf(stderr, "valdren: %s\n", line.c_str());
    std::exit(1);
}

// "2026-12-16 01:16", the local time a record was last written.
std::string LastWritten(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return "?";
    std::tm local{};
    localtime_r(&info.st_mtime, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

// A record that cannot be played ends the program before anything is written, debug.txt
// included; so does --continue without a match to continue.
void PrepareMatch(const app::Options& options) {
    MatchStart& start = TheMatchStart();
    std::string error, warning;
    const bool network = options.hosting || !options.joinHost.empty();
    if (network) {
        start.matchesFolder = app::StateFolder("matches", &error);
        if (start.matchesFolder.empty()) {
            std::fprintf(stderr, "valdren: matches are not recorded: %s\n", error.c_str());
        }
        if (options.scriptFile.empty()) return;
        start.path = options.scriptFile;
    } else if (!options.continueFile.empty()) {
        start.path = options.continueFile;
        if (RecordInUse(start.path)) {
            Refuse(start.path + ": the match is being played in another window");
        }
    } else if (options.replayFile.empty()) {
        start.matchesFolder = app::StateFolder("matches", &error);
        if (start.matchesFolder.empty()) {
            if (options.continueMatch) Refuse("no match to continue: " + error);
            std::fprintf(stderr, "valdren: matches are not recorded: %s\n", error.c_str());
            return;
        }
        if (!options.continueMatch) return;
        start.path = LatestRecord(start.matchesFolder);
        if (start.path.empty()) Refuse("no match to continue: no record in " + start.matchesFolder);
        if (RecordInUse(start.path)) {
            Refuse(start.path + ": the match is being played in another window");
        }
        // The newest record is the last match played only if that one could be recorded: say
        // which match this is.
        std::fprintf(stderr, "valdren: continuing the match recorded in %s (last played %s)\n",
                     start.path.c_str(), LastWritten(start.path).c_str());
    } else {
        start.path = options.replayFile;
    }
    start.record = LoadRecordForGame(start.path, VALDREN_VERSION, &error, &warning);
    if (!start.record) Refuse(start.path + ": " + error);
    if (!warning.empty()) std::fprintf(stderr, "valdren: %s: %s\n", start.path.c_str(), warning.c_str());
}

// Runs before the global objects are constructed (glibc hands constructors the program's
// arguments), because the log object creates debug.txt as it is constructed: --help, a bad
// option, a missing game folder or a bad record must end the program before anything is
// written, and the game folder must be the working directory before the log is opened in it.
// A copy of the program started to show a message box does only that.
// A browser page hands constructors no arguments: there the page has made the game folder the
// working directory before the globals, and main prepares the match.
#ifndef __EMSCRIPTEN__
__attribute__((constructor(101))) void PrepareBeforeGlobals(int argc, char** argv, char**) {
    platform::SdlPlatform::RunMessageBoxHelperIfAsked(argc, argv);
    PrepareMatch(app::PrepareLaunch(argc, argv).options);
}
#endif

// Sets the game up on the in-memory backend for a run without a window; false (after saying
// why) when the engine did not start.
bool SetUpWithoutWindow(platform::HeadlessPlatform* host) {
    platform::SetHost(host);
    GameSetup();
    if (Tavrik.status == READY) return true;
    std::fprintf(stderr, "valdren: the engine did not start: %s\n", StatusTitle(Tavrik.status));
    Tavrik.CleanUp();
    return false;
}

// --replay FILE --headless: the match played on the in-memory backend, its final state printed.
int HeadlessReplay(const Record& record) {
    platform::HeadlessPlatform host;
    if (!SetUpWithoutWindow(&host)) return 1;
    std::printf("%s\n", ReplayWithoutWindow(record).c_str());
    Tavrik.CleanUp();
    return 0;
}

// --headless --computer=both: matches between two computer levels, the tally printed.
int ComputerTournament(const app::Options& options) {
    platform::HeadlessPlatform host;
    if (!SetUpWithoutWindow(&host)) return 1;
    TournamentSetup setup;
    ParseLevel(options.level, &setup.a);
    ParseLevel(options.vsLevel.empty() ? options.level : options.vsLevel, &setup.b);
    setup.matches = options.matches > 0 ? options.matches : 1;
    setup.seed = options.seed;
    setup.scenario = options.scenario > 0 ? options.scenario : 1;
    // A line of progress every 20 matches, on the error stream: the report alone goes out.
    auto progress = [&setup](int m, const TournamentResult& r) {
        if ((m + 1) % 20 == 0 && m + 1 < setup.matches) {
            const SideTally t = r.Total();
            std::fprintf(stderr, "valdren: %d of %d matches: %d wins, %d losses, %d draws\n", m + 1,
                         setup.matches, t.wins, t.losses, t.draws);
        }
    };
    const TournamentResult result = PlayTournament(setup, progress);
    std::fputs(TournamentReport(setup, result).c_str(), stdout);
    Tavrik.CleanUp();
    return 0;
}

// What the command line asks of the computer player: the sides it starts with, its level
// (also what F2 hands a side to) and its seed.
ComputerSettings ComputerSettingsFrom(const app::Options& options) {
    ComputerSettings settings;
    settings.plays[FRIENDLY] = options.computerFriendly;
    settings.plays[ENEMY] = options.computerEnemy;
    ComputerLevel level = ComputerLevel::Normal;
    ParseLevel(options.level, &level);
    settings.level[FRIENDLY] = settings.level[ENEMY] = level;
    settings.seed = options.seed;
    return settings;
}

// "Enemy at normal", "Friendly and Enemy at hard", "Friendly at easy and Enemy at hard", with
// the seed; "neither side" when it plays none (F2 would hand a side over at the level named).
std::string DescribeComputer(const ComputerSettings& s) {
    const char* names[2] = {"Friendly", "Enemy"};
    std::string text;
    if (!s.plays[FRIENDLY] && !s.plays[ENEMY]) {
        text = std::string("neither side (F2 hands a side over at ") + LevelName(s.level[FRIENDLY]);
        if (s.level[ENEMY] != s.level[FRIENDLY])
            text += std::string(" or ") + LevelName(s.level[ENEMY]);
        text += ")";
    } else if (s.plays[FRIENDLY] && s.plays[ENEMY] && s.level[FRIENDLY] == s.level[ENEMY]) {
        text = std::string("Friendly and Enemy at ") + LevelName(s.level[FRIENDLY]);
    } else {
        for (Side side : {FRIENDLY, ENEMY}) {
            if (!s.plays[side]) continue;
            if (!text.empty()) text += " and ";
            text += std::string(names[side]) + " at " + LevelName(s.level[side]);
        }
    }
    return text + ", seed " + std::to_string(s.seed);
}

bool SameComputer(const ComputerSettings& a, const ComputerSettings& b) {
    return RecordedPart(a) == RecordedPart(b);
}

// What the options given with --continue change of the computer's part a record gives.
ComputerSettings OverriddenBy(const app::Options& options, ComputerSettings settings) {
    if (options.computerGiven) {
        settings.plays[FRIENDLY] = options.computerFriendly;
        settings.plays[ENEMY] = options.computerEnemy;
    }
    ComputerLevel level = ComputerLevel::Normal;
    if (options.levelGiven && ParseLevel(options.level, &level)) {
        settings.level[FRIENDLY] = settings.level[ENEMY] = level;
    }
    if (options.seedGiven) settings.seed = options.seed;
    return settings;
}

net::Setup NetworkSetup(const app::Options& options, const MatchStart& start,
                        const MatchRecorder& recorder) {
    net::Setup setup;
    setup.hosting = options.hosting;
    setup.peerHost = options.joinHost;
    setup.port = options.port;
    setup.gameVersion = VALDREN_VERSION;
    setup.script = start.record.get();
    setup.withoutWindow = options.headless;
    setup.frameLog = options.frameLog;
    if (!start.matchesFolder.empty()) setup.recorder = &recorder;
    return setup;
}

// --host or --join with --script FILE --headless: this side's moves from the record, the other
// side's from the network, on the in-memory backend; the final state printed.
int NetworkMatchWithoutWindow(const app::Options& options, const MatchStart& start) {
    platform::HeadlessPlatform host;
    if (!SetUpWithoutWindow(&host)) return 1;
    FrameDriver& driver = TheFrameDriver();
    MatchRecorder recorder;
    MatchProgress progress;
    if (!start.matchesFolder.empty()) recorder.Start(start.matchesFolder, VALDREN_VERSION);
    driver.AddObserver(&recorder);
    driver.AddObserver(&progress);
    std::string error;
    int code = 1;
    std::unique_ptr<net::NetMatch> match =
        net::NetMatch::Start(NetworkSetup(options, start, recorder), &error);
    if (match) {
        driver.SetSource(match.get());
        code = net::PlayWithoutWindow(*match, driver);
        if (code == 0) std::printf("%s\n", MatchSummary(progress).c_str());
        driver.SetSource(nullptr);
        match.reset();
    } else {
        std::fprintf(stderr, "valdren: %s\n", error.c_str());
    }
    recorder.Finish();
    driver.Reset();
    Tavrik.CleanUp();
    return code;
}

// The settings file, read at start; the options of this run override it without being
// written back, and what the player changes while playing (M, full screen, the window's
// size) is written at once.
struct KeptSettings {
    app::SettingsStore store{app::SettingsPath(), [](const std::string& line) {
                                 std::fprintf(stderr, "valdren: %s\n", line.c_str());
                             }};
    const app::Settings& stored = store.Values();

    // The settings for this run: the file's, under the options given.
    void ApplyTo(app::Options* options) const {
        const char* environment = std::getenv("VALDREN_RENDERER");
        if (!options->rendererGiven && !environment) {
            options->renderer = stored.renderer == "accelerated" ? app::RendererOption::Accelerated
                                : stored.renderer == "software"  ? app::RendererOption::Software
                                                                 : app::RendererOption::Auto;
        }
        if (!options->scaleGiven) options->scale = stored.scale;
    }
    SoundSettings Sound(const app::Options& options) const {
        SoundSettings sound;
        sound.volume = options.volume >= 0 ? options.volume : stored.volume;
        sound.muted = options.muted >= 0 ? options.muted != 0 : stored.muted;
        sound.ambient = options.ambient >= 0 ? options.ambient != 0 : stored.ambient;
        return sound;
    }
};

// VALDREN_FRAME_TIMES=N (a whole number from 1 to 100000) reports on standard error how long
// the program works on each frame, after every N frames: the figure compared between the
// desktop and the browser build. Anything else measures nothing.
int FrameWorkReportFrames() {
    const char* value = std::getenv("VALDREN_FRAME_TIMES");
    if (!value || !*value) return 0;
    char* end = nullptr;
    const long frames = std::strtol(value, &end, 10);
    if (*end || frames < 1 || frames > 100000) {
        std::fprintf(stderr, "valdren: VALDREN_FRAME_TIMES=%s is not a number of frames from 1 "
                             "to 100000; no frame times are reported\n", value);
        return 0;
    }
    return static_cast<int>(frames);
}

platform::PresentationSettings Presentation(const app::Options& options) {
    platform::PresentationSettings presentation;
    presentation.renderer = options.renderer == app::RendererOption::Accelerated
                                ? platform::RendererChoice::Accelerated
                            : options.renderer == app::RendererOption::Software
                                ? platform::RendererChoice::Software
                                : platform::RendererChoice::Auto;
    presentation.scaleMode = options.scaleMode == app::ScaleModeOption::Integer
                                 ? platform::ScaleMode::Integer
                                 : platform::ScaleMode::Fit;
    presentation.scale = options.scale;
    return presentation;
}

// The match of the window: its source, recorder and progress, and what it shows beside the game.
struct WindowMatch {
    std::unique_ptr<FrameSource> source;
    net::NetMatch* network = nullptr;
    ReplaySource* replay = nullptr;
    ContinueSource* resumed = nullptr;
    std::string resumedPath;
    ComputerSource* computer = nullptr;
    bool computerRecorded = false;  // the continued record gave the computer's part
    MatchRecorder recorder;
    MatchProgress progress;
    RecordFailureNotice recordFailure;

    // After every shown frame: the lines over the picture, and the end of the source.
    void AfterShownFrame(FrameSource& from) {
        // A match watched rather than played at this keyboard (the network's other side, a
        // replay) is shown while another window has the focus; a hotseat match is not.
        sdl->SetPresentWhileInactive(from.Watched());
        // The lines of the program's own go at the bottom, where the panels and menus are not.
        if (network) SetNotice(NoticePlace::Bottom, network->WaitingLine());
        if (replay) {
            SetNotice(NoticePlace::Bottom, replay->AtEnd()   ? "Replay ended. Escape closes"
                                        : replay->Paused() ? "Replay paused. Space goes on"
                                                           : "Replay");
            if (replay->JustEnded()) {
                std::fprintf(stderr, "valdren: the replay reached the end of the record at frame %lld: %s\n",
                             static_cast<long long>(progress.frames), MatchSummary(progress).c_str());
            }
        }
        if (resumed && resumed->CaughtUp()) {
            std::string against;
            if (computer && (computer->Plays(FRIENDLY) || computer->Plays(ENEMY))) {
                against = "; the computer plays " + DescribeComputer(computer->Settings());
            }
            std::fprintf(stderr, "valdren: resumed the match of %s at frame %lld (turn %d)%s\n",
                         resumedPath.c_str(), static_cast<long long>(progress.frames),
                         progress.turn, against.c_str());
            resumed = nullptr;
        }
        recordFailure.AfterShownFrame(recorder, progress.turn);
        if (from.Finished() && Tavrik.window && !closing) {
            closing = true;
            const std::string message = from.FinishMessage();
            if (!message.empty()) {
                platform::Host().MessageBox(Tavrik.window, message.c_str(), "Valdren", win::MB_OK);
            }
            platform::Host().DestroyWindow(Tavrik.window);
        }
    }
    // Once a continued record is caught up: the options given override the computer's part the
    // record gave, saying so, and the record keeps what holds from here (a record without a
    // part goes on as the options say, as it always did).
    void ContinueComputer(const app::Options& options) {
        const ComputerSettings recorded = computer->Settings();
        if (!computerRecorded) {
            recorder.RecordComputer(RecordedPart(recorded));
            return;
        }
        const ComputerSettings wanted = OverriddenBy(options, recorded);
        if (SameComputer(wanted, recorded)) return;
        std::fprintf(
            stderr,
            "valdren: the record's computer played %s; as the command line asks, it plays %s\n",
            DescribeComputer(recorded).c_str(), DescribeComputer(wanted).c_str());
        computer->Adopt(wanted);
        recorder.RecordComputer(RecordedPart(wanted));
    }

    bool closing = false;
    platform::SdlPlatform* sdl = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
    platform::SdlPlatform::RunMessageBoxHelperIfAsked(argc, argv);
    const app::Launch& launch = app::PrepareLaunch(argc, argv);  // done before the globals
#ifdef __EMSCRIPTEN__
    PrepareMatch(launch.options);
#endif
    const app::Options& options = launch.options;
    MatchStart& start = TheMatchStart();
    const bool network = options.hosting || !options.joinHost.empty();
    if (options.headless && network) return NetworkMatchWithoutWindow(options, start);
    if (options.headless && options.computerFriendly && options.computerEnemy) {
        return ComputerTournament(options);
    }
    if (options.headless) return HeadlessReplay(*start.record);

    platform::SdlPlatform sdl;
    sdl.SetApplicationName("Valdren", "valdren");
    sdl.SetIcon(kValdrenIcon, kValdrenIconSize);
    KeptSettings settings;
    app::Options run = options;
    settings.ApplyTo(&run);
    platform::PresentationSettings presentation = Presentation(run);
#ifndef __EMSCRIPTEN__
    // A page may take the full screen only when the player asks, with a click or a key.
    presentation.fullScreen = settings.stored.fullScreen;
#endif
    sdl.SetPresentation(presentation);
    sdl.SetFrameWorkReport(FrameWorkReportFrames());
    platform::SetHost(&sdl);
    sdl.SetFullScreenChanged([&settings](bool on) { settings.store.SetFullScreen(on); });

    WindowMatch match;
    match.sdl = &sdl;
    FrameDriver& driver = TheFrameDriver();
    if (!options.replayFile.empty()) {
        auto replay = std::make_unique<ReplaySource>(*start.record);
        match.replay = replay.get();
        match.source = std::move(replay);
    } else {
        if (options.continueMatch) {
            match.recorder.Resume(start.path, *start.record);
            auto resumed = std::make_unique<ContinueSource>(*start.record);
            match.resumed = resumed.get();
            match.resumedPath = start.path;
            match.source = std::move(resumed);
        } else if (!start.matchesFolder.empty()) {
            match.recorder.Start(start.matchesFolder, VALDREN_VERSION);
        }
        driver.AddObserver(&match.recorder);
    }
    if (network) {
        std::string error;
        std::unique_ptr<net::NetMatch> net =
            net::NetMatch::Start(NetworkSetup(options, start, match.recorder), &error);
        if (!net) {
            std::fprintf(stderr, "valdren: %s\n", error.c_str());
            return 1;
        }
        match.network = net.get();
        match.source = std::move(net);
    }
    driver.AddObserver(&match.progress);
    // The computer player sits in front of live play or a continued match, so that F2 can hand
    // a side over in any hotseat match; a record caught up passes it untouched.
    LiveSource live;
    std::unique_ptr<ComputerSource> computer;
    if (options.replayFile.empty() && !network) {
        auto* continued = dynamic_cast<ContinueSource*>(match.source.get());
        std::function<bool()> recorded;
        if (continued) recorded = [continued] { return !continued->CaughtUp(); };
        app::Options computerOptions = options;
        if (!options.levelGiven && !settings.stored.level.empty()) {
            computerOptions.level = settings.stored.level;  // the level kept in the settings
        }
        computer = std::make_unique<ComputerSource>(continued ? match.source.get() : &live,
                                                    ComputerSettingsFrom(computerOptions), recorded);
        match.computer = computer.get();
        if (continued) {
            // The record's part holds from the frame it was given on, F2 hand-overs after it.
            continued->OnRecordedComputer([&match](const RecordedComputer& part) {
                ComputerSettings settings = match.computer->Settings();
                ApplyRecordedPart(part, &settings);
                match.computer->Adopt(settings);
                match.computerRecorded = true;
            });
            continued->OnCaughtUp([&match, &options] { match.ContinueComputer(options); });
        } else {
            match.recorder.RecordComputer(RecordedPart(computer->Settings()));
        }
    }
    driver.SetSource(computer ? computer.get() : match.source.get());

    // The sound watches the frames as the recorder does; M never reaches the game. A fast
    // replay and a resumed match's catching up are not heard.
    MatchSound sound(settings.Sound(options));
    auto* resumed = dynamic_cast<ContinueSource*>(match.source.get());
    sound.SetQuiet([&match, resumed] {
        return (match.replay && match.replay->Fast()) || (resumed && !resumed->CaughtUp());
    });
    driver.AddObserver(&sound);
    sdl.SetMuteKey([&sound, &settings] {
        sound.ToggleMute();
        settings.store.SetMuted(sound.Muted());
    });
    driver.SetAfterShownFrame([&match, &sound](FrameSource& from) {
        match.AfterShownFrame(from);
        sound.AfterShownFrame();
    });

    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    // The engine's loop runs the game's set-up and frames.
    RegisterLoopCallbacks({GameSetup, GameFrame});
    const int code = WinMain(reinterpret_cast<platform::InstanceHandle>(&sdl), 0,
                             commandLine.data(), win::SW_SHOWNORMAL);
    const bool endedBadly = match.network && match.network->EndedBadly();
    // A window the player resized to another multiple of the picture opens at that size next;
    // a window the screen kept smaller than asked is no change of the player's.
    const int scale = sdl.WindowScale();
    if (scale > 0 && scale != sdl.OpeningScale()) settings.store.SetScale(scale);
    driver.Reset();
    computer.reset();
    match.source.reset();  // a network match says goodbye and releases ENet here
    match.recorder.Finish();
    return endedBadly ? 1 : code;
}
