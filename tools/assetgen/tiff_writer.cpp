/*
 * Builds a TIFF in memory and writes byte vectors to disk. The layout is fixed before a byte is
 * written: header, directory, bits-per-sample list, then pixels. Each offset is computed from the
 * sizes of the parts before it, so the writes must follow that same order.
 */
#include "tiff_writer.h"

#include <fstream>

namespace {

enum FieldType : uint16_t { kShort = 3, kLong = 4 };

// One directory entry, 12 bytes in the file. The value field holds either the value itself or the
// file offset of data too long for its four bytes.
struct Entry {
    uint16_t tag, type;
    uint32_t count, value;
};

void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(v & 0xFF);
    out.push_back(v >> 8);
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back((v >> (8 * i)) & 0xFF);
}

}  // namespace

std::vector<uint8_t> EncodeTiff(const Canvas& canvas, bool alpha) {
    const uint16_t samples = alpha ? 4 : 3;
    const uint32_t width = canvas.width(), height = canvas.height();
    const uint32_t stripBytes = width * height * samples;
    // This must match the length of the entries list below, or both offsets point to the wrong
    // place. With alpha, bitsOffset is 8 + 2 + 132 + 4 = 146 and the pixels start at 154.
    const uint32_t entryCount = alpha ? 11 : 10;
    const uint32_t ifdOffset = 8;
    const uint32_t bitsOffset = ifdOffset + 2 + entryCount * 12 + 4;
    const uint32_t dataOffset = bitsOffset + samples * 2;

    // Tags in ascending order; SHORT values sit in the low bytes of the value field.
    std::vector<Entry> entries = {
        {256, kLong, 1, width},
        {257, kLong, 1, height},
        {258, kShort, samples, bitsOffset},
        {259, kShort, 1, 1},  // no compression
        {262, kShort, 1, 2},  // RGB
        {273, kLong, 1, dataOffset},
        {277, kShort, 1, samples},
        {278, kLong, 1, height},  // the whole picture is one strip
        {279, kLong, 1, stripBytes},
        {284, kShort, 1, 1},  // chunky
    };
    if (alpha) entries.push_back({338, kShort, 1, 2});  // unassociated alpha
    std::vector<uint8_t> out;
    out.reserve(dataOffset + stripBytes);
    out.push_back('I');
    out.push_back('I');
    Put16(out, 42);
    Put32(out, ifdOffset);
    Put16(out, static_cast<uint16_t>(entries.size()));
    for (const Entry& e : entries) {
        Put16(out, e.tag);
        Put16(out, e.type);
        Put32(out, e.count);
        if (e.type == kShort && e.count == 1) {
            Put16(out, static_cast<uint16_t>(e.value));
            Put16(out, 0);
        } else {
            Put32(out, e.value);
        }
    }
    Put32(out, 0);  // no further directory
    // This is the list bitsOffset points to: three or four SHORTs do not fit in an entry.
    for (int i = 0; i < samples; ++i) Put16(out, 8);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const Color c = canvas.Get(x, y);
            out.push_back(c.r);
            out.push_back(c.g);
            out.push_back(c.b);
            if (alpha) out.push_back(c.a);
        }
    return out;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    // If the file could not be opened, the write does nothing and the result is false.
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}
