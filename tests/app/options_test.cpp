// The command line: what each option accepts, and the one line a mistake gets.
#include "options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Parsed {
    bool ok;
    app::Options options;
    std::string error;
};

Parsed Parse(std::vector<std::string> words) {
    words.insert(words.begin(), "valdren");
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    Parsed result{};
    result.ok = app::ParseOptions(static_cast<int>(words.size()), argv.data(), &result.options,
                                  &result.error);
    return result;
}

TEST(OptionsTest, AcceptedForms) {
    EXPECT_TRUE(Parse({}).ok);
    EXPECT_TRUE(Parse({"--help"}).options.help);
    EXPECT_TRUE(Parse({"-h"}).options.help);
    EXPECT_TRUE(Parse({"--version"}).options.version);
    EXPECT_EQ(Parse({"--data", "/srv/mod"}).options.dataFolder, "/srv/mod");
    EXPECT_EQ(Parse({"--data=/srv/mod"}).options.dataFolder, "/srv/mod");
    EXPECT_TRUE(Parse({"--continue"}).options.continueMatch);
    const Parsed replay = Parse({"--replay", "m.vrec", "--headless"});
    EXPECT_EQ(replay.options.replayFile, "m.vrec");
    EXPECT_TRUE(replay.options.headless);
    EXPECT_TRUE(Parse({"--continue", "--help"}).options.help);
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
    // A later parse starts afresh.
    EXPECT_FALSE(Parse({}).options.help);
}

TEST(OptionsTest, MistakesNameTheOptionOrTheValue) {
    const struct {
        std::vector<std::string> words;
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
        {{"--headless"}, "--headless needs --replay FILE, or --script FILE with --host or --join"},
        {{"--continue", "--headless"},
         "--headless needs --replay FILE, or --script FILE with --host or --join"},
        {{"--host=0"}, "invalid value '0' for --host: the port must be a number from 1 to 65535"},
        {{"--host=65536"},
         "invalid value '65536' for --host: the port must be a number from 1 to 65535"},
        {{"--host=7a"}, "invalid value '7a' for --host: the port must be a number from 1 to 65535"},
        {{"--host=-1"}, "invalid value '-1' for --host: the port must be a number from 1 to 65535"},
        {{"--join"}, "option '--join' needs a value"},
        {{"--join="}, "invalid value '' for --join: an empty value"},
        {{"--join=:7207"}, "invalid value ':7207' for --join: no host before the port"},
        {{"--join=box:"}, "invalid value 'box:' for --join: the port must be a number from 1 to 65535"},
        {{"--join=box:99999"},
         "invalid value 'box:99999' for --join: the port must be a number from 1 to 65535"},
        {{"--join=::1"},
         "invalid value '::1' for --join: IPv6 addresses cannot be used: the network library (ENet "
         "1.3) speaks IPv4 only"},
        {{"--join=[::1]:7207"},
         "invalid value '[::1]:7207' for --join: IPv6 addresses cannot be used: the network "
         "library (ENet 1.3) speaks IPv4 only"},
        {{"--host", "--join=box"}, "--host and --join exclude each other"},
        {{"--host", "--continue"},
         "a network match cannot be --continue'd or --replay'ed; start a new one"},
        {{"--join=box", "--replay", "m.vrec"},
         "a network match cannot be --continue'd or --replay'ed; start a new one"},
        {{"--script", "m.vrec"}, "--script needs --host or --join"},
        {{"--frame-log", "f.txt"}, "--frame-log needs --host or --join"},
        {{"--host", "--headless"},
         "--headless needs --replay FILE, or --script FILE with --host or --join"},
        {{"--continue", "--replay", "m.vrec"}, "--continue and --replay exclude each other"},
        {{"--continue=now"}, "option '--continue' takes no value"},
    };
    for (const auto& c : cases) {
        const Parsed parsed = Parse(c.words);
        EXPECT_FALSE(parsed.ok) << c.words[0];
        EXPECT_EQ(parsed.error, c.error) << c.words[0];
    }
}

TEST(OptionsTest, HelpListsEveryOptionWithTheVersion) {
    const std::string help = app::HelpText("valdren");
    EXPECT_EQ(help.rfind("Valdren ", 0), 0u);
    for (const char* name : {"--help", "--version", "--data DIR", "--continue", "--replay FILE", "--headless",
                             "--host[=PORT]", "--join HOST[:PORT]", "--script FILE", "--frame-log FILE"}) {
        EXPECT_NE(help.find(name), std::string::npos) << name;
    }
    EXPECT_EQ(help.back(), '\n');
}

}  // namespace
