// What the command line asks of the match, settled before the game's global objects exist:
// where new records go, and the record continued, replayed or played as a network side's
// script, read and checked against this game.
#pragma once

#include <memory>
#include <string>

#include "match_record.h"
#include "match_recorder.h"
#include "net_match.h"
#include "options.h"

namespace app {

struct MatchStart {
    std::string matchesFolder;  // where new records go; empty when none can be kept
    std::string path;           // the record resumed or replayed
    std::unique_ptr<Record> record;
    std::string relayUrl;     // the relay of a match through one: the option's or the one kept
    std::string tokenFolder;  // where the side tokens of matches through a relay are kept
};

// Made on first use, before the globals, and so destroyed after them.
MatchStart& TheMatchStart();

// Settles TheMatchStart() for the options. A record that cannot be played ends the program
// before anything is written, debug.txt included; so does --continue without a match to
// continue.
void PrepareMatch(const Options& options);

// The network match --host or --join asks for, recorded by `recorder` where records are kept;
// `aids` is this side's choice, which holds for both sides when this side chooses the match.
net::Setup NetworkSetup(const Options& options, const MatchStart& start, MatchRecorder& recorder,
                        bool aids);

}  // namespace app
