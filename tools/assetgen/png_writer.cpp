/*
 * Flattens a canvas into packed red, green and blue bytes, row by row from the top and without
 * alpha, and returns whether WriteRgbPng could write them.
 */
#include "png_writer.h"

#include <cstdint>
#include <vector>

#include "png_rgb.h"

bool WritePng(const std::string& path, const Canvas& canvas) {
    std::vector<uint8_t> rgb;
    rgb.reserve(static_cast<size_t>(canvas.width()) * canvas.height() * 3);
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            const Color c = canvas.Get(x, y);
            rgb.insert(rgb.end(), {c.r, c.g, c.b});
        }
    }
    return WriteRgbPng(path, rgb, canvas.width(), canvas.height());
}
