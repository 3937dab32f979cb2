// libFuzzer target for the settings file: any bytes as settings.ini, read by the game's own
// reader. Whatever the bytes, every setting must stay within its bounds, a warning names the
// file, and what is read must survive being written and read again unchanged.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path =
        "/tmp/valdren-settings-fuzz-" + std::to_string(getpid()) + ".ini";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    app::Settings settings;
    std::vector<std::string> warnings;
    app::LoadSettings(path, &settings, &warnings);
    FUZZ_CHECK(settings.volume >= 0 && settings.volume <= 100);
    FUZZ_CHECK(settings.scale >= 1 && settings.scale <= 8);
    FUZZ_CHECK(settings.renderer == "auto" || settings.renderer == "accelerated" ||
               settings.renderer == "software");
    FUZZ_CHECK(settings.level.size() <= 16);
    for (const std::string& warning : warnings) {
        FUZZ_CHECK(warning.compare(0, path.size(), path) == 0);
        for (char c : warning) FUZZ_CHECK(c >= 0x20 && c < 0x7F);
    }

    std::string error;
    FUZZ_CHECK(app::SaveSettings(path, settings, &error));
    app::Settings again;
    std::vector<std::string> none;
    FUZZ_CHECK(app::LoadSettings(path, &again, &none));
    FUZZ_CHECK(again == settings);
    FUZZ_CHECK(none.empty());
    return 0;
}
