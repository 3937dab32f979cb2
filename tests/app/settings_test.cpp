// The settings file: what is written reads back the same, every damaged line is named with its
// file and line and costs only its own setting (and a file of garbage says only so much), a
// file that cannot be read at all leaves the defaults and is never written over, and writing
// changes one key's line in the file as it is, through a link, keeping every other line, so
// that two copies of the game running at once keep each other's changes. And the sound's
// options, which override the file for one run.
#include "settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "options.h"
#include "parse_options.h"
#include "support/test_dir.h"

namespace fs = std::filesystem;

namespace app {

// For readable failures.
void PrintTo(const Settings& s, std::ostream* out) {
    *out << "{volume=" << s.volume << " mute=" << s.muted << " ambient=" << s.ambient
         << " scale=" << s.scale << " fullscreen=" << s.fullScreen << " renderer=" << s.renderer
         << " level=" << s.level << " aids=" << s.aids << " pace=" << s.pace << "}";
}

}  // namespace app

namespace {

std::string Write(const std::string& name, const std::string& text) {
    const std::string path = TestDirectory() + "/" + name;
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

app::Settings Load(const std::string& path, std::vector<std::string>* warnings = nullptr) {
    app::Settings read;
    std::vector<std::string> ignored;
    app::LoadSettings(path, &read, warnings ? warnings : &ignored);
    return read;
}

// The defaults with a change.
template <typename Change>
app::Settings With(Change change) {
    app::Settings settings;
    change(settings);
    return settings;
}

// Every file in the folder: no temporary file may be left beside the settings.
size_t FilesIn(const fs::path& folder) {
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder), {}));
}

TEST(SettingsTest, WhatIsWrittenIsReadBack) {
    app::Settings changed;
    changed.volume = 35;
    changed.muted = true;
    changed.ambient = false;
    changed.scale = 3;
    changed.fullScreen = true;
    changed.renderer = "software";
    changed.level = "hard";
    changed.relay = "ws://relay.example:7210";
    changed.aids = 0;
    changed.pace = "instant";
    const app::SettingKey keys[] = {app::SettingKey::Volume,     app::SettingKey::Mute,
                                    app::SettingKey::Ambient,    app::SettingKey::Scale,
                                    app::SettingKey::FullScreen, app::SettingKey::Renderer,
                                    app::SettingKey::Level,      app::SettingKey::Relay,
                                    app::SettingKey::Aids,       app::SettingKey::Pace};
    const std::string path = TestDirectory() + "/config/valdren/settings.ini";
    // The first key makes the whole file, with the defaults for the rest.
    std::string error;
    ASSERT_EQ(app::WriteSetting(path, app::SettingKey::Scale, changed, &error),
              app::SettingWritten::Written)
        << error;
    app::Settings expected;
    expected.scale = 3;
    EXPECT_EQ(Read(path), app::SettingsText(expected));
    for (const app::Settings& settings : {changed, app::Settings{}}) {
        for (app::SettingKey key : keys) {
            ASSERT_EQ(app::WriteSetting(path, key, settings, &error), app::SettingWritten::Written)
                << error;
        }
        std::vector<std::string> warnings;
        EXPECT_EQ(Load(path, &warnings), settings);
        EXPECT_TRUE(warnings.empty()) << warnings.front();
    }
    EXPECT_EQ(Read(path), app::SettingsText(app::Settings{}));  // a line for each, changed in place
    EXPECT_EQ(FilesIn(fs::path(path).parent_path()), 1u);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);  // a new file is its owner's alone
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
    EXPECT_EQ(app::LoadSettings(path, &read, &warnings), app::SettingsFile::Read);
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
            ":10: \"very hard\" for level is not easy, normal or hard (or random or greedy), or "
            "nothing: level keeps its default",
        path +
            ":11: \"1000\" for volume is not a whole number from 0 to 100: volume keeps its "
            "default",
    };
    EXPECT_EQ(warnings, expected);
}

