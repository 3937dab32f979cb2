#include "headless_runs.h"

#include <cstdio>
#include <memory>
#include <string>

#include "frame_driver.h"
#include "game_state.h"
#include "match_progress.h"
#include "match_recorder.h"
#include "net_match.h"
#include "platform/headless_platform.h"
#include "record_sources.h"
#include "scenario_play.h"
#include "tournament.h"
#include "version.h"
#include "windx.h"

namespace app {

namespace {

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
int ComputerTournament(const Options& options) {
    platform::HeadlessPlatform host;
    if (!SetUpWithoutWindow(&host)) return 1;
    TournamentSetup setup;
    ParseLevel(options.level, &setup.a);
    ParseLevel(options.vsLevel.empty() ? options.level : options.vsLevel, &setup.b);
    setup.matches = options.matches > 0 ? options.matches : 1;
    setup.seed = options.seed;
    setup.scenario = StartScenarioIndex() + 1;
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

// --host or --join with --script FILE --headless: this side's moves from the record, the other
// side's from the network, on the in-memory backend; the final state printed.
int NetworkMatchWithoutWindow(const Options& options, const MatchStart& start) {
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
    std::unique_ptr<net::NetMatch> match = net::NetMatch::Start(
        NetworkSetup(options, start, recorder, AidsAtStart(options, -1, false)), &error);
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

}  // namespace

int RunHeadless(const Options& options, const MatchStart& start) {
    if (options.Networked()) {
        return NetworkMatchWithoutWindow(options, start);
    }
    if (options.computerFriendly && options.computerEnemy) return ComputerTournament(options);
    return HeadlessReplay(*start.record);
}

}  // namespace app
