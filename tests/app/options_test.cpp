// The command line: what each option accepts, and the one line a mistake gets.
#include "options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launch.h"
#include "parse_options.h"

namespace {

// Parse puts the program's name in front of the words, so the lists here hold arguments alone.
// Most checks read a single field of the result; ok itself is only asked for the empty command
// line.
TEST(OptionsTest, AcceptedForms) {
    EXPECT_TRUE(Parse({}).ok);
    EXPECT_TRUE(Parse({"--help"}).options.help);
    EXPECT_TRUE(Parse({"-h"}).options.help);
    EXPECT_TRUE(Parse({"--version"}).options.version);
    // A value may follow as the next word or after '=', and both spellings must fill the field
    // alike.
    EXPECT_EQ(Parse({"--data", "/srv/mod"}).options.dataFolder, "/srv/mod");
    EXPECT_EQ(Parse({"--data=/srv/mod"}).options.dataFolder, "/srv/mod");
    EXPECT_TRUE(Parse({"--continue"}).options.continueMatch);
    // continueMatch is set with or without a file, so an empty continueFile is what marks the bare
    // option. Code that reads only the file name would miss a plain --continue.
    EXPECT_EQ(Parse({"--continue"}).options.continueFile, "");
    const Parsed chosen = Parse({"--continue=old.vrec"});
    EXPECT_TRUE(chosen.options.continueMatch);
    EXPECT_EQ(chosen.options.continueFile, "old.vrec");
    const Parsed replay = Parse({"--replay", "m.vrec", "--headless"});
    EXPECT_EQ(replay.options.replayFile, "m.vrec");
    EXPECT_TRUE(replay.options.headless);
    EXPECT_TRUE(Parse({"--continue", "--help"}).options.help);
    // Without a port the number is 7207, for --host here and for --join further down. A default
    // changed for one side alone would break one of these two checks.
    const Parsed host = Parse({"--host"});
    EXPECT_TRUE(host.options.hosting);
    EXPECT_EQ(host.options.port, 7207);
    EXPECT_EQ(Parse({"--host=9000"}).options.port, 9000);
    const Parsed join = Parse({"--join=192.168.1.5:9000", "--script", "m.vrec", "--headless"});
    EXPECT_EQ(join.options.joinHost, "192.168.1.5");
    EXPECT_EQ(join.options.port, 9000);
    EXPECT_EQ(join.options.scriptFile, "m.vrec");
    EXPECT_TRUE(join.options.headless);
    const Parsed named = Parse({"--join", "castle.example", "--frame-log=f.txt"});
    EXPECT_EQ(named.options.joinHost, "castle.example");
    EXPECT_EQ(named.options.port, 7207);
    EXPECT_EQ(named.options.frameLog, "f.txt");
    // --scale is also the beginning of --scale-mode, yet spelled in full it has to count as itself
    // and not as an ambiguous abbreviation. Giving both in one command line shows that neither
    // takes the other's value.
    const Parsed window = Parse({"--renderer=software", "--scale-mode", "integer", "--scale=3"});
    EXPECT_EQ(window.options.renderer, app::RendererOption::Software);
    // Auto is what the renderer holds when nothing was asked for, so the value alone cannot tell
    // --renderer=auto from no option. This flag can.
    EXPECT_TRUE(window.options.rendererGiven);
    EXPECT_EQ(window.options.scaleMode, app::ScaleModeOption::Integer);
    EXPECT_EQ(window.options.scale, 3);
    EXPECT_EQ(Parse({"--renderer", "accelerated"}).options.renderer,
              app::RendererOption::Accelerated);
    EXPECT_EQ(Parse({}).options.scale, 1);
    // A later parse starts afresh.
    EXPECT_FALSE(Parse({}).options.help);
}

TEST(OptionsTest, AidsAndPace) {
    // Three states share one int: -1 for not given, 0 for off, 1 for on. The -1 has to stay
    // distinct from off, or AidsAtStart could not tell when to fall back to the settings.
    EXPECT_EQ(Parse({}).options.aids, -1);
    EXPECT_EQ(Parse({"--aids=on"}).options.aids, 1);
    EXPECT_EQ(Parse({"--aids=off"}).options.aids, 0);
    // An empty pace means that the option was not given; otherwise the field keeps the accepted
    // word as it was typed.
    EXPECT_EQ(Parse({}).options.pace, "");
    for (const char* pace : {"watch", "fast", "instant"}) {
        EXPECT_EQ(Parse({std::string("--pace=") + pace}).options.pace, pace);
    }
    const std::string help = app::HelpText("valdren");
    EXPECT_NE(help.find("--aids on|off"), std::string::npos);
    EXPECT_NE(help.find("--pace PACE"), std::string::npos);
}

// --aids wins, then the settings file's aids=, then the match: on where the computer plays, off
// in the plain two-player start, which keeps its every frame.
TEST(OptionsTest, AidsAtStartFollowTheOptionThenTheSettingsThenTheMatch) {
    // The first two rows leave the choice to the match. The next two set the stored value against
    // what the match would choose. The last two set the option against both: with --aids=off, a
    // stored 1 and a computer player would each show the aids, and still the answer is false.
    const struct {
        std::vector<std::string> words;
        // Uses the same coding as options.aids: -1 when the settings say nothing, 0 for off, 1 for
        // on.
        int stored;
        bool computer;
        bool shown;
    } cases[] = {
        {{}, -1, false, false},
        {{}, -1, true, true},
        {{}, 0, true, false},
        {{}, 1, false, true},
        {{"--aids=off"}, 1, true, false},
        {{"--aids=on"}, 0, false, true},
    };
    for (const auto& c : cases) {
        // The message leaves out the words, but the pair of stored and computer differs in all six
        // rows, so it still points to the one that failed.
        EXPECT_EQ(app::AidsAtStart(Parse(c.words).options, c.stored, c.computer), c.shown)
            << c.stored << " " << c.computer;
    }
}

// Besides the wording, the rows fix which complaint wins when several could apply. For example,
// --host with --headless gets the --headless message, and --host with --continue the one about
// network matches. Reordering the checks in the parser can therefore fail rows whose text nobody
// touched.
TEST(OptionsTest, MistakesNameTheOptionOrTheValue) {
    const struct {
        // Needs at least one word, because the loop below prints words[0] when a check fails.
        std::vector<std::string> words;
        // The whole message as the parser returns it, without the "valdren: " that the running
        // program prints before it. Ranges are tested just outside their ends: 0 and 65536 for a
        // port of 1 to 65535, 0 and 9 for a scale of 1 to 8. An abbreviation that fits one option
        // is reported under its full name, so --ho 7300 is answered with --host=7300.
        const char* error;
    } cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--bogus=3"}, "unknown option '--bogus'"},
        {{"-x"}, "unknown option '-x'"},
        {{"--data"}, "option '--data' needs a value"},
        {{"--data="}, "invalid value '' for --data: an empty value"},
        {{"--help=yes"}, "option '--help' takes no value"},
        {{"maps"}, "unexpected argument 'maps'"},
        {{"--version", "extra"}, "unexpected argument 'extra'"},
        {{"--replay"}, "option '--replay' needs a value"},
        {{"--headless"},
         "--headless needs --replay FILE, --computer=both (a tournament), or --script FILE with "
         "--host or --join"},
        {{"--continue", "--headless"},
         "--headless needs --replay FILE, --computer=both (a tournament), or --script FILE with "
         "--host or --join"},
        {{"--host=0"}, "invalid value '0' for --host: the port must be a number from 1 to 65535"},
        {{"--host=65536"},
         "invalid value '65536' for --host: the port must be a number from 1 to 65535"},
        {{"--host=7a"}, "invalid value '7a' for --host: the port must be a number from 1 to 65535"},
        {{"--host=-1"}, "invalid value '-1' for --host: the port must be a number from 1 to 65535"},
        {{"--join"}, "option '--join' needs a value"},
        {{"--aids=maybe"}, "invalid value 'maybe' for --aids: use on or off"},
        {{"--aids"}, "option '--aids' needs a value"},
        {{"--pace=slow"}, "invalid value 'slow' for --pace: use watch, fast or instant"},
        {{"--join="}, "invalid value '' for --join: an empty value"},
        {{"--join=:7207"}, "invalid value ':7207' for --join: no host before the port"},
        {{"--join=box:"},
         "invalid value 'box:' for --join: the port must be a number from 1 to 65535"},
        {{"--join=box:99999"},
         "invalid value 'box:99999' for --join: the port must be a number from 1 to 65535"},
        {{"--join=::1"},
         "invalid value '::1' for --join: IPv6 addresses cannot be used: the network library (ENet "
         "1.3) speaks IPv4 only"},
        {{"--join=[::1]:7207"},
         "invalid value '[::1]:7207' for --join: IPv6 addresses cannot be used: the network "
         "library (ENet 1.3) speaks IPv4 only"},
        {{"--join=fe80::1%eth0:7207"},
         "invalid value 'fe80::1%eth0:7207' for --join: IPv6 addresses cannot be used: the "
         "network library (ENet 1.3) speaks IPv4 only"},
        // Two ports is a typing mistake, not an IPv6 address.
        {{"--join=1.2.3.4:7207:9"},
         "invalid value '1.2.3.4:7207:9' for --join: more than one ':' (write HOST or HOST:PORT)"},
        {{"--join=box:7207:"},
         "invalid value 'box:7207:' for --join: more than one ':' (write HOST or HOST:PORT)"},
        // An abbreviation of more than one option names them.
        {{"--he"}, "ambiguous option '--he' (could be --help or --headless)"},
        {{"--h"}, "ambiguous option '--h' (could be --help, --headless or --host)"},
        {{"--s=2"},
         "ambiguous option '--s' (could be --script, --scale-mode, --scale, --seed, --scenario or "
         "--scenarios)"},
        // An optional value is only taken with '='.
        {{"--host", "7300"},
         "unexpected argument '7300' (to give --host a value, write --host=7300)"},
        {{"--ho", "7300"},
         "unexpected argument '7300' (to give --host a value, write --host=7300)"},
        {{"--host=7300", "7301"}, "unexpected argument '7301'"},
        {{"--continue", "m.vrec"},
         "unexpected argument 'm.vrec' (to give --continue a value, write --continue=m.vrec)"},
        {{"--host", "--join=box"}, "--host and --join exclude each other"},
        {{"--host", "--continue"},
         "a network match cannot be --continue'd or --replay'ed; start a new one"},
        {{"--join=box", "--replay", "m.vrec"},
         "a network match cannot be --continue'd or --replay'ed; start a new one"},
        {{"--script", "m.vrec"}, "--script needs --host or --join"},
        {{"--frame-log", "f.txt"}, "--frame-log needs --host or --join"},
        {{"--host", "--headless"},
         "--headless needs --replay FILE, --computer=both (a tournament), or --script FILE with "
         "--host or --join"},
        {{"--continue", "--replay", "m.vrec"}, "--continue and --replay exclude each other"},
        // Through a relay, matches are named by code.
        {{"--relay=ws://r:1"}, "--relay needs --create, --join=CODE, --quick or --watch=CODE"},
        {{"--relay=ws://r:1", "--join=box"},
         "invalid value 'box' for --join: with --relay it takes a match code, eight letters and "
         "digits, XXXX-XXXX"},
        {{"--create", "--quick"}, "--create, --join, --quick and --watch exclude each other"},
        {{"--create", "--host"}, "--host plays on the LAN; a relay's match is --create'd"},
        {{"--watch=ABCD"},
         "invalid value 'ABCD' for --watch: a match code is eight letters and "
         "digits, XXXX-XXXX"},
        {{"--watch=ABCD-EFGH", "--script", "m.vrec"}, "a watcher plays no --script"},
        {{"--create", "--computer"}, "--computer cannot play a network match"},
        {{"--continue="}, "invalid value '' for --continue: an empty value"},
        {{"--renderer=gpu"},
         "invalid value 'gpu' for --renderer: use auto, accelerated or software"},
        {{"--renderer"}, "option '--renderer' needs a value"},
        {{"--scale-mode=stretch"}, "invalid value 'stretch' for --scale-mode: use fit or integer"},
        {{"--scale=0"}, "invalid value '0' for --scale: use a whole number from 1 to 8"},
        {{"--scale=9"}, "invalid value '9' for --scale: use a whole number from 1 to 8"},
        {{"--scale=2x"}, "invalid value '2x' for --scale: use a whole number from 1 to 8"},
        {{"--scale="}, "invalid value '' for --scale: use a whole number from 1 to 8"},
    };
    for (const auto& c : cases) {
        const Parsed parsed = Parse(c.words);
        EXPECT_FALSE(parsed.ok) << c.words[0];
        // Compares the full text, not a part of it, so a reworded message in the parser has to be
        // changed here too.
        EXPECT_EQ(parsed.error, c.error) << c.words[0];
    }
}

