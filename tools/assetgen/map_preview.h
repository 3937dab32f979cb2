#pragma once

#include <string>

#include "picture.h"

// Renders each scenario's map with both rosters standing on it, the way the game draws a frame,
// into preview_<map>.png in `outDir`.
bool WriteScenarioPreviews(const PictureList& pictures, const std::string& dataDir,
                           const std::string& outDir);
