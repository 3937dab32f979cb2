// Presented frames compared pixel for pixel with pictures stored under tests/data/reference/.
// A reference is an 8-bit RGB PNG; each 5-6-5 component is widened by repeating its top bits,
// which can be undone exactly, so equal PNG pixels mean equal frame pixels. With
// VALDREN_UPDATE_REFERENCES=1 in the environment the frames are written instead of compared.
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "png_rgb.h"

namespace reference {

inline bool Updating() {
    const char* value = std::getenv("VALDREN_UPDATE_REFERENCES");
    return value && std::string(value) == "1";
}

inline std::string PathOf(const std::string& name) {
    return std::string(VALDREN_SOURCE_DIR) + "/tests/data/reference/" + name + ".png";
}

inline bool WritePng(const std::string& path, const std::vector<uint16_t>& pixels, int width,
                     int height) {
    return WriteRgbPng(path, RgbFrom565(pixels), width, height);
}

inline bool ReadPng(const std::string& path, std::vector<uint16_t>* pixels, int* width,
                    int* height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    *width = static_cast<int>(image.width);
    *height = static_cast<int>(image.height);
    pixels->resize(rgb.size() / 3);
    for (size_t i = 0; i < pixels->size(); ++i) {
        (*pixels)[i] = static_cast<uint16_t>(((rgb[i * 3] >> 3) << 11) |
                                             ((rgb[i * 3 + 1] >> 2) << 5) | (rgb[i * 3 + 2] >> 3));
    }
    return true;
}

// Compares the frame with the stored reference of that name, or stores it when updating. On a
// mismatch the frame is written beside the test's temporary files as <name>-actual.png and
// the failure names the first differing pixel.
inline void ExpectFrame(const std::string& name, const std::vector<uint16_t>& frame, int width,
                        int height) {
    SCOPED_TRACE("reference frame " + name);
    ASSERT_EQ(frame.size(), static_cast<size_t>(width) * height);
    if (Updating()) {
        EXPECT_TRUE(WritePng(PathOf(name), frame, width, height)) << PathOf(name);
        return;
    }
    std::vector<uint16_t> stored;
    int storedWidth = 0, storedHeight = 0;
    ASSERT_TRUE(ReadPng(PathOf(name), &stored, &storedWidth, &storedHeight))
        << "cannot read " << PathOf(name)
        << " (make it with VALDREN_UPDATE_REFERENCES=1 when the pictures changed on purpose)";
    ASSERT_EQ(storedWidth, width);
    ASSERT_EQ(storedHeight, height);
    size_t differing = 0, first = 0;
    for (size_t i = 0; i < frame.size(); ++i) {
        if (frame[i] != stored[i] && differing++ == 0) first = i;
    }
    if (differing == 0) return;
    const std::string actual = ::testing::TempDir() + name + "-actual.png";
    WritePng(actual, frame, width, height);
    ADD_FAILURE() << differing << " pixels differ; the first at (" << first % width << ", "
                  << first / width << "): " << frame[first] << " instead of " << stored[first]
                  << "; the frame is in " << actual;
}

}  // namespace reference
