// Screen geometry: the 15 x 15 map in 60-pixel tiles, of which the 720 x 720 window shows
// 12 x 12.
#pragma once

#include "grid.h"

constexpr int TILE_SIZE = 60;
constexpr int VIEW_TILES = 12;
constexpr int SCREEN_SIZE = 720;

// Where a tile's top or left edge is on the screen, along one axis, with the view scrolled
// scroll tiles that way.
constexpr int TileOnScreen(int tile, int scroll) { return (tile - scroll) * TILE_SIZE; }