// Keys and the words of values are read without regard to case; a level the game does not
// know is reported like any other bad value rather than put aside without a word.
TEST(SettingsTest, WordsAreReadWithoutRegardToCase) {
    const struct {
        std::string line;
        app::Settings expected;
        std::string warning;  // empty: none
    } cases[] = {
        {"level=Hard", With([](app::Settings& s) { s.level = "hard"; }), ""},
        {"level=EASY", With([](app::Settings& s) { s.level = "easy"; }), ""},
        {"mute=ON", With([](app::Settings& s) { s.muted = true; }), ""},
        {"ambient=Off", With([](app::Settings& s) { s.ambient = false; }), ""},
        {"fullscreen=Yes", With([](app::Settings& s) { s.fullScreen = true; }), ""},
        {"renderer=Software", With([](app::Settings& s) { s.renderer = "software"; }), ""},
        {"Volume=40", With([](app::Settings& s) { s.volume = 40; }), ""},
        {"FULLSCREEN=TRUE", With([](app::Settings& s) { s.fullScreen = true; }), ""},
        {"aids=On", With([](app::Settings& s) { s.aids = 1; }), ""},
        {"aids=no", With([](app::Settings& s) { s.aids = 0; }), ""},
        {"aids=", {}, ""},
        {"pace=Instant", With([](app::Settings& s) { s.pace = "instant"; }), ""},
        {"pace=Watch", With([](app::Settings& s) { s.pace = "watch"; }), ""},
        {"aids=sometimes",
         {},
         ":1: \"sometimes\" for aids is not on or off, or nothing: aids keeps its default"},
        {"pace=slow",
         {},
         ":1: \"slow\" for pace is not watch, fast or instant: pace keeps its default"},
        {"level=impossible",
         {},
         ":1: \"impossible\" for level is not easy, normal or hard (or random or greedy), or "
         "nothing: level keeps its default"},
        {"renderer=Vulkan",
         {},
         ":1: \"Vulkan\" for renderer is not auto, accelerated or software: renderer keeps its "
         "default"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string path = Write("case.ini", c.line + "\n");
        std::vector<std::string> warnings;
        EXPECT_EQ(Load(path, &warnings), c.expected);
        EXPECT_EQ(warnings, c.warning.empty() ? std::vector<std::string>{}
                                              : std::vector<std::string>{path + c.warning});
    }
}

// A file of garbage (here 65,000 bytes of binary noise, under the size limit) says what is
// wrong with its first lines, briefly, and how many more there are, not a line for each.
TEST(SettingsTest, AFileOfGarbageSaysOnlySoMuch) {
    std::string noise;
    uint32_t state = 12345;
    while (noise.size() < 65000) {
        state = state * 1103515245u + 12345u;
        noise += static_cast<char>(state >> 24);
    }
    noise += "\nvolume=7\n";  // a good line after the garbage is still read
    const std::string path = Write("binary.ini", noise);
    size_t badLines = 0;
    for (size_t start = 0; start < noise.size();) {
        size_t end = noise.find('\n', start);
        if (end == std::string::npos) end = noise.size();
        std::vector<std::string> one;
        const std::string line = Write("line.ini", noise.substr(start, end - start));
        app::Settings ignored;
        app::LoadSettings(line, &ignored, &one);
        badLines += one.size();
        start = end + 1;
    }
    ASSERT_GT(badLines, static_cast<size_t>(app::kMaxLineWarnings) + 1);
    std::vector<std::string> warnings;
    EXPECT_EQ(Load(path, &warnings).volume, 7);
    ASSERT_EQ(warnings.size(), static_cast<size_t>(app::kMaxLineWarnings) + 1);
    EXPECT_EQ(warnings.back(), path + ": " + std::to_string(badLines - app::kMaxLineWarnings) +
                                   " more lines that cannot be used, not listed");
    // Each names its line and quotes only the start of it: a line of noise runs to hundreds of
    // bytes, four characters each once escaped.
    for (size_t i = 0; i + 1 < warnings.size(); ++i) {
        EXPECT_EQ(warnings[i].rfind(path + ":", 0), 0u) << warnings[i];
        EXPECT_LT(warnings[i].size(), path.size() + 300) << warnings[i];
    }
}

// A file the game does not read (too large, not a file, no permission) leaves the defaults, and
// a change made while playing leaves it exactly as it was: the game says so once.
TEST(SettingsTest, AFileThatCannotBeReadIsLeftAlone) {
    const std::string big = Write("big/settings.ini", "mute=on\n" + std::string(70000, '#'));
    const std::string folder = TestDirectory() + "/folder/settings.ini";
    fs::create_directories(folder);
    const std::string locked = Write("locked/settings.ini", "mute=on\n# mine\n");
    fs::permissions(locked, fs::perms::none);
    struct Case {
        std::string path;
        std::string says;
    };
    std::vector<Case> cases = {
        {big, "larger than 64 KB"},
        {folder, "not a regular file"},
    };
    // Permissions do not hold root back.
    if (geteuid() != 0) cases.push_back({locked, "cannot be read (Permission denied)"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const bool isFile = fs::is_regular_file(c.path);
        const std::string before = isFile && c.path != locked ? Read(c.path) : "";
        app::Settings read;
        std::vector<std::string> warnings;
        EXPECT_EQ(app::LoadSettings(c.path, &read, &warnings), app::SettingsFile::Refused);
        EXPECT_EQ(read, app::Settings{});
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0], c.path + ": " + c.says +
                                   (c.says.rfind("cannot", 0) == 0 ? "" : ", not a settings file") +
                                   ": the default settings are used");

        std::vector<std::string> said;
        app::SettingsStore store(c.path, [&](const std::string& line) { said.push_back(line); });
        store.SetMuted(true);
        store.SetFullScreen(true);
        store.SetScale(2);
        ASSERT_EQ(said.size(), 2u);
        EXPECT_EQ(said[1], warnings[0].substr(0, warnings[0].find(": the default")) +
                               ": it is left as it is, and what is changed while playing is not "
                               "kept");
        EXPECT_EQ(FilesIn(fs::path(c.path).parent_path()), 1u);
        if (isFile && c.path != locked) {
            EXPECT_EQ(Read(c.path), before);
        }
        EXPECT_EQ(fs::is_directory(c.path), !isFile);
    }
    fs::permissions(locked, fs::perms::owner_read);
    EXPECT_EQ(Read(locked), "mute=on\n# mine\n");

    // A file that a line would take over the limit is not written either: what the game writes
    // it must read again.
    const std::string full = Write("full/settings.ini", std::string(64 * 1024 - 4, '#') + "\n");
    std::string error;
    EXPECT_EQ(app::WriteSetting(full, app::SettingKey::Mute, app::Settings{}, &error),
              app::SettingWritten::Failed);
    EXPECT_EQ(error, "cannot write " + full + ": it would be larger than 64 KB");
    EXPECT_EQ(Read(full), std::string(64 * 1024 - 4, '#') + "\n");
    // Nor where a file stands in the place of the folder.
    EXPECT_EQ(app::WriteSetting(big + "/valdren/settings.ini", app::SettingKey::Mute,
                                app::Settings{}, &error),
              app::SettingWritten::Failed);
    EXPECT_NE(error.find(big), std::string::npos) << error;
}

