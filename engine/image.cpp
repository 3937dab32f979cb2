/*
 * Owns the malloc'ed buffers of a picture and turns loaded pixels into the form its drawing
 * purpose needs. Allocate replaces the buffers and sets size and format with them; Create builds a
 * blank picture on top of it. ApplyPurpose takes a loaded picture through ConvertFormat and then,
 * by purpose, BuildColorKey or BuildAlpha. The conversions use the shifts, masks and bit counts of
 * the display, so SetPixelFormat has to run before them.
 */
#include "image.h"

#include <cstdlib>

#include "pixel_format.h"

namespace {

// Zero-sized buffers are kept as null so that "no pixels" has one spelling.
uint8_t* AllocateBytes(int64_t count) {
    if (count <= 0) return nullptr;
    // Null here means that malloc failed; callers compare the count to tell this from an empty
    // buffer.
    return static_cast<uint8_t*>(std::malloc(static_cast<size_t>(count)));
}

// Takes the pointer by reference and clears it, so freeing the same buffer twice does nothing.
void FreeBytes(uint8_t*& buffer) {
    std::free(buffer);
    buffer = nullptr;
}

uint16_t* Pixels16(const Image& image) {
    return reinterpret_cast<uint16_t*>(image.pixels);
}

int64_t PixelCount(const Image& image) {
    if (image.width <= 0 || image.height <= 0) return 0;
    // Widened before multiplying: 65536 x 65536 does not fit in 32 bits.
    return int64_t{image.width} * image.height;
}

// Components in the display's own ranges, neither scaled nor clamped; unsigned so that any
// value a caller passes only wraps.
uint16_t Compose(int32_t red, int32_t green, int32_t blue) {
    // On a 5-6-5 display red 31 gives 31 << 11 = 0xF800. A component above its range carries into
    // its neighbour: blue 32 becomes the lowest green step.
    return static_cast<uint16_t>((static_cast<uint32_t>(blue) << blueShift) +
                                 (static_cast<uint32_t>(green) << greenShift) +
                                 (static_cast<uint32_t>(red) << redShift));
}

}  // namespace

int BytesPerPixel(uint8_t format) {
    if (format & IMAGE_16BIT) return 2;
    if (format & IMAGE_24BIT) return 3;
    return 0;
}

void Image::Release() {
    FreeBytes(pixels);
    FreeBytes(alpha);
    width = 0;
    height = 0;
    format = 0;
}

void Image::Allocate(int32_t newWidth, int32_t newHeight, uint8_t newFormat) {
    // A negative size is taken as 0; an allocation that fails leaves an image of size 0, which
    // every operation and drawing routine treats as empty.
    if (newWidth < 0) newWidth = 0;
    if (newHeight < 0) newHeight = 0;
    const int64_t count = int64_t{newWidth} * newHeight;
    FreeBytes(pixels);
    pixels = AllocateBytes(count * BytesPerPixel(newFormat));
    bool failed = count > 0 && BytesPerPixel(newFormat) > 0 && !pixels;
    // Each non-zero format gets an alpha plane, even without IMAGE_ALPHAPLANE.
    if (newFormat != 0) {
        FreeBytes(alpha);
        alpha = AllocateBytes(count);
        failed = failed || (count > 0 && !alpha);
    }
    if (failed) {
        FreeBytes(pixels);
        FreeBytes(alpha);
        newWidth = 0;
        newHeight = 0;
    }
    width = newWidth;
    height = newHeight;
    format = newFormat;
}

void Image::Create(int32_t newWidth, int32_t newHeight, uint8_t newPurpose) {
    if (newPurpose == DRAW_SOLID) {
        Allocate(newWidth, newHeight, IMAGE_16BIT);
    } else if (newPurpose >= DRAW_MASKED && newPurpose <= DRAW_ADDITIVE) {
        Allocate(newWidth, newHeight, IMAGE_16BIT | IMAGE_ALPHAPLANE);
    }
    // malloc leaves the pixels undefined, so they are set to black here.
    Fill(0, 0, 0);
    purpose = newPurpose;
}

void Image::Fill(int32_t red, int32_t green, int32_t blue) {
    // Only a 16-bit buffer (or a wider one) holds width x height 16-bit values.
    if (!pixels || BytesPerPixel(format) < 2) return;
    const uint16_t value = Compose(red, green, blue);
    uint16_t* p = Pixels16(*this);
    const int64_t count = PixelCount(*this);
    for (int64_t i = 0; i < count; ++i) p[i] = value;
}

