#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "canvas.h"

// Baseline uncompressed TIFF, Intel order, one IFD, 8-bit chunky RGB in a single strip, with an
// unassociated alpha sample when `alpha` is set.
std::vector<uint8_t> EncodeTiff(const Canvas& canvas, bool alpha);
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
