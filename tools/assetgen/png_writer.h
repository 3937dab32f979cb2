#pragma once

#include <string>

#include "canvas.h"

// Writes an opaque RGB PNG for review sheets.
bool WritePng(const std::string& path, const Canvas& canvas);
