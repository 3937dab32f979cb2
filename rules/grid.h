// The battlefield's grid: 15 x 15 tiles, stored column by column ((x, y) is x * 15 + y), and
// the eight characters of a side.
#pragma once

constexpr int MAP_SIZE = 15;
constexpr int MAP_CELLS = MAP_SIZE * MAP_SIZE;
constexpr int ROSTER_SIZE = 8;

inline bool OnMap(int x, int y) {
    return x >= 0 && x < MAP_SIZE && y >= 0 && y < MAP_SIZE;
}
inline int Cell(int x, int y) {
    return x * MAP_SIZE + y;
}
