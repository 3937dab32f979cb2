// The software drawing routines: each clips one image against the engine's clipping rectangle
// and copies, keys, blends or adds its pixels into the locked back buffer.
#pragma once

#include "windx.h"

// Fills the table with the routines for a 16-bit display.
void InstallDrawRoutines16(DrawSlots* slots);

// The visible part of an image placed at (x, y): offsets of its first visible pixel in the
// buffer (in pixels from frame) and in the image, and the visible width and height.
struct ClipResult {
    int bufferOffset = 0;
    int imageOffset = 0;
    int visibleWidth = 0;
    int visibleHeight = 0;
};
bool ClipImage(int x, int y, const Image* image, ClipResult* clip);

int SetPixel16(int x, int y, int red, int green, int blue);
int DrawSolid16(int x, int y, Image* image);
int DrawMasked16(int x, int y, Image* image);
int DrawAlpha16(int x, int y, Image* image);
int DrawAdditive16(int x, int y, Image* image);
