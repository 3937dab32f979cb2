// The settings file of a run in the window: read at start; the options of this run override it
// without being written back, and what the player changes while playing (M, full screen, the
// window's size) is written at once.
#pragma once

#include "battle_sound.h"
#include "options.h"
#include "settings.h"

namespace app {

struct KeptSettings {
    KeptSettings();

    // The settings for this run: the file's, under the options given.
    void ApplyTo(Options* options) const;
    SoundSettings Sound(const Options& options) const;

    SettingsStore store;
    const Settings& stored = store.Values();
};

}  // namespace app
