// Board geometry shared by every part of the game: a 15 x 15 map of 60-pixel tiles, of which
// the 720 x 720 window shows 12 x 12. Grids are stored column by column: (x, y) is x * 15 + y.
#pragma once

constexpr int MAP_SIZE = 15;
constexpr int TILE_SIZE = 60;
constexpr int VIEW_TILES = 12;
constexpr int SCREEN_SIZE = 720;
constexpr int ROSTER_SIZE = 8;

// Where a tile's top or left edge is on the screen, along one axis, with the view scrolled
// scroll tiles that way.
constexpr int TileOnScreen(int tile, int scroll) { return (tile - scroll) * TILE_SIZE; }

inline bool OnMap(int x, int y) { return x >= 0 && x < MAP_SIZE && y >= 0 && y < MAP_SIZE; }
inline int Cell(int x, int y) { return x * MAP_SIZE + y; }