// Writing one key changes its line and nothing else: comments, unknown keys, sections, lines
// the game could not use, the other keys and the file's permissions stay as the player left
// them. Of a key written twice, the last line is the one read, so the last one is changed.
TEST(SettingsTest, WritingAKeyKeepsEveryOtherLine) {
    const std::string before =
        "# my settings\n"
        "[valdren]\n"
        "  Volume = 40\n"
        "mute=on\n"
        "loudness=11\n"
        "; a note\n"
        "mute=perhaps\n"
        "scale=2\r\n"
        "renderer=software";
    const std::string path = Write("settings.ini", before);
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    app::Settings changed = Load(path);
    changed.muted = false;
    changed.volume = 60;
    changed.scale = 3;
    changed.fullScreen = true;
    std::string error;
    for (app::SettingKey key : {app::SettingKey::Mute, app::SettingKey::Volume,
                                app::SettingKey::Scale, app::SettingKey::FullScreen}) {
        ASSERT_EQ(app::WriteSetting(path, key, changed, &error), app::SettingWritten::Written)
            << error;
    }
    EXPECT_EQ(Read(path),
              "# my settings\n"
              "[valdren]\n"
              "volume=60\n"
              "mute=on\n"
              "loudness=11\n"
              "; a note\n"
              "mute=off\n"
              "scale=3\r\n"
              "renderer=software\n"
              "fullscreen=on\n");
    EXPECT_EQ(Load(path), changed);
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(FilesIn(TestDirectory()), 1u);
}