TEST(OptionsTest, HelpListsEveryOptionWithTheVersion) {
    const std::string help = app::HelpText("valdren");
    // A search backwards from position 0 can only match at the very start, which makes this a test
    // of the prefix.
    EXPECT_EQ(help.rfind("Valdren ", 0), 0u);
    // The list is kept by hand and not taken from the parser, so a new option is only covered once
    // it is added here or in a similar list. The value's name is part of the search: "--scale N"
    // cannot be satisfied by the entry for --scale-mode.
    for (const char* name :
         {"--help", "--version", "--data DIR", "--continue[=FILE]", "--replay FILE", "--headless",
          "--host[=PORT]", "--join HOST[:PORT]", "--script FILE", "--frame-log FILE",
          "--renderer WHICH", "--scale-mode MODE", "--scale N"}) {
        EXPECT_NE(help.find(name), std::string::npos) << name;
    }
    // The line-by-line walk in HelpFitsEightyColumns relies on this last newline.
    EXPECT_EQ(help.back(), '\n');
}

// The help is read in a terminal: no line is wider than 80 columns, and wrapping loses no word.
TEST(OptionsTest, HelpFitsEightyColumns) {
    const std::string help = app::HelpText("valdren");
    size_t start = 0;
    // Each pass handles one line and moves start just past its newline. It needs the text to end
    // in '\n', so that a newline is found for the last line as well.
    while (start < help.size()) {
        const size_t end = help.find('\n', start);
        // end is the newline's own position, so the difference is the width without it: a line
        // from 0 with its newline at 80 is 80 wide and passes. The count is in bytes, which equals
        // columns for plain ASCII text.
        EXPECT_LE(end - start, 80u) << help.substr(start, end - start);
        start = end + 1;
    }
    // Folds each run of blanks and newlines into one space, which undoes the wrapping and the
    // indent. A line ending in "7207" followed by an indented "unless" becomes "7207 unless".
    std::string words;
    for (char c : help) {
        if (c == '\n' || c == ' ') {
            // The test for empty drops blanks at the start and also guards back(), which must not
            // be called on an empty string.
            if (!words.empty() && words.back() != ' ') words += ' ';
        } else {
            words += c;
        }
    }
    // This sentence has 93 characters, more than a line may hold, so it has to be wrapped
    // somewhere. Finding it whole after folding shows that the break lost or joined no words.
    EXPECT_NE(words.find("join the match hosted at HOST (an IPv4 address or name; port 7207 "
                         "unless PORT) and play Enemy"),
              std::string::npos)
        << words;
}