void Image::ConvertFormat(uint8_t target) {
    // Pixels are rewritten only from 24-bit to 16-bit; otherwise just the format bits change.
    if ((format & IMAGE_24BIT) && !(format & IMAGE_16BIT) && (target & IMAGE_16BIT) && pixels) {
        // One table per component: each 8-bit value keeps its top bits at its place.
        uint16_t red[256], green[256], blue[256];
        for (int v = 0; v < 256; ++v) {
            // With 5 bits, 200 becomes (200 << 5) >> 8 = 25, the same as 200 >> 3.
            red[v] = static_cast<uint16_t>(((v << redBits) >> 8) << redShift);
            green[v] = static_cast<uint16_t>(((v << greenBits) >> 8) << greenShift);
            blue[v] = static_cast<uint16_t>(((v << blueBits) >> 8) << blueShift);
        }
        const int64_t count = PixelCount(*this);
        uint8_t* converted = AllocateBytes(count * 2);
        if (converted) {
            const uint8_t* s = pixels;
            uint16_t* d = reinterpret_cast<uint16_t*>(converted);
            for (int64_t i = 0; i < count; ++i, s += 3) d[i] = red[s[0]] | green[s[1]] | blue[s[2]];
        }
        // The 24-bit source goes even when the new buffer could not be had; the picture is then
        // empty rather than mislabelled.
        FreeBytes(pixels);
        pixels = converted;
        if (!pixels) {
            width = 0;
            height = 0;
        }
    }
    const uint8_t depth = (format & IMAGE_16BIT) ? IMAGE_16BIT : (format & IMAGE_24BIT);
    // Swaps the depth bit and keeps the others: 0x21 with a 16-bit target becomes 0x11.
    format = static_cast<uint8_t>((format & ~depth) | (target & (IMAGE_16BIT | IMAGE_24BIT)));
}

void Image::BuildColorKey() {
    if (!(format & IMAGE_ALPHAPLANE)) return;
    if (pixels && alpha) {
        uint16_t* p = Pixels16(*this);
        const int64_t count = PixelCount(*this);
        for (int64_t i = 0; i < count; ++i) {
            // Opaque black moves to the smallest non-zero value so that only alpha 0 keys.
            if (p[i] == 0) p[i] = 1;
            // Has to follow the test for black, or a transparent pixel would end as 1 and be
            // drawn. Any alpha from 1 to 255 counts as opaque.
            if (alpha[i] == 0) p[i] = 0;
        }
    }
    FreeBytes(alpha);
    // With the plane's bit cleared, a second call returns at once.
    format = static_cast<uint8_t>((format & ~IMAGE_ALPHAPLANE) | IMAGE_COLORKEY);
}

// Scales the colours by their opacity and stores the opacity inverted. It must run once per
// picture: a second call would scale the colours again and turn the alpha back.
void Image::BuildAlpha() {
    uint16_t* p = Pixels16(*this);
    const int64_t count = PixelCount(*this);
    if (format & IMAGE_ALPHAPLANE) {
        if (!pixels || !alpha) return;
        for (int64_t i = 0; i < count; ++i) {
            const int32_t a = alpha[i];
            // Component 31 with alpha 128 becomes 31 * 128 >> 8 = 15, and the stored alpha 127.
            const int32_t r = ((p[i] & redMask) >> redShift) * a >> 8;
            const int32_t g = ((p[i] & greenMask) >> greenShift) * a >> 8;
            const int32_t b = ((p[i] & blueMask) >> blueShift) * a >> 8;
            p[i] = Compose(r, g, b);
            alpha[i] = static_cast<uint8_t>(255 - a);
        }
        return;
    }
    // No alpha from the file: brightness becomes opacity.
    FreeBytes(alpha);
    alpha = AllocateBytes(count);
    format |= IMAGE_ALPHAPLANE;
    if (!pixels || !alpha) return;
    for (int64_t i = 0; i < count; ++i) {
        const int32_t r = (p[i] & redMask) >> redShift;
        const int32_t g = (p[i] & greenMask) >> greenShift;
        const int32_t b = (p[i] & blueMask) >> blueShift;
        // White on 5-6-5 gives 4 * (31 + 63 + 31) / 3 = 166, on 5-5-5 124, so the result fits a
        // byte.
        const int32_t a = (4 * (r + g + b)) / 3;
        p[i] = Compose((r * a) >> 8, (g * a) >> 8, (b * a) >> 8);
        alpha[i] = static_cast<uint8_t>(255 - a);
    }
}

void Image::ApplyPurpose(uint8_t newPurpose) {
    purpose = newPurpose;
    // Both builders read 16-bit values, so the conversion comes first.
    ConvertFormat(IMAGE_16BIT);
    if (newPurpose == DRAW_MASKED) {
        BuildColorKey();
    } else if (newPurpose == DRAW_ALPHA || newPurpose == DRAW_ADDITIVE) {
        BuildAlpha();
    }
}
