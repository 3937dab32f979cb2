// libFuzzer target for the TIFF reader: any bytes as a picture file, read and then prepared
// for a drawing purpose. A broken file ends the game's process; here the reader's fatal
// handler is swapped for one that returns, so one process can try many files, and the
// sanitizers report anything that reads or writes outside a buffer.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "debug_log.h"
#include "file_notes.h"
#include "pixel_format.h"
#include "platform/headless_platform.h"
#include "tiff_loader.h"


namespace {

char g_path[64];
platform::HeadlessPlatform* g_host = nullptr;

// Every broken file says what in it is wrong, and every note names the file read.
void KeepGoing(const TiffFailure& failure) {
    if (std::strcmp(failure.file, g_path) != 0 || failure.cause.empty()) std::abort();
}
void CheckNote(const std::string& line) {
    const std::string prefix = NotedPath(g_path) + ": ";
    if (line.rfind(prefix, 0) != 0 || line.size() == prefix.size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static platform::HeadlessPlatform host;  // takes the reader's message boxes
    g_host = &host;
    platform::SetHost(&host);
    SetTiffFatalHandler(KeepGoing);
    SetFileNoteSink(CheckNote);
    SetPixelFormat(0xF800, 0x07E0, 0x001F);
    std::snprintf(g_path, sizeof g_path, "/tmp/valdren-tiff-fuzz-%d.tif",
                  static_cast<int>(getpid()));
    // The reader's warnings go to standard output; libFuzzer reports on standard error.
    if (!std::freopen("/dev/null", "w", stdout)) return 1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* file = std::fopen(g_path, "wb");
    if (!file) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    static TiffLoader loader;  // 10 KB of row buffer: kept off the stack, as the game does
    Image image;
    // The last byte picks the purpose, so the conversions run on whatever the reader made.
    const uint8_t purpose = size ? static_cast<uint8_t>(data[size - 1] % 5) : DRAW_SOLID;
    loader.Load(g_path, &image, purpose);
    g_host->messageBoxes.clear();
    return 0;
}
