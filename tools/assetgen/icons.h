#pragma once

#include <vector>

#include "picture.h"

// The program's icon at a given size in pixels: the first Friendly portrait, cropped square.
Canvas DrawIcon(const PictureList& pictures, int size);

// The sizes the desktop's icon theme gets.
inline const std::vector<int> kIconSizes = {48, 128, 256};
