// libFuzzer target for the settings file: any bytes as settings.ini, read by the game's own
// reader. Whatever the bytes, every setting must stay within its bounds, the warnings name the
// file and are few, and each key written into the file as it is changes what is read of that
// key alone, the same when written twice.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "settings.h"

namespace {

std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Every input writes the file many times, each synced: in memory where the machine has a
    // tmpfs, so that the syncs cost nothing.
    static const std::string path =
        std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
        "/valdren-settings-fuzz-" + std::to_string(getpid()) + ".ini";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    app::Settings settings;
    std::vector<std::string> warnings;
    const app::SettingsFile read = app::LoadSettings(path, &settings, &warnings);
    FUZZ_CHECK(read == app::SettingsFile::Read || size > 64 * 1024);
    FUZZ_CHECK(settings.volume >= 0 && settings.volume <= 100);
    FUZZ_CHECK(settings.scale >= 1 && settings.scale <= 8);
    FUZZ_CHECK(settings.renderer == "auto" || settings.renderer == "accelerated" ||
               settings.renderer == "software");
    FUZZ_CHECK(settings.level.empty() || settings.level == "random" || settings.level == "greedy" ||
               settings.level == "easy" || settings.level == "normal" || settings.level == "hard");
    FUZZ_CHECK(warnings.size() <= app::kMaxLineWarnings + 1);
    for (const std::string& warning : warnings) {
        FUZZ_CHECK(warning.compare(0, path.size(), path) == 0);
        for (char c : warning) FUZZ_CHECK(c >= 0x20 && c < 0x7F);
    }
    if (read != app::SettingsFile::Read) return 0;

    // Each key in turn set to a value other than the one read: that key reads back changed,
    // the others as they were; writing the same again changes no byte.
    app::Settings expected = settings;
    const struct {
        app::SettingKey key;
        void (*change)(app::Settings&);
    } changes[] = {
        {app::SettingKey::Volume, [](app::Settings& s) { s.volume = s.volume == 37 ? 38 : 37; }},
        {app::SettingKey::Mute, [](app::Settings& s) { s.muted = !s.muted; }},
        {app::SettingKey::Ambient, [](app::Settings& s) { s.ambient = !s.ambient; }},
        {app::SettingKey::Scale, [](app::Settings& s) { s.scale = s.scale % 8 + 1; }},
        {app::SettingKey::FullScreen, [](app::Settings& s) { s.fullScreen = !s.fullScreen; }},
        {app::SettingKey::Renderer,
         [](app::Settings& s) { s.renderer = s.renderer == "software" ? "auto" : "software"; }},
        {app::SettingKey::Level,
         [](app::Settings& s) { s.level = s.level == "hard" ? "" : "hard"; }},
    };
    for (const auto& c : changes) {
        c.change(expected);
        std::string error;
        const app::SettingWritten written = app::WriteSetting(path, c.key, expected, &error);
        // Only a file that would outgrow what is read may be refused a line.
        if (written != app::SettingWritten::Written) {
            FUZZ_CHECK(written == app::SettingWritten::Failed &&
                       Contents(path).size() > 64 * 1024 - 64);
            return 0;
        }
        const std::string once = Contents(path);
        FUZZ_CHECK(app::WriteSetting(path, c.key, expected, &error) ==
                   app::SettingWritten::Written);
        FUZZ_CHECK(Contents(path) == once);
        app::Settings again;
        std::vector<std::string> more;
        FUZZ_CHECK(app::LoadSettings(path, &again, &more) == app::SettingsFile::Read);
        FUZZ_CHECK(again == expected);
    }
    return 0;
}
