// Writes the seed corpus of the TIFF fuzz target: small files of every layout the reader
// knows, made by the tests' builder, and a few written by libtiff with its own choice of tags.
// Usage: tiff_corpus <folder>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/tiff_fixtures.h"

#ifdef VALDREN_HAVE_LIBTIFF
#include <tiffio.h>
#endif

namespace {

using fixtures::Picture;

// The last argument is worked out from the shape, 4 + 3 + 8 = 15 for the first file below, so a
// rerun asks for the same picture; height, byte order and strip size do not change it.
Picture Make(int width, int height, int samples, int bits, bool motorola, int photometric,
             int rowsPerStrip = 0) {
    return fixtures::PatternPicture(width, height, samples, bits, motorola, photometric,
                                    rowsPerStrip, static_cast<uint32_t>(width + samples + bits));
}

#ifdef VALDREN_HAVE_LIBTIFF
void WriteWithLibtiff(const std::string& path, int samples, int bits, int photometric,
                      bool bigEndian, int rowsPerStrip) {
    // The letters are libtiff's own: "b" here asks for big-endian, not for binary as in fopen, and
    // "l" for little-endian.
    TIFF* tif = TIFFOpen(path.c_str(), bigEndian ? "wb" : "wl");
    if (!tif) return;
    const int width = 7, height = 5;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
    // Two or four samples are grey or RGB plus one more, which TIFF wants declared; here it is
    // alpha not multiplied into the colours.
    if (samples == 2 || samples == 4) {
        const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    // Bits are rounded up to whole bytes: the bilevel row has 7 bits and takes (7 + 7) / 8 = 1
    // byte, the 16-bit RGBA row 448 bits and 56 bytes.
    const auto line =
        fixtures::PatternBytes(static_cast<size_t>((width * samples * bits + 7) / 8), 9);
    std::vector<uint8_t> row(line);
    for (int y = 0; y < height; ++y) {
        // libtiff may swap bytes inside the caller's buffer when the file's order is not the
        // machine's, so each row starts from a fresh copy; otherwise every other row could go in
        // swapped.
        row = line;
        TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0);
    }
    // Closing writes out what is still buffered and the directory of tags.
    TIFFClose(tif);
}
#endif

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    auto save = [&](const char* name, const std::vector<uint8_t>& bytes) {
        fixtures::WriteFile(folder + "/" + name, bytes);
    };
    save("rgb8-intel.tif", BuildPicture(Make(4, 3, 3, 8, false, 2)));
    // Five rows at two a strip leave a short last strip: 2, 2 and 1.
    save("rgba8-motorola-strips.tif", BuildPicture(Make(3, 5, 4, 8, true, 2, 2)));
    save("rgb16-intel.tif", BuildPicture(Make(3, 2, 3, 16, false, 2)));
    save("rgba32-motorola.tif", BuildPicture(Make(2, 2, 4, 32, true, 2)));
    save("grey8.tif", BuildPicture(Make(5, 3, 1, 8, false, 1)));
    save("grey-alpha16-motorola.tif", BuildPicture(Make(3, 3, 2, 16, true, 1, 1)));
    // Eleven one-bit pixels end inside their second byte.
    save("bilevel-white-is-zero.tif", BuildPicture(Make(11, 3, 1, 1, false, 0)));
    save("rgb4.tif", BuildPicture(Make(4, 2, 3, 4, false, 2)));
    save("palette.tif", BuildPicture(Make(4, 2, 1, 8, false, 3)));
    save("two-images.tif", BuildPicture(Make(2, 2, 3, 8, false, 2), 8));
    Picture compressed = Make(3, 2, 3, 8, false, 2);
    // 5 is TIFF's code for LZW; only the field is set here, the pixel bytes stay as Make gave
    // them.
    compressed.compression = 5;
    save("compressed.tif", BuildPicture(compressed));
    std::vector<uint8_t> cut = BuildPicture(Make(6, 6, 3, 8, true, 2, 2));
    // The pixels alone are 6 * 6 * 3 = 108 bytes, so taking 20 off cannot wrap below zero.
    cut.resize(cut.size() - 20);
    save("cut-short.tif", cut);
    Picture wide = Make(3400, 1, 3, 8, false, 2);  // a row longer than the row buffer
    wide.data.assign(wide.data.size(), 0x55);
    save("wide.tif", BuildPicture(wide));
#ifdef VALDREN_HAVE_LIBTIFF
    WriteWithLibtiff(folder + "/libtiff-rgb8.tif", 3, 8, PHOTOMETRIC_RGB, false, 2);
    // Five rows a strip is the full height, so this file has a single strip.
    WriteWithLibtiff(folder + "/libtiff-rgba16-motorola.tif", 4, 16, PHOTOMETRIC_RGB, true, 5);
    WriteWithLibtiff(folder + "/libtiff-grey32.tif", 1, 32, PHOTOMETRIC_MINISBLACK, false, 3);
    WriteWithLibtiff(folder + "/libtiff-bilevel.tif", 1, 1, PHOTOMETRIC_MINISWHITE, true, 5);
#endif
    return 0;
}
