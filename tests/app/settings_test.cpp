// The settings file: what is written reads back the same, every damaged line is named with its
// file and line and costs only its own setting, a file that cannot be read at all leaves the
// defaults, and writing replaces the file whole. And the sound's options, which override the
// file for one run.
#include "settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "options.h"
#include "parse_options.h"
#include "support/test_dir.h"

namespace fs = std::filesystem;

namespace {

std::string Write(const std::string& name, const std::string& text) {
    const std::string path = TestDirectory() + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

TEST(SettingsTest, WhatIsSavedIsReadBack) {
    app::Settings changed;
    changed.volume = 35;
    changed.muted = true;
    changed.ambient = false;
    changed.scale = 3;
    changed.fullScreen = true;
    changed.renderer = "software";
    changed.level = "hard";
    const std::string path = TestDirectory() + "/config/valdren/settings.ini";
    for (const app::Settings& settings : {changed, app::Settings{}}) {
        std::string error;
        ASSERT_TRUE(app::SaveSettings(path, settings, &error)) << error;
        app::Settings read;
        read.volume = 1;  // not the default: the file must set it
        std::vector<std::string> warnings;
        EXPECT_TRUE(app::LoadSettings(path, &read, &warnings));
        EXPECT_EQ(read, settings);
        EXPECT_TRUE(warnings.empty()) << warnings.front();
    }
    // Replaced whole: no temporary file is left beside it, and only its owner may read it.
    EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(path).parent_path()), {}), 1);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(SettingsTest, ADamagedLineCostsOnlyItsOwnSetting) {
    const std::string path = Write("settings.ini",
                                   "# a comment\n"
                                   "[valdren]\n"
                                   "volume = 40\n"
                                   "mute=perhaps\n"
                                   "ambient=off\n"
                                   "scale=9\n"
                                   "loudness=11\n"
                                   "fullscreen\n"
                                   "renderer=software\r\n"
                                   "level=very hard\n"
                                   "volume=1000\n");
    app::Settings read;
    std::vector<std::string> warnings;
    EXPECT_TRUE(app::LoadSettings(path, &read, &warnings));
    EXPECT_EQ(read.volume, 40);
    EXPECT_FALSE(read.muted);
    EXPECT_FALSE(read.ambient);
    EXPECT_EQ(read.scale, 1);
    EXPECT_EQ(read.renderer, "software");
    EXPECT_EQ(read.level, "");
    const std::vector<std::string> expected = {
        path + ":4: \"perhaps\" for mute is not on or off: mute keeps its default",
        path + ":6: \"9\" for scale is not a whole number from 1 to 8: scale keeps its default",
        path + ":7: unknown setting \"loudness\": the line is ignored",
        path + ":8: \"fullscreen\" is not key=value: the line is ignored",
        path +
            ":10: \"very hard\" for level is not a word of at most 16 letters, digits or '-': "
            "level keeps its default",
        path +
            ":11: \"1000\" for volume is not a whole number from 0 to 100: volume keeps its "
            "default",
    };
    EXPECT_EQ(warnings, expected);
}

TEST(SettingsTest, AFileThatCannotBeReadLeavesTheDefaults) {
    const std::string big = Write("big.ini", std::string(70000, '#'));
    const std::string folder = TestDirectory() + "/folder.ini";
    fs::create_directory(folder);
    const std::string binary = Write("binary.ini", std::string("\x00\x01volume=5\xff\n", 11));
    struct Case {
        std::string path;
        size_t warnings;
        std::string says;
    } cases[] = {
        {TestDirectory() + "/none.ini", 0, ""},
        {big, 1, "larger than 64 KB"},
        {folder, 1, "not a regular file"},
        {binary, 1, "unknown setting \"\\x00\\x01volume\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        app::Settings read;
        std::vector<std::string> warnings;
        app::LoadSettings(c.path, &read, &warnings);
        EXPECT_EQ(read, app::Settings{});
        ASSERT_EQ(warnings.size(), c.warnings);
        if (c.warnings == 0) continue;
        EXPECT_NE(warnings[0].find(c.says), std::string::npos) << warnings[0];
        EXPECT_EQ(warnings[0].rfind(c.path, 0), 0u) << warnings[0];
    }
    std::string error;
    EXPECT_FALSE(app::SaveSettings(big + "/valdren/settings.ini", app::Settings{}, &error));
    EXPECT_NE(error.find(big), std::string::npos) << error;
}

TEST(SettingsTest, ThePathFollowsTheConfigFolder) {
    const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
    const std::string kept = savedConfig ? savedConfig : "";
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("XDG_CONFIG_HOME", "/srv/config", 1);
    EXPECT_EQ(app::SettingsPath(), "/srv/config/valdren/settings.ini");
    setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored
    setenv("HOME", "/home/player", 1);
    EXPECT_EQ(app::SettingsPath(), "/home/player/.config/valdren/settings.ini");
    if (savedConfig)
        setenv("XDG_CONFIG_HOME", kept.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", home.c_str(), 1);
}

TEST(SoundOptionsTest, VolumeMuteAndAmbient) {
    const Parsed none = Parse({});
    EXPECT_EQ(none.options.volume, -1);  // the settings file's
    EXPECT_EQ(none.options.muted, -1);
    EXPECT_EQ(none.options.ambient, -1);
    EXPECT_EQ(Parse({"--volume=0"}).options.volume, 0);
    EXPECT_EQ(Parse({"--volume", "100"}).options.volume, 100);
    EXPECT_EQ(Parse({"--mute"}).options.muted, 1);
    EXPECT_EQ(Parse({"--ambient=off"}).options.ambient, 0);
    EXPECT_EQ(Parse({"--ambient=on"}).options.ambient, 1);
    const struct {
        std::vector<std::string> words;
        std::string error;
    } mistakes[] = {
        {{"--volume=101"}, "invalid value '101' for --volume: use a whole number from 0 to 100"},
        {{"--volume=-1"}, "invalid value '-1' for --volume: use a whole number from 0 to 100"},
        {{"--volume=50%"}, "invalid value '50%' for --volume: use a whole number from 0 to 100"},
        {{"--volume="}, "invalid value '' for --volume: use a whole number from 0 to 100"},
        {{"--volume"}, "option '--volume' needs a value"},
        {{"--mute=yes"}, "option '--mute' takes no value"},
        {{"--ambient=maybe"}, "invalid value 'maybe' for --ambient: use on or off"},
    };
    for (const auto& m : mistakes) {
        const Parsed p = Parse(m.words);
        EXPECT_FALSE(p.ok) << m.words[0];
        EXPECT_EQ(p.error, m.error);
    }
    const std::string help = app::HelpText("valdren");
    for (const char* option : {"--volume N", "--mute", "--ambient on|off"}) {
        EXPECT_NE(help.find(option), std::string::npos) << option;
    }
}

}  // namespace
