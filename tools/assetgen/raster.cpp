// Drawing primitives: masks for basic shapes and the painting of masks with shaders.
#include <algorithm>
#include <cmath>

#include "canvas.h"

// The difference y - x is a signed int, so a channel can fall as well as rise: 200 towards 100 at
// t = 0.25 gives 175. Alpha comes from a alone.
Color Mix(Color a, Color b, float t) {
    auto lerp = [t](uint8_t x, uint8_t y) {
        return static_cast<uint8_t>(std::clamp(std::lround(x + (y - x) * t), 0L, 255L));
    };
    return {lerp(a.r, b.r), lerp(a.g, b.g), lerp(a.b, b.b), a.a};
}

Color Scale(Color c, float k) {
    auto s = [k](uint8_t v) {
        return static_cast<uint8_t>(std::clamp(std::lround(v * k), 0L, 255L));
    };
    return {s(c.r), s(c.g), s(c.b), c.a};
}

Canvas::Canvas(int width, int height, Color fill)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, fill) {}

void Canvas::Stamp(const Canvas& src, int x, int y) {
    for (int sy = 0; sy < src.height(); ++sy)
        for (int sx = 0; sx < src.width(); ++sx) {
            const Color c = src.Get(sx, sy);
            // Pixels with zero alpha leave the canvas as it was; the others replace it whole,
            // alpha included, with no blending.
            if (c.a) Set(x + sx, y + sy, c);
        }
}

Canvas Canvas::Mirrored() const {
    Canvas out(width_, height_);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) out.Set(width_ - 1 - x, y, Get(x, y));
    return out;
}

void Canvas::Outline(Color c, bool square) {
    // Hits are gathered first and painted afterwards. Painting during the scan would make fresh
    // outline pixels count as opaque, and the outline would spread.
    std::vector<uint8_t> add(pixels_.size(), 0);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            if (Opaque(x, y)) continue;
            bool touch = false;
            for (int dy = -1; dy <= 1 && !touch; ++dy)
                for (int dx = -1; dx <= 1 && !touch; ++dx) {
                    if (square && dx != 0 && dy != 0) continue;
                    touch = Opaque(x + dx, y + dy);
                }
            add[y * width_ + x] = touch;
        }
    for (size_t i = 0; i < add.size(); ++i)
        if (add[i]) pixels_[i] = c;
}

// The canvas changes in place, row by row: f is given the old colour of its own pixel, but reading
// the canvas itself it would find new colours above and to the left.
void Canvas::Map(const std::function<Color(int, int, Color)>& f) {
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) pixels_[y * width_ + x] = f(x, y, Get(x, y));
}

Mask::Mask(int width, int height)
    : width_(width), height_(height), bits_(static_cast<size_t>(width) * height, 0) {}

bool Mask::Empty() const {
    return std::none_of(bits_.begin(), bits_.end(), [](uint8_t b) { return b != 0; });
}

Mask& Mask::Ellipse(float cx, float cy, float rx, float ry) {
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            // A pixel belongs when its centre does, hence the 0.5. Both radii must be non-zero, as
            // they divide.
            const float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
            if (dx * dx + dy * dy <= 1.0f) Put(x, y);
        }
    return *this;
}

// The far bounds are exclusive, so rectangles that share an edge never share a pixel: x from 2 to
// 5 covers columns 2, 3 and 4.
Mask& Mask::Rect(float x0, float y0, float x1, float y1) {
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            if (x + 0.5f >= x0 && x + 0.5f < x1 && y + 0.5f >= y0 && y + 0.5f < y1) Put(x, y);
    return *this;
}

Mask& Mask::Polygon(const std::vector<std::pair<float, float>>& pts) {
    // Even-odd scanline fill, sampled at pixel centres.
    for (int y = 0; y < height_; ++y) {
        const float py = y + 0.5f;
        std::vector<float> xs;
        for (size_t i = 0; i < pts.size(); ++i) {
            auto [ax, ay] = pts[i];
            auto [bx, by] = pts[(i + 1) % pts.size()];
            // One end of an edge is inclusive and the other not, so a vertex exactly on the sample
            // row counts once where the outline passes through it. Level edges never qualify,
            // which keeps by - ay from being zero below.
            if ((ay <= py && by > py) || (by <= py && ay > py))
                xs.push_back(ax + (py - ay) / (by - ay) * (bx - ax));
        }
        std::sort(xs.begin(), xs.end());
        // Sorted crossings pair up as entry and exit: 2, 5, 7, 9 fills 2 to 5 and 7 to 9 and
        // leaves the gap.
        for (size_t i = 0; i + 1 < xs.size(); i += 2)
            for (int x = 0; x < width_; ++x)
                if (x + 0.5f >= xs[i] && x + 0.5f < xs[i + 1]) Put(x, y);
    }
    return *this;
}

Mask& Mask::Line(float x0, float y0, float x1, float y1, float thickness) {
    const float r = thickness / 2.0f;
    const float lx = x1 - x0, ly = y1 - y0, len2 = lx * lx + ly * ly;
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            const float px = x + 0.5f - x0, py = y + 0.5f - y0;
            // t is the nearest point along the segment; the clamp holds it between the ends, which
            // rounds the caps. A segment of no length has t = 0 and becomes a disc.
            const float t = len2 > 0 ? std::clamp((px * lx + py * ly) / len2, 0.0f, 1.0f) : 0.0f;
            const float dx = px - t * lx, dy = py - t * ly;
            if (dx * dx + dy * dy <= r * r) Put(x, y);
        }
    return *this;
}

Mask& Mask::Ring(float cx, float cy, float r0, float r1) {
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            if (d >= r0 && d <= r1) Put(x, y);
        }
    return *this;
}

Mask& Mask::Subtract(const Mask& o) {
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            if (o.Has(x, y)) Put(x, y, false);
    return *this;
}

Mask& Mask::Intersect(const Mask& o) {
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            if (!o.Has(x, y)) Put(x, y, false);
    return *this;
}

Mask& Mask::Unite(const Mask& o) {
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            if (o.Has(x, y)) Put(x, y);
    return *this;
}

Mask& Mask::ClipRows(int y0, int y1) {
    for (int y = 0; y < height_; ++y)
        if (y < y0 || y >= y1)
            for (int x = 0; x < width_; ++x) Put(x, y, false);
    return *this;
}

void Paint(Canvas& canvas, const Mask& mask, const Shader& shader, Color edge) {
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x) {
            if (!mask.Has(x, y)) continue;
            // The border is the mask's own rim, inside the shape, whereas Outline colours pixels
            // outside it. Neighbours are asked for one step past the mask's sides, so Has must
            // accept such coordinates.
            const bool border = !mask.Has(x - 1, y) || !mask.Has(x + 1, y) ||
                                !mask.Has(x, y - 1) || !mask.Has(x, y + 1);
            // An edge with zero alpha means no edge, and the shader then colours the rim too.
            canvas.Set(x, y, border && edge.a ? edge : shader(x, y));
        }
}

void PaintFlat(Canvas& canvas, const Mask& mask, Color c, Color edge) {
    Paint(canvas, mask, [c](int, int) { return c; }, edge);
}
