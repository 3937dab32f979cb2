// A picture of 16-bit pixels in the display's own format, tagged with the drawing purpose
// that decides which drawing routine accepts it. A zero-filled record is a valid empty image.
#pragma once

#include <cstdint>

// Drawing purposes.
constexpr uint8_t DRAW_SOLID = 1;
constexpr uint8_t DRAW_MASKED = 2;
constexpr uint8_t DRAW_ALPHA = 3;
constexpr uint8_t DRAW_ADDITIVE = 4;

// Format bits describing the buffers.
constexpr uint8_t IMAGE_ALPHAPLANE = 0x01;
constexpr uint8_t IMAGE_16BIT = 0x10;
constexpr uint8_t IMAGE_24BIT = 0x20;
constexpr uint8_t IMAGE_COLORKEY = 0x40;

class Image {
public:
    Image() = default;
    ~Image() { Release(); }
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    void Release();
    void Allocate(int32_t width, int32_t height, uint8_t format);
    void Create(int32_t width, int32_t height, uint8_t purpose);
    void Fill(int32_t red, int32_t green, int32_t blue);
    void ApplyPurpose(uint8_t purpose);
    void ConvertFormat(uint8_t format);
    void BuildColorKey();
    void BuildAlpha();

    uint8_t* pixels = nullptr;
    uint8_t* alpha = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    uint8_t purpose = 0;
    uint8_t format = 0;
};

// Bytes per pixel of a format: 2 for 16-bit, 3 for 24-bit, else 0.
int BytesPerPixel(uint8_t format);
