/*
 * Converts 5-6-5 pixels to RGB bytes and hands such bytes to libpng's simplified API for writing.
 */
#include "png_rgb.h"

#include <png.h>

bool WriteRgbPng(const std::string& path, const std::vector<uint8_t>& rgb, int width, int height) {
    // The signs are checked first, since a negative size would turn huge in the size_t product.
    if (width <= 0 || height <= 0 || rgb.size() < size_t{3} * width * height) return false;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    // A row stride of 0 tells libpng the rows are packed without padding.
    return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

std::vector<uint8_t> RgbFrom565(const std::vector<uint16_t>& pixels) {
    std::vector<uint8_t> rgb(pixels.size() * 3);
    for (size_t i = 0; i < pixels.size(); ++i) {
        const int r = (pixels[i] >> 11) & 31, g = (pixels[i] >> 5) & 63, b = pixels[i] & 31;
        rgb[i * 3] = static_cast<uint8_t>((r << 3) | (r >> 2));
        rgb[i * 3 + 1] = static_cast<uint8_t>((g << 2) | (g >> 4));
        rgb[i * 3 + 2] = static_cast<uint8_t>((b << 3) | (b >> 2));
    }
    return rgb;
}
