// The battlefield: the terrain grid and the six tile pictures that draw it.
#pragma once

#include <cstdint>

#include "board.h"
#include "image.h"
#include "terrain.h"

extern int32_t TerrainGrid[MAP_SIZE * MAP_SIZE];

class BattleMap {
public:
    void Load(const char* fileName, int32_t* grid);
    // The terrain from a scenario held in memory, and the tile pictures.
    void UseTerrain(const int32_t* terrain, int32_t* grid);
    void Draw(int32_t scrollColumn, int32_t scrollRow, const int32_t* grid);

    Image tiles[6];
};

extern class BattleMap BattleMap;
