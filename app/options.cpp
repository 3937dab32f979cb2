/*
 * Turns the command line into an Options value, or into one line saying why it cannot, and prints
 * the help from the same table. kOptions drives getopt's long and short tables, the matching of
 * abbreviations, the help text and the storing of values. ParseOptions looks for ambiguous
 * abbreviations first, lets getopt_long scan and applies rows as they come, then reads --join as a
 * match code when --relay is given, and last asks Conflict whether the set makes sense.
 * ApplyRendererEnvironment and AidsAtStart read marks that this parse leaves in Options, so they
 * belong after it.
 */
#include "options.h"

#include <arpa/inet.h>
#include <getopt.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "computer_levels.h"
#include "relay_messages.h"
#include "scenario_list.h"
#include "version.h"

namespace app {

namespace {

// LongOptions turns these into getopt's own constants. Optional accepts a value only when it is
// attached with '=', which is why Unexpected looks for a stray word after such an option.
enum class Argument { None, Required, Optional };

// Applies an option's value; false with a reason (without the option's name) when the value
// is not acceptable.
using Apply = bool (*)(Options& options, const char* value, std::string* why);

// One option, whole: adding a row to kOptions is enough for it to be parsed, abbreviated and shown
// in the help. Rules about its use together with other options go into the conflict functions
// below.
struct OptionRow {
    const char* name;
    char shortName;  // 0 for none
    Argument argument;
    const char* valueName;  // for the help text
    // Wrapped breaks this text at its spaces, so it is written as one run without line breaks of
    // its own.
    const char* help;
    // The value is null for an option without one and for an optional value left out, so a row
    // with Argument::Optional has to test it before use.
    Apply apply;
};

bool NotEmpty(const char* value, std::string* why) {
    if (value && *value) return true;
    *why = "an empty value";
    return false;
}

// A port number, 1 to 65535, in decimal digits only.
bool ParsePort(const std::string& text, uint16_t* port, std::string* why) {
    // Five digits at most keep std::stoul far from overflow, and it runs only once the text is
    // known to be digits, so it cannot throw. "99999" passes the digit test and fails the range
    // test; "07207" is accepted as 7207.
    unsigned long value = 0;
    bool digits = !text.empty() && text.size() <= 5;
    for (char c : text) digits = digits && c >= '0' && c <= '9';
    if (digits) value = std::stoul(text);
    if (!digits || value < 1 || value > 65535) {
        *why = "the port must be a number from 1 to 65535";
        return false;
    }
    *port = static_cast<uint16_t>(value);
    return true;
}

// An IPv6 address, bracketed or bare, with or without a zone ("fe80::1%eth0").
bool IsIpv6(const std::string& text) {
    // The bracket is enough to decide: the rest is not checked, since the caller refuses the text
    // either way. Reading text[0] is fine here because ParseJoin has already turned an empty value
    // away.
    if (text[0] == '[') return true;
    // inet_pton does not accept a zone, so "fe80::1%eth0" is tested as "fe80::1". Without a '%',
    // find gives npos and substr keeps the whole text.
    const std::string address = text.substr(0, text.find('%'));
    in6_addr parsed;
    return inet_pton(AF_INET6, address.c_str(), &parsed) == 1;
}

// HOST or HOST:PORT. The network library speaks IPv4 only, so an IPv6 address is named as
// such instead of failing later as an unknown host.
bool ParseJoin(Options& o, const char* value, std::string* why) {
    if (!NotEmpty(value, why)) return false;
    std::string text = value;
    // This test comes before the colons are counted: "::1" would otherwise be refused for having
    // more than one ':', which hides the real reason.
    if (IsIpv6(text)) {
        *why = "IPv6 addresses cannot be used: the network library (ENet 1.3) speaks IPv4 only";
        return false;
    }
    if (std::count(text.begin(), text.end(), ':') > 1) {
        *why = "more than one ':' (write HOST or HOST:PORT)";
        return false;
    }
    const size_t colon = text.find(':');
    if (colon != std::string::npos) {
        if (!ParsePort(text.substr(colon + 1), &o.port, why)) return false;
        text.resize(colon);
    }
    // Reached by a value such as ":7300", whose port is fine but whose host part is cut down to
    // nothing.
    if (text.empty()) {
        *why = "no host before the port";
        return false;
    }
    // With --relay this text is really a match code. It has no colon, so it arrives here whole,
    // and ParseOptions moves it to matchCode once it knows that --relay was given.
    o.joinHost = text;
    return true;
}

// Shared by --renderer and ApplyRendererEnvironment, so the reason names neither; each caller puts
// its own source in front. *out is left alone when the word is not known.
bool ReadRenderer(const char* value, RendererOption* out, std::string* why) {
    const std::string v = value ? value : "";
    if (v == "auto")
        *out = RendererOption::Auto;
    else if (v == "accelerated")
        *out = RendererOption::Accelerated;
    else if (v == "software")
        *out = RendererOption::Software;
    else {
        *why = "use auto, accelerated or software";
        return false;
    }
    return true;
}

// An option whose value is a path or a name, kept as written; it must not be empty.
template <std::string Options::*field>
bool SetText(Options& options, const char* value, std::string* why) {
    if (!NotEmpty(value, why)) return false;
    options.*field = value;
    return true;
}

// --- The computer player ----------------------------------------------------------------

// A whole number from low to high, in decimal digits only.
bool ParseWhole(const char* value, uint64_t low, uint64_t high, uint64_t* out, std::string* why) {
    const std::string text = value ? value : "";
    // Nineteen digits always fit in 64 unsigned bits (the largest such number is below
    // 18446744073709551615), so std::stoull cannot overflow. A sign, a space or a point makes the
    // text fail as not being digits.
    bool digits = !text.empty() && text.size() <= 19;
    for (char c : text) digits = digits && c >= '0' && c <= '9';
    const uint64_t n = digits ? std::stoull(text) : 0;
    // The digit test stays in this condition because n is 0 for bad text, and 0 is inside the
    // range when low is 0, as it is for --seed.
    if (!digits || n < low || n > high) {
        *why = "use a whole number from " + std::to_string(low) + " to " + std::to_string(high);
        return false;
    }
    *out = n;
    return true;
}

// Used for both --level and --vs-level. The accepted words come from IsComputerLevel, so the
// wording of the reason has to be kept in step with that list by hand.
bool ReadLevel(const char* value, std::string* out, std::string* why) {
    const std::string v = value ? value : "";
    if (!IsComputerLevel(v)) {
        *why = "use easy, normal or hard (or random or greedy, the baselines)";
        return false;
    }
    *out = v;
    return true;
}

// The order of rows matters in three places: getopt_long reports a long option by its index here,
// the help prints them in this order, and messages list candidates in it. The lambdas capture
// nothing, so they convert to Apply and the table can be constexpr.
constexpr OptionRow kOptions[] = {
    {"help", 'h', Argument::None, nullptr, "show this help and exit",
     [](Options& o, const char*, std::string*) { return o.help = true; }},
    {"version", 0, Argument::None, nullptr, "show the version and exit",
     [](Options& o, const char*, std::string*) { return o.version = true; }},
    {"data", 0, Argument::Required, "DIR",
     "play the game folder DIR (with chars/, maps/ and images/) instead of the installed one",
     SetText<&Options::dataFolder>},
    {"continue", 0, Argument::Optional, "FILE",
     "resume the last match where it was left (from its record), or the match of the record FILE",
     [](Options& o, const char* v, std::string* why) {
         o.continueMatch = true;
         // A bare --continue leaves continueFile as it was, and continueMatch alone asks for the
         // last match. "--continue=" does pass a value, an empty one, and SetText refuses it.
         return !v || SetText<&Options::continueFile>(o, v, why);
     }},
    {"replay", 0, Argument::Required, "FILE", "play the match record FILE back in the window",
     SetText<&Options::replayFile>},
    {"headless", 0, Argument::None, nullptr,
     "no window: with --replay, play the record as fast as possible and print the final state; "
     "with --computer=both, play a tournament; with --host or --join and --script, play the "
     "script's side",
     [](Options& o, const char*, std::string*) { return o.headless = true; }},
    {"host", 0, Argument::Optional, "PORT",
     "wait for an opponent to join over the network (port 7207 unless PORT) and play Friendly",
     [](Options& o, const char* v, std::string* why) {
         o.hosting = true;
         // The port is optional here: a bare --host marks the side as hosting and leaves o.port
         // unchanged.
         return !v || ParsePort(v, &o.port, why);
     }},
    {"join", 0, Argument::Required, "HOST[:PORT]",
     "join the match hosted at HOST (an IPv4 address or name; port 7207 unless PORT) and play "
     "Enemy; with --relay, join (or come back to) the match whose code was shared",
     ParseJoin},
    {"relay", 0, Argument::Required, "URL",
     "play through the relay server at URL (ws://HOST:PORT, or wss://HOST through TLS), with "
     "--create, --join=CODE, --quick or --watch=CODE; the address is kept for the next time",
     SetText<&Options::relayUrl>},
    {"create", 0, Argument::None, nullptr,
     "ask the relay for a new match, show its code and wait for the friend who joins with it; "
     "play Friendly",
     [](Options& o, const char*, std::string*) { return o.create = true; }},
    {"quick", 0, Argument::None, nullptr,
     "play whoever else waits at the relay with the same game data",
     [](Options& o, const char*, std::string*) { return o.quick = true; }},
    {"watch", 0, Argument::Required, "CODE",
     "watch the match CODE at the relay from its first frame, playing no side",
     [](Options& o, const char* v, std::string* why) {
         // NormalizeMatchCode signals a code it does not accept with an empty string, so the
         // stored value doubles as the result of the check.
         o.watchCode = NormalizeMatchCode(v ? v : "");
         if (o.watchCode.empty()) *why = "a match code is eight letters and digits, XXXX-XXXX";
         return !o.watchCode.empty();
     }},
    {"script", 0, Argument::Required, "FILE",
     "with --host, --join, --create or --quick: play this side's moves from the match record FILE, "
     "then the keys",
     SetText<&Options::scriptFile>},
    {"frame-log", 0, Argument::Required, "FILE",
     "with --host or --join: write when each frame was played to FILE (to measure the lag)",
     SetText<&Options::frameLog>},
    {"renderer", 0, Argument::Required, "WHICH",
     "auto (default), accelerated (a GPU renderer) or software (no GL at all)",
     [](Options& o, const char* v, std::string* why) {
         // Recorded apart from the value so that an explicit "auto" still counts:
         // ApplyRendererEnvironment then leaves the choice alone, and TournamentConflict can
         // refuse it.
         o.rendererGiven = true;
         return ReadRenderer(v, &o.renderer, why);
     }},
    {"scale-mode", 0, Argument::Required, "MODE",
     "fit (default: as large as the window allows) or integer (whole multiples only)",
     [](Options& o, const char* v, std::string* why) {
         const std::string mode = v ? v : "";
         o.scaleModeGiven = true;
         if (mode == "fit")
             o.scaleMode = ScaleModeOption::Fit;
         else if (mode == "integer")
             o.scaleMode = ScaleModeOption::Integer;
         else {
             *why = "use fit or integer";
             return false;
         }
         return true;
     }},
    {"scale", 0, Argument::Required, "N", "open the window at N times 720 x 720 (N from 1 to 8)",
     [](Options& o, const char* v, std::string* why) {
         const std::string n = v ? v : "";
         // The value is compared as one character, which works only while kMaxScale is a single
         // digit. "08" and "10" both fail on their length. The help text above spells the limit
         // out and must change along with the constant.
         if (n.size() != 1 || n[0] < '1' || n[0] > '0' + kMaxScale) {
             *why = "use a whole number from 1 to " + std::to_string(kMaxScale);
             return false;
         }
         o.scale = n[0] - '0';
         o.scaleGiven = true;
         return true;
     }},

    // --- sound ------------------------------------------------------------------------------
    {"volume", 0, Argument::Required, "N",
     "sound volume from 0 (silent) to 100 (the default), for this run",
     [](Options& o, const char* v, std::string* why) {
         const std::string n = v ? v : "";
         bool digits = !n.empty() && n.size() <= 3;
         for (char c : n) digits = digits && c >= '0' && c <= '9';
         // std::stoi runs only after the digit test has passed, because || stops at the first true
         // side; on other text it would throw. Three digits cannot overflow an int, and "007" is
         // read as 7.
         if (!digits || std::stoi(n) > 100) {
             *why = "use a whole number from 0 to 100";
             return false;
         }
         o.volume = std::stoi(n);
         return true;
     }},
    {"mute", 0, Argument::None, nullptr, "start with the sound off (M switches it on and off)",
     [](Options& o, const char*, std::string*) { return (o.muted = 1) != 0; }},
    {"ambient", 0, Argument::Required, "on|off",
     "the battlefield's quiet ambient loop on or off, for this run",
     [](Options& o, const char* v, std::string* why) {
         const std::string w = v ? v : "";
         if (w != "on" && w != "off") {
             *why = "use on or off";
             return false;
         }
         // Stores 1 or 0. A negative value stands for an option that was not given, which is how
         // the conflict rules and AidsAtStart tell "off" from silence.
         o.ambient = w == "on";
         return true;
     }},
    // --- aids and pace ---------------------------------------------------------------------
    {"aids", 0, Argument::Required, "on|off",
     "the player's aids (hit points, forecast, reach, turn line) on or off, for this run (A "
     "switches them)",
     [](Options& o, const char* v, std::string* why) {
         const std::string w = v ? v : "";
         if (w != "on" && w != "off") {
             *why = "use on or off";
             return false;
         }
         o.aids = w == "on";
         return true;
     }},
    {"pace", 0, Argument::Required, "PACE",
     "how fast the computer plays its turn: watch, fast (default) or instant, for this run",
     [](Options& o, const char* v, std::string* why) {
         const std::string w = v ? v : "";
         if (w != "watch" && w != "fast" && w != "instant") {
             *why = "use watch, fast or instant";
             return false;
         }
         o.pace = w;
         return true;
     }},
    // --- The computer player ------------------------------------------------------------
    {"computer", 0, Argument::Optional, "SIDE",
     "the computer plays Enemy, or SIDE: enemy, friendly or both (F2 hands a side over in play)",
     [](Options& o, const char* v, std::string* why) {
         const std::string side = v ? v : "enemy";
         if (side != "enemy" && side != "friendly" && side != "both") {
             *why = "use enemy, friendly or both";
             return false;
         }
         // Each side plays unless the other one alone was named: "enemy" gives false and true,
         // "friendly" true and false, "both" true twice. Both flags are assigned every time, so a
         // second --computer replaces the first instead of adding to it.
         o.computerFriendly = side != "enemy";
         o.computerEnemy = side != "friendly";
         o.computerGiven = true;
         return true;
     }},
    {"level", 0, Argument::Required, "LEVEL",
     "the computer's strength: easy, normal (default) or hard",
     [](Options& o, const char* v, std::string* why) {
         o.levelGiven = true;
         return ReadLevel(v, &o.level, why);
     }},
    {"vs-level", 0, Argument::Required, "LEVEL",
     "with --headless --computer=both: the level that plays against --level",
     [](Options& o, const char* v, std::string* why) { return ReadLevel(v, &o.vsLevel, why); }},
    {"matches", 0, Argument::Required, "N",
     "with --headless --computer=both: play N matches and print the tally",
     [](Options& o, const char* v, std::string* why) {
         uint64_t n = 0;
         // The lower limit of 1 lets ComputerConflict read a nonzero matches as "given", and the
         // upper one makes the cast to int lossless.
         if (!ParseWhole(v, 1, 1'000'000, &n, why)) return false;
         o.matches = static_cast<int>(n);
         return true;
     }},
    {"seed", 0, Argument::Required, "S", "the computer's tie-break seed (a whole number)",
     [](Options& o, const char* v, std::string* why) {
         o.seedGiven = true;
         // The upper limit is 9223372036854775807, which has 19 digits and so still passes the
         // length test in ParseWhole.
         return ParseWhole(v, 0, UINT64_MAX / 2, &o.seed, why);
     }},
    {"scenario", 0, Argument::Required, "NAME",
     "start on this scenario: 1, 2, a name --scenarios lists, or a scenario folder's path",
     [](Options& o, const char* v, std::string* why) {
         o.scenario = v ? v : "";
         if (!o.scenario.empty()) return true;
         *why = "name a scenario (valdren --scenarios lists them)";
         return false;
     }},
    {"scenarios", 0, Argument::None, nullptr,
     "list every scenario: name, title, where it is, and whether it can be played",
     [](Options& o, const char*, std::string*) { return (o.listScenarios = true); }},
    {"generate", 0, Argument::None, nullptr,
     "write a new fair scenario (a map that looks the same from both sides, the same characters "
     "on each) to your scenarios folder, say where, and end; --seed=S makes the same one again",
     [](Options& o, const char*, std::string*) { return (o.generate = true); }},
    {"name", 0, Argument::Required, "NAME",
     "with --generate: the scenario's folder name (default generated-SEED)",
     [](Options& o, const char* v, std::string* why) {
         o.generateName = v ? v : "";
         if (GoodScenarioName(o.generateName)) return true;
         *why = "a scenario's name is at most 40 letters, digits, '-', '_' and '.' (not first)";
         return false;
     }},
    {"edit", 0, Argument::Optional, "NAME",
     "open the map editor on a copy of this scenario (as --scenario names it), or on an empty "
     "field",
     [](Options& o, const char* v, std::string*) {
         o.edit = true;
         // An empty editName means the empty field, so there is no value to refuse and the reason
         // is never set.
         o.editName = v ? v : "";
         return true;
     }},
};

// Options of the computer player that only make sense together; empty when the set is fine.
std::string ComputerConflict(const Options& o) {
    // Asks whether the computer plays at least one side; --level or --seed alone does not count,
    // so those two cause no conflict here.
    const bool computer = o.computerFriendly || o.computerEnemy;
    const bool network = o.hosting || !o.joinHost.empty() || o.Relayed();
    if (computer && network) return "--computer cannot play a network match";
    if (computer && !o.replayFile.empty()) return "--computer and --replay exclude each other";
    // A tournament is --headless with both sides played by the computer. "--headless
    // --computer=enemy" is not one and gets the last message below.
    const bool tournament = o.headless && o.computerFriendly && o.computerEnemy;
    if ((o.matches || !o.vsLevel.empty()) && !tournament) {
        return "--matches and --vs-level need --headless --computer=both";
    }
    if (o.headless && computer && !tournament) return "--headless needs --computer=both";
    return "";
}

// A headless tournament plays its matches without a window, a record or a network: an option
// of those would be ignored, so it is refused. Empty when none is given.
std::string TournamentConflict(const Options& o) {
    // The first row that is given names the option in the message, so table order decides when
    // several are. --replay and the network options are absent because ComputerConflict, which
    // Conflict asks first, has already refused them.
    const struct {
        bool given;
        const char* name;
    } ignored[] = {
        {o.continueMatch, "--continue"},      {!o.scriptFile.empty(), "--script"},
        {!o.frameLog.empty(), "--frame-log"}, {o.rendererGiven, "--renderer"},
        {o.scaleModeGiven, "--scale-mode"},   {o.scaleGiven, "--scale"},
        {o.volume >= 0, "--volume"},          {o.muted >= 0, "--mute"},
        {o.ambient >= 0, "--ambient"},        {o.aids >= 0, "--aids"},
        {!o.pace.empty(), "--pace"},
    };
    for (const auto& option : ignored) {
        if (option.given) {
            return std::string(option.name) +
                   " has no use in a tournament (--headless --computer=both), which plays without "
                   "a window or a record";
        }
    }
    return "";
}

// --generate writes a scenario and ends, so an option of a match or a list would be ignored.
std::string GenerateConflict(const Options& o) {
    // --seed and --name are left out on purpose of this list: the seed decides which map is made
    // and the name its folder. --computer is tested through computerGiven, which its row in
    // kOptions sets for each side it accepts.
    const bool other = o.listScenarios || !o.scenario.empty() || o.continueMatch ||
                       !o.continueFile.empty() || !o.replayFile.empty() || o.headless ||
                       o.Networked() || o.computerGiven || o.matches || !o.vsLevel.empty() ||
                       !o.scriptFile.empty() || o.edit;
    return other ? "--generate writes a scenario and ends; play it afterwards with --scenario=NAME"
                 : "";
}

// Options that only make sense together or never together; empty when the set is fine.
std::string Conflict(const Options& o) {
    // The checks run from the options that stand alone to those of a match, and the first conflict
    // found is the one reported. Help and version come first so that they are shown whatever else
    // was typed, as long as each value was valid.
    if (o.help || o.version) return "";
    if (!o.generateName.empty() && !o.generate) return "--name needs --generate";
    // Returns even when there is no conflict: the match rules below do not concern a run that only
    // writes a scenario.
    if (o.generate) return GenerateConflict(o);
    if (o.listScenarios) return "";
    if (o.edit && (o.Networked() || o.headless || o.continueMatch || !o.replayFile.empty() ||
                   !o.scenario.empty() || o.computerGiven)) {
        return "--edit opens the editor alone: play-test a match from it with P or O";
    }
    // The computer player's options: a headless tournament needs nothing else.
    const std::string computer = ComputerConflict(o);
    if (!computer.empty()) return computer;
    // Must return here. A tournament has neither --replay nor --script, so the --headless rule at
    // the end would refuse it.
    if (o.headless && o.computerFriendly && o.computerEnemy) return TournamentConflict(o);
    if (o.continueMatch && !o.replayFile.empty())
        return "--continue and --replay exclude each other";
    if (!o.scenario.empty() && (o.continueMatch || !o.replayFile.empty())) {
        return "--scenario cannot be given with --continue or --replay: a record plays on its own "
               "scenario";
    }
    // The side that opens a network match chooses its scenario and aids for both.
    if ((!o.scenario.empty() || o.aids >= 0) &&
        (!o.joinHost.empty() || o.quick || !o.matchCode.empty() || !o.watchCode.empty())) {
        // When both are given, --scenario is the one named. By now a relay's --join has been moved
        // to matchCode, which is why the condition looks at joinHost and matchCode both.
        return std::string(o.scenario.empty() ? "--aids" : "--scenario") +
               " cannot be given with --join, --quick or --watch: the host (--host, or --create "
               "through a relay) chooses the scenario and the aids for both sides";
    }
    const bool network = o.hosting || !o.joinHost.empty() || o.Relayed();
    if (o.hosting && !o.joinHost.empty()) return "--host and --join exclude each other";
    // The four flags add up as 0 or 1 each. "--create --quick" gives 2 and is refused; "--join"
    // counts only when --relay made it a match code, since a plain host name stays in joinHost.
    const int relayWays = o.create + o.quick + !o.matchCode.empty() + !o.watchCode.empty();
    if (relayWays > 1) return "--create, --join, --quick and --watch exclude each other";
    if (relayWays && o.hosting) return "--host plays on the LAN; a relay's match is --create'd";
    if (!o.relayUrl.empty() && !relayWays)
        return "--relay needs --create, --join=CODE, --quick or --watch=CODE";
    if (!o.watchCode.empty() && !o.scriptFile.empty()) return "a watcher plays no --script";
    if (network && (o.continueMatch || !o.replayFile.empty())) {
        return "a network match cannot be --continue'd or --replay'ed; start a new one";
    }
    // This also supports the --headless rule below: a script file that gets past here belongs to a
    // network match, so --headless with --script needs no further test.
    if (!network && !o.scriptFile.empty()) return "--script needs --host or --join";
    if (!network && !o.frameLog.empty()) return "--frame-log needs --host or --join";
    // What is left for --headless outside a tournament: a replay, a scripted network side, or
    // watching a match, none of which needs a player at the keys.
    if (o.headless && o.replayFile.empty() && o.scriptFile.empty() && o.watchCode.empty()) {
        return "--headless needs --replay FILE, --computer=both (a tournament), or --script FILE "
               "with --host or --join";
    }
    return "";
}

// Row i of the result is row i of kOptions, which RowFor depends on when it uses getopt's index.
// The names point into kOptions and are not copied.
std::vector<option> LongOptions() {
    std::vector<option> table;
    for (const OptionRow& row : kOptions) {
        const int has = row.argument == Argument::None       ? no_argument
                        : row.argument == Argument::Required ? required_argument
                                                             : optional_argument;
        // With a null flag pointer getopt_long returns the last field. That is the short letter
        // where there is one, so --help and -h both come back as 'h', and 0 for the rest, which
        // are then told apart by index.
        table.push_back({row.name, has, nullptr, row.shortName ? row.shortName : 0});
    }
    // getopt_long finds the end of the table by this row of zeros; it is one row more than
    // kOptions has.
    table.push_back({nullptr, 0, nullptr, 0});
    return table;
}

std::string ShortOptions() {
    std::string text = ":";  // a leading colon tells a missing value from an unknown option
    for (const OptionRow& row : kOptions) {
        if (!row.shortName) continue;
        text += row.shortName;
        // Only a required value is marked. A short name given to a row with an optional value
        // would need two colons here to take one.
        if (row.argument == Argument::Required) text += ':';
    }
    return text;
}

// Code 0 means a long option without a short letter, found by its index; other codes are short
// letters, found by search. Null means that no row matches, which ParseOptions reports as an
// unknown option.
const OptionRow* RowFor(int code, int longIndex) {
    if (code == 0 && longIndex >= 0 && longIndex < static_cast<int>(std::size(kOptions))) {
        return &kOptions[longIndex];
    }
    for (const OptionRow& row : kOptions) {
        if (row.shortName && row.shortName == code) return &row;
    }
    return nullptr;
}

// True when word is "--NAME=..." for an option that takes no value.
bool ValueForFlag(const std::string& word) {
    for (const OptionRow& row : kOptions) {
        // The caller has cut the word at '=', so an exact match here means that the name is right
        // and the value was the trouble: "--mute=1" arrives as "--mute".
        if (row.argument == Argument::None && word == std::string("--") + row.name) return true;
    }
    return false;
}

// The option as the user wrote it, for messages.
std::string Spelling(const std::string& word) {
    // Without an '=', find returns npos and the whole word is kept.
    return word.substr(0, word.find('='));
}

// The options a long word ("--he", "--he=x") could abbreviate; one exact name stands alone.
std::vector<const OptionRow*> Candidates(const std::string& word) {
    std::vector<const OptionRow*> rows;
    if (word.rfind("--", 0) != 0) return rows;
    // Drops the two dashes and whatever follows '='. With no '=', npos minus 2 is still far longer
    // than a word, and substr stops at its end.
    const std::string name = word.substr(2, word.find('=') - 2);
    for (const OptionRow& row : kOptions) {
        // An exact name wins over rows already collected. "--scale" first picks up scale-mode as a
        // longer match, then reaches scale and returns that row alone, so it is never called
        // ambiguous.
        if (name == row.name) return {&row};
        if (!name.empty() && std::string(row.name).rfind(name, 0) == 0) rows.push_back(&row);
    }
    return rows;
}

// Finds the most helpful wording for a word that getopt or FindAmbiguous turned down: a value
// given to a flag, an abbreviation of several options, or a name nobody knows.
std::string Unrecognised(const std::string& word) {
    if (ValueForFlag(word)) return "option '" + word + "' takes no value";
    const std::vector<const OptionRow*> rows = Candidates(word);
    if (rows.size() < 2) return "unknown option '" + word + "'";
    std::string names;
    for (size_t i = 0; i < rows.size(); ++i) {
        // "--re" matches three rows and gives "--replay, --relay or --renderer"; with two rows
        // only the " or " appears.
        names += (i == 0 ? "" : i + 1 == rows.size() ? " or " : ", ");
        names += std::string("--") + rows[i]->name;
    }
    return "ambiguous option '" + word + "' (could be " + names + ")";
}

// getopt takes an abbreviation of several options with the same kind of value for the first of
// them ("--s=2" for --script), so every long option is checked here first, in the order typed,
// stepping over the values of options that take one.
bool FindAmbiguous(const std::vector<std::string>& words, std::string* error) {
    for (size_t i = 1; i < words.size(); ++i) {
        // getopt treats the words after a bare "--" as plain arguments, so an abbreviation there
        // is none.
        if (words[i] == "--") break;
        const std::vector<const OptionRow*> rows = Candidates(words[i]);
        if (rows.size() > 1) {
            *error = Unrecognised(Spelling(words[i]));
            return true;
        }
        // The next word is this option's value even if it starts with dashes: in "--data --s" the
        // folder is called "--s" and must not be reported as ambiguous. An optional value never
        // takes the next word, so nothing is skipped for one.
        if (rows.size() == 1 && rows[0]->argument == Argument::Required &&
            words[i].find('=') == std::string::npos) {
            ++i;
        }
    }
    return false;
}

// A word left over right after an option whose value is optional was meant as that value,
// which only "--NAME=VALUE" gives: say so. words is the command line as typed (getopt reorders
// argv).
std::string Unexpected(const std::vector<std::string>& words, const std::string& word) {
    std::string line = "unexpected argument '" + word + "'";
    for (size_t i = 1; i < words.size(); ++i) {
        // Only a word directly before it counts, and one with '=' already has its value.
        // "--computer both" leaves "both" over, and the message then suggests "--computer=both".
        if (words[i] != word || words[i - 1].find('=') != std::string::npos) continue;
        const std::vector<const OptionRow*> rows = Candidates(words[i - 1]);
        if (rows.size() == 1 && rows[0]->argument == Argument::Optional) {
            return line + " (to give --" + rows[0]->name + " a value, write --" + rows[0]->name +
                   "=" + word + ")";
        }
    }
    return line;
}

// argv ends with a null pointer, so an index equal to argc gives an empty text instead of a string
// built from null.
std::string Spelling(char** argv, int index) {
    return Spelling(argv[index] ? argv[index] : "");
}

}  // namespace

// Options are applied in turn, so a later one overrides an earlier one of the same field. On
// failure *out keeps what was applied up to then and *error holds the reason; on success *error is
// empty.
bool ParseOptions(int argc, char** argv, Options* out, std::string* error) {
    // Copied before getopt_long runs, because that call may move plain words behind the options,
    // and Unexpected needs to know which word stood before which.
    const std::vector<std::string> words(argv, argv + argc);
    if (FindAmbiguous(words, error)) return false;
    const std::vector<option> longOptions = LongOptions();
    const std::string shortOptions = ShortOptions();
    opterr = 0;  // one line of our own instead of getopt's
    optind = 0;  // a fresh scan each call
    for (;;) {
        int longIndex = -1;
        // The call below moves optind past the word it reads, so the index is taken beforehand for
        // the messages. On the first round optind is 0, which asks for a restart and is not a
        // place in argv; the scan begins at 1.
        const int previous = optind ? optind : 1;
        const int code =
            getopt_long(argc, argv, shortOptions.c_str(), longOptions.data(), &longIndex);
        if (code == -1) break;
        if (code == '?') {
            *error = Unrecognised(Spelling(argv, previous));
            return false;
        }
        // getopt_long returns ':' for a missing value only because the short option text starts
        // with a colon; otherwise this case would arrive as '?'.
        if (code == ':') {
            *error = "option '" + Spelling(argv, previous) + "' needs a value";
            return false;
        }
        const OptionRow* row = RowFor(code, longIndex);
        if (!row) {
            *error = "unknown option '" + Spelling(argv, previous) + "'";
            return false;
        }
        std::string why;
        if (!row->apply(*out, optarg, &why)) {
            *error = "invalid value '" + std::string(optarg ? optarg : "") + "' for --" +
                     row->name + ": " + why;
            return false;
        }
    }
    // With the options used up, optind points at the first plain word. The program takes none, so
    // one is enough to refuse the command line.
    if (optind < argc) {
        *error = Unexpected(words, argv[optind]);
        return false;
    }
    // Through a relay, --join names a match by its code instead of a host.
    if (!out->relayUrl.empty() && !out->joinHost.empty()) {
        out->matchCode = NormalizeMatchCode(out->joinHost);
        if (out->matchCode.empty()) {
            *error = "invalid value '" + out->joinHost +
                     "' for --join: with --relay it takes a match code, eight letters and "
                     "digits, XXXX-XXXX";
            return false;
        }
        // Otherwise the code would also stand as a host name, and the rules that test joinHost
        // would take this for a direct match.
        out->joinHost.clear();
    }
    *error = Conflict(*out);
    return error->empty();
}

// The comparison is exact, so "Easy" is not a level. ReadLevel relies on this for its check.
bool IsComputerLevel(const std::string& name) {
    for (const char* level : kComputerLevels) {
        if (name == level) return true;
    }
    return false;
}

// The environment only fills in for a missing --renderer, so this must run after ParseOptions has
// set rendererGiven. A null value means there is nothing to apply and succeeds; an unknown word is
// an error, as it is on the command line.
bool ApplyRendererEnvironment(const char* value, Options* out, std::string* error) {
    if (!value || out->rendererGiven) return true;
    std::string why;
    if (ReadRenderer(value, &out->renderer, &why)) return true;
    *error = "invalid value '" + std::string(value) + "' in VALDREN_RENDERER: " + why;
    return false;
}

namespace {

// The help fits a terminal of 80 columns: descriptions are wrapped at spaces into a column
// that starts at kHelpIndent.
constexpr size_t kHelpIndent = 30, kHelpWidth = 80;

// The first line carries no indent because HelpText has already filled the left column; later
// lines get theirs here.
std::string Wrapped(const std::string& help) {
    std::string out, line;
    size_t start = 0;
    while (start < help.size()) {
        size_t end = help.find(' ', start);
        if (end == std::string::npos) end = help.size();
        const std::string word = help.substr(start, end - start);
        // Leaves 50 characters for text. A line of 44 still takes a word of 5 (30 + 44 + 1 + 5 =
        // 80), while a word of 6 starts a new line. A word longer than 50 is not split and runs
        // over the width.
        if (!line.empty() && kHelpIndent + line.size() + 1 + word.size() > kHelpWidth) {
            out += line + "\n" + std::string(kHelpIndent, ' ');
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        start = end + 1;
    }
    return out + line;
}

}  // namespace

std::string HelpText(const char* program) {
    std::string text = std::string("Valdren ") + VALDREN_VERSION +
                       ", a two-player turn-based tactics game.\n\nUsage: " + program +
                       " [OPTION]...\n\nOptions:\n";
    for (const OptionRow& row : kOptions) {
        // Both forms are eight characters long, so the long names line up whether or not there is
        // a short one.
        std::string left =
            row.shortName ? std::string("  -") + row.shortName + ", --" : std::string("      --");
        left += row.name;
        if (row.valueName) {
            // The brackets show that the value may be left out and that it needs the '=':
            // "--host[=PORT]" against "--data DIR".
            left += row.argument == Argument::Optional ? std::string("[=") + row.valueName + "]"
                                                       : std::string(" ") + row.valueName;
        }
        // At 29 characters one space still separates the columns. From 30 on there would be none,
        // so the description starts on a line of its own.
        if (left.size() < kHelpIndent)
            left.resize(kHelpIndent, ' ');
        else
            left += "\n" + std::string(kHelpIndent, ' ');
        text += left + Wrapped(row.help) + "\n";
    }
    return text;
}

// Three sources in order: the option of this run, the stored choice, then a default. A negative
// number means "not set" for the first two, so an explicit 0 still switches the aids off.
bool AidsAtStart(const Options& options, int stored, bool computerPlays) {
    if (options.aids >= 0) return options.aids != 0;
    if (stored >= 0) return stored != 0;
#ifdef __EMSCRIPTEN__
    (void)computerPlays;
    // A browser build starts with the aids on whoever plays; the cast above only keeps the unused
    // parameter from causing a warning.
    return true;
#else
    // Elsewhere the default follows the opponent: on when the computer plays, off between two
    // people.
    return computerPlays;
#endif
}

}  // namespace app
