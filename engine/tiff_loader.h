// Reads the first picture of an uncompressed TIFF file into an Image as red, green, blue bytes
// (and an alpha plane when the file carries one), then prepares it for its drawing purpose.
#pragma once

#include <cstdint>
#include <string>

#include "image.h"

constexpr int TIFF_NAME_SIZE = 100;
constexpr int TIFF_ROW_BUFFER_SIZE = 10000;

// Modes of a picture, from its BitsPerSample and PhotometricInterpretation.
constexpr int32_t TIFF_BILEVEL = 0;
constexpr int32_t TIFF_GREYSCALE = 1;
constexpr int32_t TIFF_RGB = 2;
constexpr int32_t TIFF_PALETTE = 3;

// A broken file: the reader's message, the file's name as given and what in it is wrong.
struct TiffFailure {
    const char* message;
    const char* file;
    std::string cause;
};

// What the reader does with a broken file: print the message on standard output, name the file
// and the cause on standard error and end the process. Only the fuzz target installs another
// handler, one that returns, so that a single process can try many broken files; Read always
// unwinds to its top before calling it.
using TiffFatalHandler = void (*)(const TiffFailure& failure);
TiffFatalHandler SetTiffFatalHandler(TiffFatalHandler handler);

class TiffLoader {
  public:
    // Read, then Image::ApplyPurpose whatever the read did.
    void Load(const char* filename, Image* target, uint8_t purpose);
    void Read(const char* filename, Image* target);

    Image* image = nullptr;
    char name[TIFF_NAME_SIZE] = {};
    int32_t width = 0;
    int32_t height = 0;
    int32_t allocationFormat = 0;
    int32_t mode = 0;
    int32_t hasAlpha = 0;
    int32_t bitsValue = 0;
    int32_t redBits = 0, greenBits = 0, blueBits = 0, alphaBits = 0;
    int32_t greyBits = 0;
    int32_t photometric = 0;
    int32_t stripCount = 0;
    int32_t stripOffsets = 0;
    int32_t rowsPerStrip = 0;
    int32_t bytesPerRow = 0;
    uint8_t rowBuffer[TIFF_ROW_BUFFER_SIZE] = {};
};