// A settings.ini that is a symbolic link (a player keeping it with other dotfiles) stays a
// link; the file it points at is written, with the temporary file beside it. Links to links,
// relative links and a link to a file not made yet are followed the same way.
TEST(SettingsTest, ALinkIsWrittenThroughToItsTarget) {
    const fs::path config = TestDirectory() + "/config", dotfiles = TestDirectory() + "/dotfiles";
    fs::create_directories(config);
    fs::create_directories(dotfiles);
    const struct {
        const char* what;
        std::vector<std::pair<fs::path, fs::path>> links;  // link, what it holds
        fs::path target;
        std::string before;  // empty: no file yet
    } cases[] = {
        {"absolute",
         {{config / "a.ini", dotfiles / "a.ini"}},
         dotfiles / "a.ini",
         "# mine\nmute=on\n"},
        {"relative",
         {{config / "b.ini", "../dotfiles/b.ini"}},
         dotfiles / "b.ini",
         "# mine\nmute=on\n"},
        {"a link to a link",
         {{config / "c.ini", "c2.ini"}, {config / "c2.ini", dotfiles / "c.ini"}},
         dotfiles / "c.ini",
         "# mine\nmute=on\n"},
        {"a file not made yet", {{config / "d.ini", dotfiles / "d.ini"}}, dotfiles / "d.ini", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [link, to] : c.links) fs::create_symlink(to, link);
        if (!c.before.empty()) std::ofstream(c.target) << c.before;
        const fs::path path = c.links.front().first;
        app::Settings settings = Load(path.string());
        EXPECT_EQ(settings.muted, !c.before.empty());
        settings.muted = c.before.empty();
        settings.scale = 4;
        std::string error;
        ASSERT_EQ(app::WriteSetting(path.string(), app::SettingKey::Mute, settings, &error),
                  app::SettingWritten::Written)
            << error;
        ASSERT_EQ(app::WriteSetting(path.string(), app::SettingKey::Scale, settings, &error),
                  app::SettingWritten::Written)
            << error;
        for (const auto& [link, to] : c.links) {
            EXPECT_TRUE(fs::is_symlink(link)) << link;
            EXPECT_EQ(fs::read_symlink(link), to);
        }
        EXPECT_EQ(Read(c.target.string()), c.before.empty()
                                               ? app::SettingsText(With([](app::Settings& s) {
                                                     s.muted = true;
                                                     s.scale = 4;
                                                 }))
                                               : "# mine\nmute=off\nscale=4\n");
        EXPECT_EQ(Load(path.string()), settings);
    }
    // Nothing left over beside the links or the files.
    EXPECT_EQ(FilesIn(config), 5u);
    EXPECT_EQ(FilesIn(dotfiles), 4u);
}

// Two copies of the game running at once, each with the settings it read at start: each change
// lands on the file as it is then, so neither undoes the other's.
TEST(SettingsTest, TwoRunningCopiesKeepEachOthersChanges) {
    const std::string path = Write("valdren/settings.ini", "volume=70\n# mine\n");
    std::vector<std::string> said;
    auto say = [&](const std::string& line) { said.push_back(line); };
    app::SettingsStore first(path, say), second(path, say);
    first.SetMuted(true);
    second.SetFullScreen(true);
    first.SetScale(2);
    second.SetMuted(false);
    second.SetMuted(true);
    EXPECT_EQ(said, std::vector<std::string>{});
    EXPECT_EQ(Read(path), "volume=70\n# mine\nmute=on\nfullscreen=on\nscale=2\n");
    EXPECT_EQ(Load(path), (With([](app::Settings& s) {
                  s.volume = 70;
                  s.muted = true;
                  s.scale = 2;
                  s.fullScreen = true;
              })));
}

// A store without a path (no home folder) keeps the defaults and writes nothing.
TEST(SettingsTest, WithoutAPathNothingIsWritten) {
    std::vector<std::string> said;
    app::SettingsStore store("", [&](const std::string& line) { said.push_back(line); });
    store.SetMuted(true);
    EXPECT_TRUE(store.Values().muted);
    EXPECT_EQ(said, std::vector<std::string>{});
    EXPECT_EQ(FilesIn(TestDirectory()), 0u);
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
