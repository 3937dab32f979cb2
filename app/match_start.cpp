#include "match_start.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "match_files.h"
#include "record_sources.h"
#include "settings.h"
#include "scenario_choice.h"
#include "scenario_play.h"
#include "state_folder.h"
#include "version.h"

namespace app {

namespace {

[[noreturn]] void Refuse(const std::string& line) {
    std::fprintf(stderr, "valdren: %s\n", line.c_str());
    std::exit(1);
}

// The relay of a match played by code: the one given, which is kept in the settings file for
// the next time (only that key is written), or the one kept there. Where the side tokens go,
// which bring a player back to its match.
void KeepRelay(const Options& options, MatchStart* start) {
    const std::string path = SettingsPath();
    Settings settings;
    std::vector<std::string> warnings;
    if (!path.empty()) LoadSettings(path, &settings, &warnings);
    for (const std::string& warning : warnings)
        std::fprintf(stderr, "valdren: %s\n", warning.c_str());
    start->relayUrl = options.relayUrl.empty() ? settings.relay : options.relayUrl;
    if (start->relayUrl.empty()) {
        Refuse(
            "no relay is known yet: give its address once with --relay=ws://HOST:PORT; it "
            "is kept for the next time");
    }
    if (!options.relayUrl.empty() && options.relayUrl != settings.relay && !path.empty()) {
        settings.relay = options.relayUrl;
        std::string error;
        if (WriteSetting(path, SettingKey::Relay, settings, &error) != SettingWritten::Written)
            std::fprintf(stderr, "valdren: the relay's address is not kept: %s\n", error.c_str());
    }
    std::string error;
    start->tokenFolder = StateFolder("relay", &error);
    if (start->tokenFolder.empty())
        std::fprintf(stderr, "valdren: a lost connection cannot be resumed: %s\n", error.c_str());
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

}  // namespace

MatchStart& TheMatchStart() {
    static MatchStart start;
    return start;
}

void PrepareMatch(const Options& options) {
    MatchStart& start = TheMatchStart();
    std::string error, warning;
    const bool network = options.Networked();
    const bool fresh = options.replayFile.empty() && options.continueFile.empty() &&
                       !options.continueMatch && options.scriptFile.empty();
    if (network) {
        // Both sides must walk the same scenarios, so a network match plays the built-in ones.
        std::string reason;
        if (!ChooseMatchScenarios(ListScenarios({}), options.scenario, &reason)) Refuse(reason);
        if (StartScenarioIndex() != 0) {
            Refuse("a network match starts on the first scenario; Next Map leads to the second");
        }
    } else if (fresh) {
        std::string reason;
        if (!ChooseMatchScenarios(AllScenarios(), options.scenario, &reason)) Refuse(reason);
    }
    if (network) {
        if (options.Relayed()) KeepRelay(options, &start);
        start.matchesFolder = StateFolder("matches", &error);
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
        start.matchesFolder = StateFolder("matches", &error);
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
    // A replayed or continued match walks the scenarios it was played on, as the record holds
    // them, whatever the folders hold now.
    if (!network) {
        RecordedScenarios recorded = ScenariosOfRecord(*start.record);
        SetMatchScenarios(std::move(recorded.added), recorded.start);
    }
    if (!warning.empty())
        std::fprintf(stderr, "valdren: %s: %s\n", start.path.c_str(), warning.c_str());
}

net::Setup NetworkSetup(const Options& options, const MatchStart& start,
                        const MatchRecorder& recorder) {
    net::Setup setup;
    setup.hosting = options.hosting;
    setup.peerHost = options.joinHost;
    setup.port = options.port;
    setup.gameVersion = VALDREN_VERSION;
    setup.script = start.record.get();
    setup.withoutWindow = options.headless;
    setup.frameLog = options.frameLog;
    if (options.Relayed()) {
        setup.relayUrl = start.relayUrl;
        setup.relayOpen = options.create               ? OPEN_CREATE
                          : options.quick              ? OPEN_QUICK
                          : !options.watchCode.empty() ? OPEN_WATCH
                                                       : OPEN_JOIN;
        setup.code = options.watchCode.empty() ? options.matchCode : options.watchCode;
        setup.tokenFolder = start.tokenFolder;
    }
    if (!start.matchesFolder.empty()) setup.recorder = &recorder;
    return setup;
}

}  // namespace app
