// What a player expects the game to remember between runs: the sound's volume, mute and
// ambient loop, the window's scale and full-screen state, the renderer and the computer's
// level. Kept in $XDG_CONFIG_HOME/valdren/settings.ini (by default ~/.config/valdren/), one
// "key=value" a line. Options on the command line override them for one run and are never
// written back (but for --relay: a relay's address is given once and kept); what the player changes
// while playing (M, full screen, the window's size) is, one key at a time, so that the player's own
// lines and another running copy's changes stay.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace app {

struct Settings {
    int volume = 100;  // 0..100
    bool muted = false;
    bool ambient = true;
    int scale = 1;  // 1..8, the window opens at this multiple of 720
    bool fullScreen = false;
    std::string renderer = "auto";  // auto, accelerated, software
    // The computer player's level, one of the names --level takes; empty for the game's
    // default.
    std::string level;
    // The relay server of matches played by code (ws://HOST:PORT or wss://HOST); empty when none was given.
    std::string relay;
    // The player's aids: 1 on, 0 off, -1 (an empty value) the match's default.
    int aids = -1;
    // How fast the computer plays: watch, fast or instant.
    std::string pace = "fast";

    bool operator==(const Settings&) const = default;
};

enum class SettingKey {
    Volume,
    Mute,
    Ambient,
    Scale,
    FullScreen,
    Renderer,
    Level,
    Relay,
    Aids,
    Pace
};

// $XDG_CONFIG_HOME/valdren/settings.ini ($HOME/.config when XDG_CONFIG_HOME is not an
// absolute path); empty when no home folder is known.
std::string SettingsPath();

enum class SettingsFile {
    Missing,  // no file: the defaults, without a word
    Read,     // read, perhaps with lines that could not be used
    Refused,  // not a settings file or not readable: the defaults, and the file is left alone
};

// Reads the file at path into *settings. Keys and the words of values (on, off, renderer and
// level names) are read without regard to case. Every line that cannot be used adds a warning
// naming the file and the line ("PATH:LINE: ...") and leaves that setting as it was; the other
// lines are read. After kMaxLineWarnings such warnings, one more says how many were left out. A
// refused file adds one warning.
SettingsFile LoadSettings(const std::string& path, Settings* settings,
                          std::vector<std::string>* warnings);
constexpr int kMaxLineWarnings = 10;

// The text of a whole file for these settings, as the game makes it when there is none.
std::string SettingsText(const Settings& settings);

enum class SettingWritten { Written, Refused, Failed };

// Writes one key's value from settings into the file as it is now: its last line for that key
// is changed (or the line added at the end), every other line is kept. Without a file, a
// whole one is made with the defaults for the other keys. A file that would be refused on
// reading is left alone (Refused, with the reason in *error). The text goes to a temporary
// file beside the file (beside the target of a symbolic link, which is followed), is synced,
// then renamed over it, keeping its permissions; the folder is made if needed. Failed, with a
// reason in *error, when it cannot be written.
SettingWritten WriteSetting(const std::string& path, SettingKey key, const Settings& settings,
                            std::string* error);

// The settings of a running game: read at start, and each change the player makes written to
// the file at once. What there is to say goes to say, one line at a time.
class SettingsStore {
  public:
    // An empty path keeps nothing: the defaults are used and nothing is written.
    SettingsStore(std::string path, std::function<void(const std::string&)> say);

    const Settings& Values() const { return values_; }
    // The player changed one setting: it is written at once.
    void SetMuted(bool muted);
    void SetAids(bool on);
    void SetFullScreen(bool on);
    void SetScale(int scale);

  private:
    void Write(SettingKey key);

    std::string path_;
    std::function<void(const std::string&)> say_;
    Settings values_;
    bool refusalSaid_ = false;
};

}  // namespace app
