// The program's command line. Every option is a row of one table, which also writes the help
// text, so an option cannot be accepted without being listed by --help.
#pragma once

#include <cstdint>
#include <string>

namespace app {

enum class RendererOption { Auto, Accelerated, Software };
enum class ScaleModeOption { Fit, Integer };

struct Options {
    bool help = false;
    bool version = false;
    std::string dataFolder;      // --data: empty means "search the usual places"
    bool continueMatch = false;  // --continue: resume the last recorded match
    std::string continueFile;    // --continue=FILE: resume the match of this record instead
    std::string replayFile;      // --replay: play this record back instead of a new match
    bool headless = false;       // --headless: with --replay, no window; print the final state
    bool hosting = false;        // --host: wait for an opponent and play Friendly
    std::string joinHost;        // --join: the host to join, playing Enemy
    uint16_t port = 7207;        // --host=PORT, --join=HOST:PORT
    std::string scriptFile;      // --script: this side's moves from a match record
    std::string frameLog;        // --frame-log: when each network frame was played
    // A match through a relay, named by a code instead of an address.
    std::string relayUrl;   // --relay=ws[s]://HOST:PORT: empty, the one settings.ini keeps
    bool create = false;    // --create: ask the relay for a new match and show its code
    bool quick = false;     // --quick: play whoever else waits with the same game data
    std::string matchCode;  // --join=CODE (with a relay): XXXX-XXXX
    std::string watchCode;  // --watch=CODE: watch that match, playing no side
    bool Relayed() const { return create || quick || !matchCode.empty() || !watchCode.empty(); }
    // A match over the network, on the LAN or through a relay.
    bool Networked() const { return hosting || !joinHost.empty() || Relayed(); }
    RendererOption renderer = RendererOption::Auto;  // --renderer
    bool rendererGiven = false;
    ScaleModeOption scaleMode = ScaleModeOption::Fit;  // --scale-mode
    int scale = 1;                                     // --scale: the window opens at N x 720

    // --- sound, and what overrides the settings file for one run ---------------------------
    int volume = -1;   // --volume=0..100; -1: the settings file's
    int muted = -1;    // --mute: 1; -1: the settings file's
    int ambient = -1;  // --ambient=on|off: 1 or 0; -1: the settings file's
    bool scaleGiven = false;
    bool scaleModeGiven = false;
    int aids = -1;     // --aids=on|off: 1 or 0; -1: the settings file's, or the match's default
    std::string pace;  // --pace=watch|fast|instant; empty: the settings file's

    // --- The computer player ------------------------------------------------------------
    bool computerFriendly = false;  // --computer=friendly or both
    bool computerEnemy = false;     // --computer (enemy) or both
    bool computerGiven = false;     // --computer was given (it overrides a continued record's)
    std::string level = "normal";   // --level: what the computer plays (and F2 hands over to)
    bool levelGiven = false;        // --level was given: the settings file's level is not used
    std::string vsLevel;            // --vs-level: the other level of a tournament
    int matches = 0;                // --matches: a headless tournament's length (0: not given)
    uint64_t seed = 1;              // --seed: the computer's tie-breaks
    bool seedGiven = false;
    std::string scenario;        // --scenario: a name, or a folder's path (empty: not given)
    bool listScenarios = false;  // --scenarios: list them and end
    bool generate = false;       // --generate: write a generated scenario and end
    std::string generateName;    // --name: its folder's name (empty: from the seed)
    bool edit = false;           // --edit[=NAME]: the map editor (NAME empty: an empty field)
    std::string editName;
};

// The computer's level names, as --level and --vs-level accept them.
bool IsComputerLevel(const std::string& name);

// The largest --scale.
constexpr int kMaxScale = 8;

// The renderer named by the environment variable VALDREN_RENDERER (for scripts), unless the
// command line chose one. False with one line in *error for a bad value.
bool ApplyRendererEnvironment(const char* value, Options* out, std::string* error);

// Parses argv[1..argc-1]. On a mistake returns false with one line naming the option or the
// value in *error (no trailing newline); out keeps what was read before it.
bool ParseOptions(int argc, char** argv, Options* out, std::string* error);

// Whether the aids are shown at start: --aids, else the settings file's aids= (-1 for none),
// else on where the computer plays a side or in the browser page.
bool AidsAtStart(const Options& options, int stored, bool computerPlays);

// The text --help prints, ending with a newline.
std::string HelpText(const char* program);

}  // namespace app
