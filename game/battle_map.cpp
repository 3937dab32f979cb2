#include "battle_map.h"

#include <algorithm>

#include "data_reports.h"
#include "scenario.h"
#include "tiff_loader.h"
#include "windx.h"

namespace {

struct TilePicture {
    const char* file;
    uint8_t purpose;
};
// By terrain code. The tree stands up into the tile above, so only it keeps a transparent key.
constexpr TilePicture kTilePictures[6] = {
    {"images\\grass.tif", DRAW_SOLID}, {"images\\dirt.tif", DRAW_SOLID},
    {"images\\tree.tif", DRAW_MASKED}, {"images\\shore.tif", DRAW_SOLID},
    {"images\\water.tif", DRAW_SOLID}, {"images\\road.tif", DRAW_SOLID},
};

constexpr int kTreeRise = 48;  // pixels the tree picture reaches into the tile above

void LoadTiles(Image (&tiles)[6]) {
    TiffLoader loader;
    for (int code = 0; code < 6; ++code) {
        loader.Load(kTilePictures[code].file, &tiles[code], kTilePictures[code].purpose);
    }
}

}  // namespace

void BattleMap::Load(const char* fileName, int32_t* grid) {
    UseDataFileReport(fileName, ReadMap(fileName, grid));
    LoadTiles(tiles);
}

void BattleMap::UseTerrain(const int32_t* terrain, int32_t* grid) {
    std::copy(terrain, terrain + MAP_CELLS, grid);
    LoadTiles(tiles);
}

// Column by column, rows within: a tree is drawn after the tile above it, and a lower tree
// after an upper one, so each stands in front of what lies behind it.
void BattleMap::Draw(int32_t scrollColumn, int32_t scrollRow, const int32_t* grid) {
    for (int x = 0; x < MAP_SIZE; ++x) {
        for (int y = 0; y < MAP_SIZE; ++y) {
            const int px = TileOnScreen(x, scrollColumn);
            const int py = TileOnScreen(y, scrollRow);
            const int32_t code = grid[Cell(x, y)];
            if (code == TREE) {
                Tavrik.DrawSolid(px, py, &tiles[GRASS]);
                Tavrik.DrawMasked(px, py - kTreeRise, &tiles[TREE]);
            } else {
                // Codes without a picture of their own are passable, so they look like grass.
                Tavrik.DrawSolid(px, py, &tiles[code >= 0 && code < 6 ? code : GRASS]);
            }
        }
    }
}
