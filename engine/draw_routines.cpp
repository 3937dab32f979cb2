#include "draw_routines.h"

#include <cstddef>
#include <cstring>

#include "pixel_format.h"

namespace {

// The common frame of the image routines: purpose check, empty image, clipping, then the
// per-row rule over the visible rectangle. The rule gets buffer row, image row, alpha row
// (null for the routines that do not read it) and visible width. Row pointers are computed
// from the row number so that none ever points past its buffer.
template <typename RowRule>
int DrawClipped(int x, int y, Image* image, uint8_t purpose, bool needsAlpha, RowRule rule) {
    if (!image || image->purpose != purpose) {
        Tavrik.RaiseError(IMAGEUSE_FAILED);
        return 0;
    }
    if (!image->pixels || (needsAlpha && !image->alpha)) return 1;
    ClipResult clip;
    if (!ClipImage(x, y, image, &clip)) return 1;

    uint16_t* const dst = Tavrik.frame + clip.bufferOffset;
    const uint16_t* const src = reinterpret_cast<const uint16_t*>(image->pixels) + clip.imageOffset;
    const uint8_t* const alpha = needsAlpha ? image->alpha + clip.imageOffset : nullptr;
    const ptrdiff_t bufferStride = Tavrik.width;
    const ptrdiff_t imageStride = image->width;
    for (int row = 0; row < clip.visibleHeight; ++row) {
        rule(dst + row * bufferStride, src + row * imageStride,
             alpha ? alpha + row * imageStride : nullptr, clip.visibleWidth);
    }
    return 1;
}

inline uint16_t Saturate(uint32_t sum, uint32_t mask) {
    return sum > mask ? mask : sum;
}

}  // namespace

bool ClipImage(int x, int y, const Image* image, ClipResult* clip) {
    const int w = image->width;
    const int h = image->height;
    // 64-bit so that positions far outside the buffer cannot overflow.
    const int64_t right = int64_t{x} + w - 1;
    const int64_t bottom = int64_t{y} + h - 1;
    if (w <= 0 || h <= 0) return false;
    if (right < Tavrik.clipLeft || x > Tavrik.clipRight || bottom < Tavrik.clipTop ||
        y > Tavrik.clipBottom) {
        return false;
    }
    const int x0 = x > Tavrik.clipLeft ? x : Tavrik.clipLeft;
    const int y0 = y > Tavrik.clipTop ? y : Tavrik.clipTop;
    clip->bufferOffset = y0 * Tavrik.width + x0;
    clip->imageOffset = (x0 - x) + (y0 - y) * w;
    int64_t visibleWidth = w - (x0 - x);
    if (right > Tavrik.clipRight) visibleWidth -= right - Tavrik.clipRight;
    int64_t visibleHeight = h - (y0 - y);
    if (bottom > Tavrik.clipBottom) visibleHeight -= bottom - Tavrik.clipBottom;
    clip->visibleWidth = static_cast<int>(visibleWidth);
    clip->visibleHeight = static_cast<int>(visibleHeight);
    return true;
}

int SetPixel16(int x, int y, int red, int green, int blue) {
    Tavrik.frame[y * Tavrik.width + x] = static_cast<uint16_t>(red * 1024 + green * 32 + blue);
    return 1;
}

int DrawSolid16(int x, int y, Image* image) {
    return DrawClipped(x, y, image, DRAW_SOLID, false,
                       [](uint16_t* d, const uint16_t* s, const uint8_t*, int n) {
                           std::memcpy(d, s, static_cast<size_t>(n) * 2);
                       });
}

// Eight pixels at a time, in GCC and clang vector types, so no instruction set is named.
typedef uint16_t EightPixels __attribute__((vector_size(16)));

inline EightPixels Load(const uint16_t* p) {
    EightPixels pixels;
    std::memcpy(&pixels, p, sizeof pixels);
    return pixels;
}

inline void Store(uint16_t* d, EightPixels pixels) {
    std::memcpy(d, &pixels, sizeof pixels);
}

// The key test becomes a mask, and the buffer keeps its pixel only where the image's is 0.
inline EightPixels Keyed(const uint16_t* d, const uint16_t* s) {
    const EightPixels source = Load(s);
    const EightPixels keyed = (EightPixels)(source == 0);
    return source | (Load(d) & keyed);
}

// A row of 8 pixels or more ends with one more group of eight laid over its last pixels:
// keying a pixel twice gives what keying it once gives, so rows such as the font's 15 pixels
// need no pixel-by-pixel tail. The last group is read before the others are written and
// stored after them, so no load waits on the store it overlaps.
int DrawMasked16(int x, int y, Image* image) {
    return DrawClipped(x, y, image, DRAW_MASKED, false,
                       [](uint16_t* d, const uint16_t* s, const uint8_t*, int n) {
                           if (n < 8) {
                               for (int i = 0; i < n; ++i) {
                                   if (s[i]) d[i] = s[i];
                               }
                               return;
                           }
                           const EightPixels last = Keyed(d + n - 8, s + n - 8);
                           for (int i = 0; i + 8 <= n; i += 8) Store(d + i, Keyed(d + i, s + i));
                           Store(d + n - 8, last);
                       });
}

int DrawAlpha16(int x, int y, Image* image) {
    return DrawClipped(
        x, y, image, DRAW_ALPHA, true, [](uint16_t* d, const uint16_t* s, const uint8_t* a, int n) {
            for (int i = 0; i < n; ++i) {
                const int32_t weight = a[i];
                if (weight == 255) continue;
                const int32_t dst = d[i];
                const int32_t blue = ((dst & blueMask) * weight) >> 8;
                const int32_t green = (((dst & greenMask) * weight) >> 8) & greenMask;
                const int32_t red = (((dst & redMask) * weight) >> 8) & redMask;
                d[i] = static_cast<uint16_t>(s[i] + (blue | green | red));
            }
        });
}

int DrawAdditive16(int x, int y, Image* image) {
    return DrawClipped(x, y, image, DRAW_ADDITIVE, true,
                       [](uint16_t* d, const uint16_t* s, const uint8_t* a, int n) {
                           const uint32_t r = static_cast<uint32_t>(redMask);
                           const uint32_t g = static_cast<uint32_t>(greenMask);
                           const uint32_t b = static_cast<uint32_t>(blueMask);
                           for (int i = 0; i < n; ++i) {
                               // Fully transparent pixels (stored alpha 255, as DrawAlpha reads it)
                               // add nothing; this is what the routine's need for an alpha plane is
                               // for.
                               if (s[i] == 0 || a[i] == 255) continue;
                               d[i] = static_cast<uint16_t>(Saturate((d[i] & b) + (s[i] & b), b) |
                                                            Saturate((d[i] & g) + (s[i] & g), g) |
                                                            Saturate((d[i] & r) + (s[i] & r), r));
                           }
                       });
}

void InstallDrawRoutines16(DrawSlots* slots) {
    slots->setPixel = SetPixel16;
    slots->solid = DrawSolid16;
    slots->masked = DrawMasked16;
    slots->alpha = DrawAlpha16;
    slots->additive = DrawAdditive16;
}

int WinDX::DrawSolid(int x, int y, Image* image) {
    return drawSlots.solid(x, y, image);
}
int WinDX::DrawMasked(int x, int y, Image* image) {
    return drawSlots.masked(x, y, image);
}
int WinDX::DrawAlpha(int x, int y, Image* image) {
    return drawSlots.alpha(x, y, image);
}
int WinDX::DrawAdditive(int x, int y, Image* image) {
    return drawSlots.additive(x, y, image);
}
