// Where the 720 x 720 picture sits in a window of any size, and which picture pixel lies under
// a window pixel. One pure function places the picture for both drawing and the pointer, so
// the pointer always lands on what the player sees under it.
#pragma once

namespace platform {

enum class ScaleMode {
    Fit,      // as large as the window allows, keeping the picture's proportions
    Integer,  // the largest whole multiple that fits (sharp pixels); Fit when not even 1x fits
};

// The picture's rectangle in window pixels; the rest of the window is black bars.
struct Placement {
    int x = 0, y = 0;
    int width = 0, height = 0;  // 0 when the window or the picture has no area
};

Placement PlacePicture(int windowWidth, int windowHeight, int pictureWidth, int pictureHeight,
                       ScaleMode mode);

// The window's first scale: the largest whole multiple of the picture, up to the one asked for,
// that fits the area (the screen's usable part); never below 1, so the picture always opens
// at its own size.
int ScaleThatFits(int requested, int pictureWidth, int pictureHeight, int areaWidth,
                  int areaHeight);

// The picture pixel under window pixel (x, y); false over a bar or outside the window.
bool WindowToPicture(const Placement& placed, int pictureWidth, int pictureHeight, int x, int y,
                     int* pictureX, int* pictureY);

}  // namespace platform
