// Colour ramps, ordered dithering and deterministic noise: the tools that give flat shapes
// volume and texture without any randomness that could change between builds.
#pragma once

#include <array>
#include <cstdint>

#include "canvas.h"

// Five tones of one material, darkest first.
struct Ramp {
    std::array<Color, 5> tone;
    Color operator[](int i) const { return tone[i < 0 ? 0 : (i > 4 ? 4 : i)]; }
};

Ramp MakeRamp(Color base);
Color Rgb(int r, int g, int b);

// 4 x 4 Bayer threshold in [0, 1); its period divides 60 so tiles stay seamless.
float Bayer(int x, int y);
// Picks a tone for a light level in [0, 1], dithering between neighbouring tones.
Color Tone(const Ramp& ramp, float light, int x, int y);

uint32_t Hash(int x, int y, uint32_t seed);
float Hash01(int x, int y, uint32_t seed);
// Smooth value noise in [0, 1] that repeats every `period` pixels (period a multiple of `cell`).
float PeriodicNoise(float x, float y, int cell, int period, uint32_t seed);

// Light for a point on a lit ellipsoid (light from the upper left, in front).
float SphereLight(float x, float y, float cx, float cy, float rx, float ry);
// Light for a vertical cylinder spanning x0..x1.
float CylinderLight(float x, float x0, float x1);

Shader SphereShader(const Ramp& ramp, float cx, float cy, float rx, float ry, float bias = 0);
Shader CylinderShader(const Ramp& ramp, float x0, float x1, float bias = 0);
Shader FlatShader(Color c);
