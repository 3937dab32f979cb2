// Writing pictures as 8-bit RGB PNG files: the review sheets and icons of the picture
// generator, the screenshot tool's frames and the tests' reference frames.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes width x height pixels of three bytes each (red, green, blue), row by row from the
// top. False when the file cannot be written or rgb holds fewer pixels.
bool WriteRgbPng(const std::string& path, const std::vector<uint8_t>& rgb, int width, int height);

// 5-6-5 pixels as RGB bytes, each component widened by repeating its top bits: white stays
// white, and dropping the low bits gives the pixel back exactly.
std::vector<uint8_t> RgbFrom565(const std::vector<uint16_t>& pixels);
