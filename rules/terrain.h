// Terrain codes of the map file, and which of them a character may enter.
#pragma once

#include <cstdint>

enum Terrain { GRASS = 0, DIRT = 1, TREE = 2, SHORE = 3, WATER = 4, ROAD = 5 };

// Codes outside the table are passable (and drawn as grass).
inline bool Passable(int32_t code) {
    return code != TREE && code != WATER;
}
