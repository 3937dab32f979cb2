#include "match_start.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "aids.h"
#include "game_state.h"
#include "match_files.h"
#include "record_sources.h"
#include "scenario_choice.h"
#include "scenario_list.h"
#include "scenario_play.h"
#include "settings.h"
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

// The scenario a network match starts on and those after it, as many as a handshake carries:
// Next Map only goes forward, so the ones before it are never reached.
void KeepWhatAHandshakeHolds() {
    const std::vector<Scenario>& list = MatchScenarios();
    const size_t builtIn = BuiltInScenarios().size();
    const size_t start = static_cast<size_t>(StartScenarioIndex());
    const size_t from = std::max(builtIn, start);
    if (list.size() - from <= NET_MAX_SCENARIOS && from == builtIn) return;
    const size_t to = std::min(list.size(), from + NET_MAX_SCENARIOS);
    std::vector<Scenario> kept(list.begin() + static_cast<ptrdiff_t>(from),
                               list.begin() + static_cast<ptrdiff_t>(to));
    SetMatchScenarios(std::move(kept), static_cast<int32_t>(std::min(start, builtIn)));
}

// The other side's choice, taken before the first frame: the game starts on its scenario as
// if it had been set up on it, the record says so, and its aids are shown. Why it cannot be
// played here, when it cannot.
std::string AdoptChoice(const NetChoice& choice, MatchRecorder* recorder) {
    // The plain start is the one this side was set up on: nothing is read again, so the log
    // holds what it always did.
    if (choice.Plain() && StartScenarioIndex() == 0 &&
        MatchScenarios().size() == BuiltInScenarios().size())
        return "";
    // The message's reader checked the rest; the pictures are this game folder's.
    for (const Scenario& s : choice.added) {
        const std::vector<ScenarioProblem> missing = MissingPictures(s);
        if (!missing.empty()) return "scenario " + s.name + ": " + missing[0].text;
    }
    SetMatchScenarios(choice.added, choice.start);
    StartOnScenario(StartScenarioIndex());
    recorder->StartsOn(StartScenarioIndex());
    SetAidsShown(choice.aids);
    if (!choice.Plain()) {
        const Scenario& start = MatchScenarios()[static_cast<size_t>(StartScenarioIndex())];
        std::fprintf(stderr, "valdren: the other side chose scenario %s (%s), aids %s\n",
                     start.name.c_str(), start.title.c_str(), choice.aids ? "on" : "off");
    }
    return "";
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
        // Both sides walk the scenarios the choosing side names in its handshake: without
        // --scenario, the built-in two, as a network match always did; with it, its whole list.
        // The other side plays the built-in ones until the handshake says otherwise.
        std::string reason;
        const bool chosen = !options.scenario.empty();
        if (!ChooseMatchScenarios(chosen ? AllScenarios() : ListScenarios({}), options.scenario,
                                  &reason))
            Refuse(reason);
        KeepWhatAHandshakeHolds();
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

net::Setup NetworkSetup(const Options& options, const MatchStart& start, MatchRecorder& recorder,
                        bool aids) {
    net::Setup setup;
    const std::vector<Scenario>& list = MatchScenarios();
    setup.choice.aids = aids;
    setup.choice.start = StartScenarioIndex();
    setup.choice.added.assign(list.begin() + static_cast<ptrdiff_t>(BuiltInScenarios().size()),
                              list.end());
    setup.adopt = [&recorder](const NetChoice& choice) { return AdoptChoice(choice, &recorder); };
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
