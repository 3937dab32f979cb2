// Writes a frame of 16-bit 5-6-5 pixels as an 8-bit RGB PNG file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

bool WritePngFrame(const std::string& path, const std::vector<uint16_t>& pixels, int width,
                   int height);
