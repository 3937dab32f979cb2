// One generated picture and where it goes under the images folder.
#pragma once

#include <string>
#include <vector>

#include "canvas.h"

struct Picture {
    std::string path;  // relative to images/, with forward slashes
    Canvas canvas;
    bool alpha;  // written with an alpha sample (masked pictures)
};

using PictureList = std::vector<Picture>;