// Scripts choose the renderer in the environment; the command line wins over it.
TEST(OptionsTest, RendererFromTheEnvironment) {
    // Two rows carry the point: --renderer=auto holds against "software" although Auto is also the
    // default, and a bad "fast" is no error once the option is given, since the variable then has
    // no say.
    const struct {
        std::vector<std::string> words;
        // A null pointer stands for a variable that is not set.
        const char* environment;
        bool ok;
        app::RendererOption renderer;
    } cases[] = {
        {{}, nullptr, true, app::RendererOption::Auto},
        {{}, "software", true, app::RendererOption::Software},
        {{}, "accelerated", true, app::RendererOption::Accelerated},
        {{"--renderer=auto"}, "software", true, app::RendererOption::Auto},
        {{}, "fast", false, app::RendererOption::Auto},
        {{"--renderer=software"}, "fast", true, app::RendererOption::Software},
    };
    for (const auto& c : cases) {
        // Not const, because the next step writes the environment's choice into these options.
        Parsed parsed = Parse(c.words);
        // The words themselves must parse first; the environment is applied as a separate step
        // afterwards, with an error text of its own.
        ASSERT_TRUE(parsed.ok);
        std::string error;
        EXPECT_EQ(app::ApplyRendererEnvironment(c.environment, &parsed.options, &error), c.ok);
        // Checked for the refused value too: after "fast" the renderer must still be Auto.
        EXPECT_EQ(parsed.options.renderer, c.renderer) << (c.environment ? c.environment : "-");
        if (!c.ok) {
            EXPECT_EQ(
                error,
                "invalid value 'fast' in VALDREN_RENDERER: use auto, accelerated or software");
        }
    }
}

}  // namespace

