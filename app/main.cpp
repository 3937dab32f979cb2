// The program: the engine's entry point on the SDL backend, after the command line; a match is
// recorded as it is played, or resumed or replayed from a record, or played over the network.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "launch.h"
#include "match_files.h"
#include "match_session.h"
#include "net_match.h"
#include "platform/headless_platform.h"
#include "platform/sdl/sdl_platform.h"
#include "valdren_icon.h"
#include "state_folder.h"
#include "version.h"
#include "windx.h"

namespace {

// What the command line asks of the match, settled before the global objects exist.
struct MatchStart {
    std::string matchesFolder;  // where new records go; empty when none can be kept
    std::string path;           // the record resumed or replayed
    std::unique_ptr<Record> record;
};

MatchStart& TheMatchStart() {
    static MatchStart* start = new MatchStart;  // made before the globals, kept to the end
    return *start;
}

[[noreturn]] void Refuse(const std::string& line) {
    std::fprintf(stderr, "valdren: %s\n", line.c_str());
    std::exit(1);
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
    } else {
        start.path = options.replayFile;
    }
    start.record = matches::LoadRecordForGame(start.path, VALDREN_VERSION, &error, &warning);
    if (!start.record) Refuse(start.path + ": " + error);
    if (!warning.empty()) std::fprintf(stderr, "valdren: %s: %s\n", start.path.c_str(), warning.c_str());
}

// Runs before the global objects are constructed (glibc hands constructors the program's
// arguments), because the log object creates debug.txt as it is constructed: --help, a bad
// option, a missing game folder or a bad record must end the program before anything is
// written, and the game folder must be the working directory before the log is opened in it.
// A copy of the program started to show a message box does only that.
__attribute__((constructor(101))) void PrepareBeforeGlobals(int argc, char** argv, char**) {
    platform::SdlPlatform::RunMessageBoxHelperIfAsked(argc, argv);
    PrepareMatch(app::PrepareLaunch(argc, argv).options);
}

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
int ReplayWithoutWindow(const Record& record) {
    platform::HeadlessPlatform host;
    if (!SetUpWithoutWindow(&host)) return 1;
    std::printf("%s\n", matches::ReplayWithoutWindow(record).c_str());
    Tavrik.CleanUp();
    return 0;
}

net::Setup NetworkSetup(const app::Options& options, const MatchStart& start) {
    net::Setup setup;
    setup.hosting = options.hosting;
    setup.peerHost = options.joinHost;
    setup.port = options.port;
    setup.gameVersion = VALDREN_VERSION;
    setup.script = start.record.get();
    setup.withoutWindow = options.headless;
    setup.frameLog = options.frameLog;
    setup.recordsFolder = start.matchesFolder;
    return setup;
}

// --host or --join with --script FILE --headless: this side's moves from the record, the other
// side's from the network, on the in-memory backend; the final state printed.
int NetworkMatchWithoutWindow(const app::Options& options, const MatchStart& start) {
    platform::HeadlessPlatform host;
    if (!SetUpWithoutWindow(&host)) return 1;
    if (!start.matchesFolder.empty()) matches::StartRecording(start.matchesFolder, VALDREN_VERSION);
    std::string error;
    int code = 1;
    if (net::Start(NetworkSetup(options, start), &error)) {
        code = net::PlayWithoutWindow();
    } else {
        std::fprintf(stderr, "valdren: %s\n", error.c_str());
    }
    net::Finish();
    matches::FinishRecording();
    net::ResetNetMatch();
    Tavrik.CleanUp();
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    platform::SdlPlatform::RunMessageBoxHelperIfAsked(argc, argv);
    const app::Launch& launch = app::PrepareLaunch(argc, argv);  // done before the globals
    MatchStart& start = TheMatchStart();
    const bool network = launch.options.hosting || !launch.options.joinHost.empty();
    if (launch.options.headless && network) return NetworkMatchWithoutWindow(launch.options, start);
    if (launch.options.headless) return ReplayWithoutWindow(*start.record);

    platform::SdlPlatform sdl;
    sdl.SetApplicationName("Valdren", "valdren");
    sdl.SetIcon(kValdrenIcon, kValdrenIconSize);
    platform::PresentationSettings presentation;
    presentation.renderer = launch.options.renderer == app::RendererOption::Accelerated
                                ? platform::RendererChoice::Accelerated
                            : launch.options.renderer == app::RendererOption::Software
                                ? platform::RendererChoice::Software
                                : platform::RendererChoice::Auto;
    presentation.scaleMode = launch.options.scaleMode == app::ScaleModeOption::Integer
                                 ? platform::ScaleMode::Integer
                                 : platform::ScaleMode::Fit;
    presentation.scale = launch.options.scale;
    sdl.SetPresentation(presentation);
    platform::SetHost(&sdl);
    if (!launch.options.replayFile.empty()) {
        matches::StartReplay(std::move(start.record));
    } else if (launch.options.continueMatch) {
        matches::StartContinue(start.path, std::move(start.record));
    } else if (!start.matchesFolder.empty()) {
        matches::StartRecording(start.matchesFolder, VALDREN_VERSION);
    }
    if (network) {
        std::string error;
        if (!net::Start(NetworkSetup(launch.options, start), &error)) {
            std::fprintf(stderr, "valdren: %s\n", error.c_str());
            return 1;
        }
    }
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    const int code = WinMain(reinterpret_cast<platform::InstanceHandle>(&sdl), 0,
                             commandLine.data(), win::SW_SHOWNORMAL);
    net::Finish();
    matches::FinishRecording();
    if (net::EndedBadly()) return 1;
    return code;
}
