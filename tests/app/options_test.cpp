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
        {{"--headless"}, "--headless needs --replay FILE"},
        {{"--continue", "--headless"}, "--headless needs --replay FILE"},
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
    for (const char* name : {"--help", "--version", "--data DIR", "--continue", "--replay FILE", "--headless"}) {
        EXPECT_NE(help.find(name), std::string::npos) << name;
    }
    EXPECT_EQ(help.back(), '\n');
}

}  // namespace
