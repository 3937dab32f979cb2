// What a player expects the game to remember between runs: the sound's volume, mute and
// ambient loop, the window's scale and full-screen state, the renderer and the computer's
// level. Kept in $XDG_CONFIG_HOME/valdren/settings.ini (by default ~/.config/valdren/), one
// "key=value" a line. Options on the command line override them for one run and are never
// written back; what the player changes while playing (M, full screen, the window's size) is.
#pragma once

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
    // The computer player's level, stored for the option that sets it: a short word of
    // letters, digits and '-'; empty for the game's default.
    std::string level;

    bool operator==(const Settings&) const = default;
};

// $XDG_CONFIG_HOME/valdren/settings.ini ($HOME/.config when XDG_CONFIG_HOME is not an
// absolute path); empty when no home folder is known.
std::string SettingsPath();

// Reads the file at path into *settings. A missing file leaves the defaults without a word.
// Every line that cannot be used adds a warning naming the file and the line ("PATH:LINE:
// ...") and leaves that setting as it was; the other lines are read. A file that cannot be
// read at all (not a regular file, too large, no permission) adds one warning. Returns whether
// the file existed and was read.
bool LoadSettings(const std::string& path, Settings* settings, std::vector<std::string>* warnings);

// The text of the file for these settings.
std::string SettingsText(const Settings& settings);

// Writes the file atomically (a temporary file in the same folder, synced, then renamed over
// it), making the folder if needed. False with a reason in *error.
bool SaveSettings(const std::string& path, const Settings& settings, std::string* error);

}  // namespace app
