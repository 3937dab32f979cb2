/*
 * Turns positions into shaded colours. The light functions give a brightness for a point, Tone
 * turns that into one of a ramp's five colours with the help of the Bayer threshold, and the
 * shader makers bind both into a function of the pixel. The noise is computed from coordinates and
 * a seed alone, so nothing here keeps state between calls.
 */
#include "shading.h"

#include <algorithm>
#include <cmath>

Color Rgb(int r, int g, int b) {
    return {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), 255};
}

Ramp MakeRamp(Color base) {
    // Shadows lean towards violet and lights towards warm white, the usual pixel-art hue shift.
    const Color shadow = Rgb(24, 16, 48), light = Rgb(255, 246, 214);
    return {{Mix(base, shadow, 0.62f), Mix(base, shadow, 0.33f), base, Mix(base, light, 0.28f),
             Mix(base, light, 0.58f)}};
}

float Bayer(int x, int y) {
    static constexpr int kMatrix[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    // Adding 4 before the second modulo brings negative coordinates into range, so -1 becomes 3.
    // The 0.5 keeps thresholds strictly between 0 and 1.
    return (kMatrix[((y % 4) + 4) % 4][((x % 4) + 4) % 4] + 0.5f) / 16.0f;
}

Color Tone(const Ramp& ramp, float light, int x, int y) {
    const float v = std::clamp(light, 0.0f, 1.0f) * 4.0f;
    int i = static_cast<int>(v);
    // Light 0.6 gives v = 2.4: the 6 cells in 16 with a threshold under 0.4 take tone 3, the rest
    // tone 2. At full light the remainder is 0, so i stays at 4.
    if (v - i > Bayer(x, y)) ++i;
    return ramp[i];
}

uint32_t Hash(int x, int y, uint32_t seed) {
    uint32_t h = seed * 0x9E3779B1u ^ static_cast<uint32_t>(x) * 0x85EBCA77u ^
                 static_cast<uint32_t>(y) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

// 24 bits fit a float exactly, so the result never rounds up to 1.
float Hash01(int x, int y, uint32_t seed) { return (Hash(x, y, seed) & 0xFFFFFF) / 16777216.0f; }

float PeriodicNoise(float x, float y, int cell, int period, uint32_t seed) {
    // With period 60 and cell 20 there are 3 cells, and lattice column 3 wraps to 0. A period
    // below cell would give 0 and a modulo by zero.
    const int cells = period / cell;
    const float fx = x / cell, fy = y / cell;
    const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
    const float tx = fx - ix, ty = fy - iy;
    auto at = [&](int cx, int cy) {
        return Hash01(((cx % cells) + cells) % cells, ((cy % cells) + cells) % cells, seed);
    };
    auto smooth = [](float t) { return t * t * (3 - 2 * t); };
    const float sx = smooth(tx), sy = smooth(ty);
    const float top = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * sx;
    const float bottom = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * sx;
    return top + (bottom - top) * sy;
}

float SphereLight(float x, float y, float cx, float cy, float rx, float ry) {
    const float nx = (x - cx) / rx, ny = (y - cy) / ry;
    // Points outside the ellipse would make the root's argument negative; they are held at nz = 0.
    const float nz = std::sqrt(std::max(0.0f, 1.0f - nx * nx - ny * ny));
    // Light from the upper left and in front of the picture.
    const float lx = -0.45f, ly = -0.55f, lz = 0.70f;
    return std::clamp(0.18f + 0.92f * (nx * lx + ny * ly + nz * lz), 0.0f, 1.0f);
}

float CylinderLight(float x, float x0, float x1) {
    const float c = (x0 + x1) / 2, r = std::max(0.5f, (x1 - x0) / 2);
    const float nx = std::clamp((x - c) / r, -1.0f, 1.0f);
    const float nz = std::sqrt(1.0f - nx * nx);
    return std::clamp(0.15f + 0.8f * (nx * -0.5f + nz * 0.8f), 0.0f, 1.0f);
}

Shader SphereShader(const Ramp& ramp, float cx, float cy, float rx, float ry, float bias) {
    return [=](int x, int y) {
        return Tone(ramp, SphereLight(x + 0.5f, y + 0.5f, cx, cy, rx, ry) + bias, x, y);
    };
}

Shader CylinderShader(const Ramp& ramp, float x0, float x1, float bias) {
    return [=](int x, int y) { return Tone(ramp, CylinderLight(x + 0.5f, x0, x1) + bias, x, y); };
}

Shader FlatShader(Color c) {
    return [c](int, int) { return c; };
}
