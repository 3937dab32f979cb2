// An RGBA picture in memory plus the shape masks the drawing code fills.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

struct Color {
    uint8_t r = 0, g = 0, b = 0, a = 255;
};

constexpr Color kClear{0, 0, 0, 0};

Color Mix(Color a, Color b, float t);  // t = 0 gives a, 1 gives b; alpha from a
Color Scale(Color c, float k);

class Canvas {
public:
    Canvas() = default;
    Canvas(int width, int height, Color fill = kClear);

    int width() const { return width_; }
    int height() const { return height_; }
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    Color Get(int x, int y) const { return Inside(x, y) ? pixels_[y * width_ + x] : kClear; }
    void Set(int x, int y, Color c) {
        if (Inside(x, y)) pixels_[y * width_ + x] = c;
    }
    bool Opaque(int x, int y) const { return Get(x, y).a != 0; }

    // Copies the opaque pixels of src with its top-left corner at (x, y).
    void Stamp(const Canvas& src, int x, int y);
    Canvas Mirrored() const;
    // Paints `c` on every clear pixel touching an opaque one (8 neighbours, or 4 when `square`).
    void Outline(Color c, bool square = false);
    void Map(const std::function<Color(int, int, Color)>& f);

private:
    int width_ = 0, height_ = 0;
    std::vector<Color> pixels_;
};

// A set of pixels a shape covers, in the coordinates of the canvas it will be painted on.
class Mask {
public:
    Mask(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }
    bool Has(int x, int y) const {
        return x >= 0 && y >= 0 && x < width_ && y < height_ && bits_[y * width_ + x];
    }
    void Put(int x, int y, bool on = true) {
        if (x >= 0 && y >= 0 && x < width_ && y < height_) bits_[y * width_ + x] = on;
    }
    bool Empty() const;

    Mask& Ellipse(float cx, float cy, float rx, float ry);
    Mask& Rect(float x0, float y0, float x1, float y1);  // half-open in pixel centres
    Mask& Polygon(const std::vector<std::pair<float, float>>& points);
    Mask& Line(float x0, float y0, float x1, float y1, float thickness);
    Mask& Ring(float cx, float cy, float r0, float r1);
    Mask& Subtract(const Mask& other);
    Mask& Intersect(const Mask& other);
    Mask& Unite(const Mask& other);
    Mask& ClipRows(int y0, int y1);  // keeps rows y0..y1-1

private:
    int width_, height_;
    std::vector<uint8_t> bits_;
};

using Shader = std::function<Color(int x, int y)>;

// Fills the mask with the shader; `edge`, when opaque, colours the mask's own border pixels so
// that touching parts of a figure stay apart.
void Paint(Canvas& canvas, const Mask& mask, const Shader& shader, Color edge = kClear);
void PaintFlat(Canvas& canvas, const Mask& mask, Color c, Color edge = kClear);
