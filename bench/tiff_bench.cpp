// Loading a set of pictures of the game's sizes (8-bit RGB, with and without alpha) with
// TiffLoader::Read against libtiff's TIFFReadRGBAImage on the same files, both from open to
// close with their pixel buffers made for each picture.
#include <benchmark/benchmark.h>
#include <tiffio.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "debug_log.h"
#include "peer_ratio.h"
#include "pixel_format.h"
#include "platform/headless_platform.h"
#include "tiff_loader.h"
#include "windx.h"


namespace {

struct Size {
    int width, height;
};
// Tiles and characters, tall character art, portraits, font glyphs, panels.
constexpr Size kSizes[] = {{60, 60}, {60, 108}, {160, 180}, {15, 20}, {180, 180}};

// MakeFiles fills this before the benchmarks run, and all three go through it in the same order,
// so they read the same files. Its first path also tells main which folder to remove.
std::vector<std::string> g_files;

// Writes one 8-bit RGB picture with interleaved samples, and a fourth sample for alpha when asked.
// A file that cannot be created aborts the program before anything is timed.
void WritePicture(const std::string& path, Size size, bool alpha) {
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif) std::abort();
    const int samples = alpha ? 4 : 3;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, size.width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, size.height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // One strip holds the whole picture, so its rows are not split into separately stored pieces.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, size.height);
    // RGB accounts for three samples, so the fourth must be declared as an extra one, here as
    // alpha with the colours already multiplied by it.
    if (alpha) {
        const uint16_t extra[] = {EXTRASAMPLE_ASSOCALPHA};
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    std::vector<uint8_t> row(static_cast<size_t>(size.width) * samples);
    for (int y = 0; y < size.height; ++y) {
        // The cast wraps the sum at 256: byte 40 of row 1 gives 280 + 13 = 293, stored as 37. The
        // value depends on position alone, so repeated runs write the same pixels.
        for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<uint8_t>(i * 7 + y * 13);
        TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0);
    }
    TIFFClose(tif);
}

// Makes ten files, the five sizes with and without alpha, named like 60x108.tif and 60x108a.tif.
// The process id in the folder name keeps two runs at once from overwriting or removing each
// other's files.
void MakeFiles() {
    const std::string folder = (std::filesystem::temp_directory_path() /
                                ("valdren-tiff-bench-" + std::to_string(getpid())))
                                   .string();
    std::filesystem::create_directories(folder);
    for (const Size& size : kSizes) {
        for (bool alpha : {false, true}) {
            g_files.push_back(folder + "/" + std::to_string(size.width) + "x" +
                              std::to_string(size.height) + (alpha ? "a" : "") + ".tif");
            WritePicture(g_files.back(), size, alpha);
        }
    }
}

void BM_Pictures_TiffLoaderRead(benchmark::State& state) {
    TiffLoader loader;
    for (auto _ : state) {
        for (const std::string& file : g_files) {
            Image image;
            loader.Read(file.c_str(), &image);
            benchmark::DoNotOptimize(image.pixels);
        }
    }
}

// For reference: the read plus the conversion to the display's format and the colour key.
void BM_Pictures_TiffLoaderLoadMasked(benchmark::State& state) {
    TiffLoader loader;
    for (auto _ : state) {
        for (const std::string& file : g_files) {
            Image image;
            loader.Load(file.c_str(), &image, DRAW_MASKED);
            benchmark::DoNotOptimize(image.pixels);
        }
    }
}

void BM_Pictures_LibtiffReadRGBAImage(benchmark::State& state) {
    for (auto _ : state) {
        for (const std::string& file : g_files) {
            TIFF* tif = TIFFOpen(file.c_str(), "r");
            uint32_t width = 0, height = 0;
            TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
            TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
            // One 32-bit value per pixel, as TIFFReadRGBAImage fills it; widening the width first
            // keeps the product out of 32-bit arithmetic.
            std::vector<uint32_t> raster(size_t{width} * height);
            TIFFReadRGBAImage(tif, width, height, raster.data(), 0);
            benchmark::DoNotOptimize(raster.data());
            TIFFClose(tif);
        }
    }
}

BENCHMARK(BM_Pictures_TiffLoaderRead);
BENCHMARK(BM_Pictures_LibtiffReadRGBAImage);
BENCHMARK(BM_Pictures_TiffLoaderLoadMasked);

}  // namespace

int main(int argc, char** argv) {
    platform::HeadlessPlatform host;
    platform::SetHost(&host);
    // Five bits of red, six of green and five of blue, set before the runs because the masked load
    // converts to this format.
    SetPixelFormat(0xF800, 0x07E0, 0x001F);
    MakeFiles();
    const int result = bench::RunWithRatios(
        argc, argv, {{"BM_Pictures_TiffLoaderRead", "BM_Pictures_LibtiffReadRGBAImage"}});
    // The files must outlast the runs, so the result is kept, the folder removed, and only then
    // the result returned.
    std::filesystem::remove_all(std::filesystem::path(g_files.front()).parent_path());
    return result;
}
