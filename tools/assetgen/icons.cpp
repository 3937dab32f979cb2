/*
 * Makes the program icon from pictures that have already been generated. It looks up the first
 * blue portrait in the list, cuts a centred square from it and resamples that square pixel by
 * pixel to the requested size. The character pictures must therefore be in the list beforehand;
 * without a portrait the result is a plain black square.
 */
#include "icons.h"

#include <algorithm>
#include <cmath>

namespace {

// The square of the portrait with the head and shoulders.
constexpr int kCropTop = 10, kCropSize = 160;

// List order decides which portrait is used. The pointer leads into the list and holds only while
// the list is unchanged; it is null when no path matches.
const Canvas* FirstFriendlyPortrait(const PictureList& pictures) {
    for (const Picture& p : pictures) {
        const std::string& s = p.path;
        // The suffix is 11 characters long; checking the size first keeps the subtraction from
        // wrapping around on short paths.
        if (s.size() > 11 && s.compare(s.size() - 11, 11, "_blue_p.tif") == 0) return &p.canvas;
    }
    return nullptr;
}

// Area average when shrinking (no aliasing at 48 pixels), bilinear when growing.
Color Sample(const Canvas& src, int left, int top, int span, int size, int x, int y) {
    // Source pixels per icon pixel: a 160 pixel square gives 3.33 at size 48 and 1.25 at 128, both
    // averaged, but 0.625 at 256, which is interpolated.
    const float scale = static_cast<float>(span) / size;
    float r = 0, g = 0, b = 0, weight = 0;
    if (scale >= 1) {
        const float x0 = x * scale, x1 = x0 + scale, y0 = y * scale, y1 = y0 + scale;
        for (int sy = static_cast<int>(y0); sy < std::ceil(y1); ++sy)
            for (int sx = static_cast<int>(x0); sx < std::ceil(x1); ++sx) {
                // The weight is the area of the source pixel that lies under the icon pixel. At
                // size 48 the first one spans 0 to 3.33, so columns 0 to 2 count fully and column
                // 3 by a third.
                const float w = (std::min<float>(sx + 1, x1) - std::max<float>(sx, x0)) *
                                (std::min<float>(sy + 1, y1) - std::max<float>(sy, y0));
                const Color c = src.Get(left + sx, top + sy);
                r += c.r * w, g += c.g * w, b += c.b * w, weight += w;
            }
    } else {
        // The half pixels line up pixel centres instead of corners. For x = 0 at scale 0.625 this
        // gives -0.19, which the clamp lifts to 0.
        const float fx = std::clamp((x + 0.5f) * scale - 0.5f, 0.0f, span - 1.0f);
        const float fy = std::clamp((y + 0.5f) * scale - 0.5f, 0.0f, span - 1.0f);
        const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx) {
                const float w = (dx ? fx - ix : 1 - (fx - ix)) * (dy ? fy - iy : 1 - (fy - iy));
                // At the last row or column the neighbour is the pixel itself, so nothing outside
                // the crop bleeds in.
                const Color c = src.Get(left + std::min(ix + dx, span - 1), top + std::min(iy + dy, span - 1));
                r += c.r * w, g += c.g * w, b += c.b * w, weight += w;
            }
    }
    auto channel = [&](float v) { return static_cast<uint8_t>(std::lround(v / weight)); };
    return {channel(r), channel(g), channel(b), 255};
}

}  // namespace

Canvas DrawIcon(const PictureList& pictures, int size) {
    Canvas icon(size, size, Color{0, 0, 0, 255});
    const Canvas* portrait = FirstFriendlyPortrait(pictures);
    if (!portrait) return icon;
    // For a 160 x 180 portrait this is min(160, 160, 170) = 160 and left is 0; a smaller portrait
    // shrinks the square rather than reading past its edges.
    const int span = std::min({kCropSize, portrait->width(), portrait->height() - kCropTop});
    const int left = (portrait->width() - span) / 2;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) icon.Set(x, y, Sample(*portrait, left, kCropTop, span, size, x, y));
    return icon;
}
