// The game's whole setup (engine start on the in-memory backend, the first scenario's map and
// rosters, every picture of every object, the five fonts among them) against libtiff loading
// the same picture files with TIFFReadRGBAImage. The file list is taken from the setup itself:
// this program records every picture the setup opens.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <tiffio.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "debug_log.h"
#include "game_state.h"
#include "game_folder_copy.h"
#include "peer_ratio.h"
#include "platform/headless_platform.h"
#include "windx.h"

namespace {

std::vector<std::string> g_opened;
bool g_recording = false;

}  // namespace

// Every stream the engine opens goes through fopen; note the pictures while recording. Only
// the binary opens count: the existence test before each one opens the file in "r" mode.
extern "C" FILE* fopen(const char* path, const char* mode) {
    using Fopen = FILE* (*)(const char*, const char*);
    static Fopen real = reinterpret_cast<Fopen>(dlsym(RTLD_NEXT, "fopen"));
    if (g_recording && std::strstr(path, ".tif") && std::strchr(mode, 'b')) {
        g_opened.emplace_back(path);
    }
    return real(path, mode);
}

namespace {


void BM_GameSetup_Ours(benchmark::State& state) {
    for (auto _ : state) {
        platform::HeadlessPlatform host;
        platform::SetHost(&host);
        GameSetup();
        Tavrik.CleanUp();
        benchmark::DoNotOptimize(GameState);
    }
    state.counters["pictures"] = static_cast<double>(g_opened.size());
}

void BM_GameSetup_LibtiffSameFiles(benchmark::State& state) {
    std::vector<uint32_t> raster(180 * 180);
    TIFFSetWarningHandler(nullptr);
    for (auto _ : state) {
        for (const std::string& name : g_opened) {
            TIFF* tif = TIFFOpen(name.c_str(), "r");
            if (!tif) continue;
            uint32_t w = 0, h = 0;
            TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
            TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
            if (raster.size() < static_cast<size_t>(w) * h) raster.resize(static_cast<size_t>(w) * h);
            TIFFReadRGBAImage(tif, w, h, raster.data(), 0);
            TIFFClose(tif);
            benchmark::DoNotOptimize(raster.data());
        }
    }
    state.counters["pictures"] = static_cast<double>(g_opened.size());
}

BENCHMARK(BM_GameSetup_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameSetup_LibtiffSameFiles)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    EnterGameCopy();
    DebugLog.Open("debug.txt");
    {
        platform::HeadlessPlatform host;
        platform::SetHost(&host);
        g_recording = true;
        GameSetup();
        g_recording = false;
        Tavrik.CleanUp();
        if (!host.messageBoxes.empty()) {
            std::fprintf(stderr, "setup showed a message box: %s\n",
                         host.messageBoxes[0].text.c_str());
            return 1;
        }
    }
    std::printf("The setup opens %zu pictures.\n", g_opened.size());
    return bench::RunWithRatios(argc, argv,
                                {{"BM_GameSetup_Ours", "BM_GameSetup_LibtiffSameFiles"}});
}