// The computer player's options: the sides, the levels, and the headless tournament's own.
TEST(OptionsTest, ComputerOptions) {
    // A bare --computer takes the enemy side at level normal. Both sides have their own flag, so
    // "friendly" must leave the enemy's flag unset and "both" must set the two.
    const Parsed plain = Parse({"--computer"});
    ASSERT_TRUE(plain.ok) << plain.error;
    EXPECT_TRUE(plain.options.computerEnemy);
    EXPECT_FALSE(plain.options.computerFriendly);
    EXPECT_EQ(plain.options.level, "normal");
    const Parsed friendly = Parse({"--computer=friendly", "--level=hard", "--seed=77"});
    ASSERT_TRUE(friendly.ok) << friendly.error;
    EXPECT_TRUE(friendly.options.computerFriendly);
    EXPECT_FALSE(friendly.options.computerEnemy);
    EXPECT_EQ(friendly.options.level, "hard");
    EXPECT_EQ(friendly.options.seed, 77u);
    const Parsed tournament =
        Parse({"--headless", "--computer=both", "--level=normal", "--vs-level=greedy",
               "--matches=200", "--seed=1", "--scenario=2"});
    ASSERT_TRUE(tournament.ok) << tournament.error;
    EXPECT_TRUE(tournament.options.computerFriendly && tournament.options.computerEnemy);
    EXPECT_EQ(tournament.options.vsLevel, "greedy");
    EXPECT_EQ(tournament.options.matches, 200);
    // The scenario stays text even when it looks like a number, since a name such as river-ford is
    // accepted in the same place.
    EXPECT_EQ(tournament.options.scenario, "2");
    // A scenario is chosen for any new match; which names exist is the list's business.
    EXPECT_EQ(Parse({"--scenario=river-ford"}).options.scenario, "river-ford");
    EXPECT_TRUE(Parse({"--scenarios"}).options.listScenarios);
    const Parsed generate = Parse({"--generate", "--seed=9", "--name=field.9"});
    ASSERT_TRUE(generate.ok) << generate.error;
    // seedGiven is needed beside the seed because 0 is a valid seed, so the number alone could not
    // show whether one was asked for.
    EXPECT_TRUE(generate.options.generate && generate.options.seedGiven);
    // The dot is allowed because it is not the first character; the table below has the refused
    // counterpart, a name with a slash.
    EXPECT_EQ(generate.options.generateName, "field.9");
    EXPECT_TRUE(Parse({"--edit"}).options.edit);
    // As with --continue, an empty name beside a set flag marks the option given without a value.
    EXPECT_EQ(Parse({"--edit"}).options.editName, "");
    EXPECT_EQ(Parse({"--edit=river-ford"}).options.editName, "river-ford");
    // Accepted pairs that sit close to refused ones: a host may choose the scenario where --join
    // may not, and the computer may play on in a continued match but not in a replay.
    EXPECT_TRUE(Parse({"--scenario=2", "--host"}).ok);
    EXPECT_TRUE(Parse({"--computer", "--continue"}).ok);
    EXPECT_TRUE(Parse({"--level=easy"}).ok) << "the level F2 hands a side to";

    // Values are checked before combinations: --matches=0 is refused for its range even with the
    // tournament's other options present, while --matches=5 alone is refused for lacking them.
    // --headless also gets a shorter message once --computer is given, naming only
    // --computer=both.
    const struct {
        std::vector<std::string> words;
        const char* error;
    } cases[] = {
        {{"--computer=red"}, "invalid value 'red' for --computer: use enemy, friendly or both"},
        {{"--level=expert"},
         "invalid value 'expert' for --level: use easy, normal or hard (or random or greedy, the "
         "baselines)"},
        {{"--level"}, "option '--level' needs a value"},
        {{"--matches=0", "--headless", "--computer=both"},
         "invalid value '0' for --matches: use a whole number from 1 to 1000000"},
        {{"--scenario="},
         "invalid value '' for --scenario: name a scenario (valdren --scenarios lists them)"},
        {{"--scenario=2", "--replay", "m.vrec"},
         "--scenario cannot be given with --continue or --replay: a record plays on its own "
         "scenario"},
        {{"--scenario=2", "--continue"},
         "--scenario cannot be given with --continue or --replay: a record plays on its own "
         "scenario"},
        {{"--scenario=2", "--join=box"},
         "--scenario cannot be given with --join, --quick or --watch: the host (--host, or "
         "--create through a relay) chooses the scenario and the aids for both sides"},
        {{"--aids=on", "--quick"},
         "--aids cannot be given with --join, --quick or --watch: the host (--host, or --create "
         "through a relay) chooses the scenario and the aids for both sides"},
        {{"--edit", "--computer"},
         "--edit opens the editor alone: play-test a match from it with P or O"},
        {{"--edit=2", "--scenario=1"},
         "--edit opens the editor alone: play-test a match from it with P or O"},
        {{"--edit", "--replay", "m.vrec"},
         "--edit opens the editor alone: play-test a match from it with P or O"},
        {{"--seed=-4"},
         "invalid value '-4' for --seed: use a whole number from 0 to 9223372036854775807"},
        {{"--matches=5"}, "--matches and --vs-level need --headless --computer=both"},
        {{"--computer", "--headless"}, "--headless needs --computer=both"},
        {{"--computer", "--host"}, "--computer cannot play a network match"},
        {{"--computer", "--replay", "m.vrec"}, "--computer and --replay exclude each other"},
        {{"--name=x"}, "--name needs --generate"},
        {{"--generate", "--name=a/b"},
         "invalid value 'a/b' for --name: a scenario's name is at most 40 letters, digits, '-', "
         "'_' and '.' (not first)"},
        {{"--generate", "--scenario=2"},
         "--generate writes a scenario and ends; play it afterwards with --scenario=NAME"},
        {{"--generate", "--headless", "--computer=both"},
         "--generate writes a scenario and ends; play it afterwards with --scenario=NAME"},
    };
    for (const auto& c : cases) {
        const Parsed parsed = Parse(c.words);
        EXPECT_FALSE(parsed.ok) << c.words[0];
        EXPECT_EQ(parsed.error, c.error) << c.words[0];
    }
    // The tournament plays without a window, a record or a network: what it would ignore is
    // refused, naming the option.
    for (const std::string ignored :
         {"--continue", "--continue=m.vrec", "--script=m.vrec", "--frame-log=f.txt",
          "--renderer=software", "--scale-mode=integer", "--scale=2", "--volume=10", "--mute",
          "--ambient=off", "--aids=on", "--pace=instant"}) {
        // Adds one option to a command line that is otherwise a complete tournament, so the
        // refusal can only come from that option. Some have other rules as well, such as --script
        // needing --host or --join, but the tournament's message must win.
        const Parsed parsed = Parse({"--headless", "--computer=both", "--matches=2", ignored});
        EXPECT_FALSE(parsed.ok) << ignored;
        // The message names the option without its value: "--scale=2" is cut to "--scale". For
        // "--mute" find returns npos, and substr then keeps the whole word.
        EXPECT_EQ(parsed.error, ignored.substr(0, ignored.find('=')) +
                                    " has no use in a tournament (--headless --computer=both), "
                                    "which plays without a window or a record");
    }
    // The counterpart to the loop: options that do matter to a tournament are still accepted
    // together.
    EXPECT_TRUE(
        Parse({"--headless", "--computer=both", "--data", "d", "--seed=3", "--level=hard"}).ok);
    const std::string help = app::HelpText("valdren");
    for (const char* name :
         {"--computer[=SIDE]", "--level LEVEL", "--vs-level LEVEL", "--matches N", "--seed S",
          "--scenario NAME", "--scenarios", "--generate", "--name NAME", "--edit[=NAME]"}) {
        EXPECT_NE(help.find(name), std::string::npos) << name;
    }
    // --headless serves the tournament as well as the replay and the scripted network side.
    std::string flat;
    // The entry may be wrapped anywhere, so blanks and newlines are folded to single spaces before
    // it is cut out and searched.
    for (char c : help) {
        if (c == '\n' || c == ' ') {
            if (!flat.empty() && flat.back() != ' ') flat += ' ';
        } else {
            flat += c;
        }
    }
    const size_t headless = flat.find("--headless ");
    // Has to stop the test here, because substr throws when it is given npos as a start.
    ASSERT_NE(headless, std::string::npos);
    // Cuts out the entry from its name up to the entry for --host, which must therefore come later
    // in the help. The '[' in the search matters: the description may mention --host in passing,
    // and the cut must not end there.
    const std::string line = flat.substr(headless, flat.find(" --host[", headless) - headless);
    for (const char* use : {"--replay", "--computer=both", "--script"}) {
        EXPECT_NE(line.find(use), std::string::npos) << line;
    }
}
