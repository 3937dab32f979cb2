/*
 * Combines the stored settings with what this run was given: a stored value counts only where the
 * command line, or for the renderer the environment, made no choice. Nothing here writes to the
 * store.
 */
#include "kept_settings.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace app {

KeptSettings::KeptSettings()
    : store(SettingsPath(),
            [](const std::string& line) { std::fprintf(stderr, "valdren: %s\n", line.c_str()); }) {}

void KeptSettings::ApplyTo(Options* options) const {
    const char* environment = std::getenv("VALDREN_RENDERER");
    if (!options->rendererGiven && !environment) {
        // Any stored word other than these two means Auto.
        options->renderer = stored.renderer == "accelerated" ? RendererOption::Accelerated
                            : stored.renderer == "software"  ? RendererOption::Software
                                                             : RendererOption::Auto;
    }
    if (!options->scaleGiven) options->scale = stored.scale;
}

SoundSettings KeptSettings::Sound(const Options& options) const {
    SoundSettings sound;
    // A negative number means the option was not given, so a volume of 0 still overrides a stored
    // 70.
    sound.volume = options.volume >= 0 ? options.volume : stored.volume;
    sound.muted = options.muted >= 0 ? options.muted != 0 : stored.muted;
    sound.ambient = options.ambient >= 0 ? options.ambient != 0 : stored.ambient;
    return sound;
}

}  // namespace app
