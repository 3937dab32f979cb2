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
    for (const char* name : {"--help", "--version", "--data DIR"}) {
        EXPECT_NE(help.find(name), std::string::npos) << name;
    }
    EXPECT_EQ(help.back(), '\n');
}

}  // namespace
