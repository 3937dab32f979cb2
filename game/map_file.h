// Reading a map file into a terrain grid: 225 codes written row by row.
#pragma once

#include <cstdint>

// Reads the codes into the grid, which is kept column by column. Once a token cannot be read
// as an integer it stays unread, so that cell and every later one keep the code they held; a
// line on standard error says where and why, and likewise for a short file or values beyond
// the 225th (which are ignored).
void ReadMapFile(const char* fileName, int32_t* grid);
