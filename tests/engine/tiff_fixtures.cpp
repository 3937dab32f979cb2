/*
 * Assembles TIFF files in memory from raw parts. Append gathers the bytes that will follow the
 * 8-byte header, the tag methods queue directory entries with their four value bytes already
 * encoded, and Build joins header, data and directory without changing the builder. Data has to be
 * appended before the tag that carries its offset, while entries keep the order of the calls.
 * BuildPicture drives the builder from a Picture, and PatternPicture supplies one with repeatable
 * bytes.
 */
#include "tiff_fixtures.h"

#include <cstdio>
#include <cstring>

namespace fixtures {

void TiffBuilder::Put16(std::vector<uint8_t>* out, uint16_t v) const {
    if (motorola_) {
        out->push_back(static_cast<uint8_t>(v >> 8));
        out->push_back(static_cast<uint8_t>(v));
    } else {
        out->push_back(static_cast<uint8_t>(v));
        out->push_back(static_cast<uint8_t>(v >> 8));
    }
}

void TiffBuilder::Put32(std::vector<uint8_t>* out, uint32_t v) const {
    if (motorola_) {
        Put16(out, static_cast<uint16_t>(v >> 16));
        Put16(out, static_cast<uint16_t>(v));
    } else {
        Put16(out, static_cast<uint16_t>(v));
        Put16(out, static_cast<uint16_t>(v >> 16));
    }
}

uint32_t TiffBuilder::Append(const std::vector<uint8_t>& bytes) {
    // Offsets count from the start of the file, so the 8 header bytes are added: the first append
    // gives 8, and after 12 bytes the next gives 20.
    const uint32_t offset = static_cast<uint32_t>(8 + data_.size());
    data_.insert(data_.end(), bytes.begin(), bytes.end());
    return offset;
}

uint32_t TiffBuilder::AppendShorts(const std::vector<uint16_t>& values) {
    std::vector<uint8_t> bytes;
    for (uint16_t v : values) Put16(&bytes, v);
    return Append(bytes);
}

uint32_t TiffBuilder::AppendLongs(const std::vector<uint32_t>& values) {
    std::vector<uint8_t> bytes;
    for (uint32_t v : values) Put32(&bytes, v);
    return Append(bytes);
}

void TiffBuilder::Tag(uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
    std::vector<uint8_t> field;
    if (type == kShort && count == 1) {
        // The value comes first in either byte order. A Motorola 2 must be stored as 00 02 00 00;
        // Put32 would give 00 00 00 02, whose first two bytes read as 0.
        Put16(&field, static_cast<uint16_t>(value));
        Put16(&field, 0);
    } else {
        Put32(&field, value);
    }
    Entry e{tag, type, count, {}};
    std::memcpy(e.field, field.data(), 4);
    entries_.push_back(e);
}

void TiffBuilder::TagShorts(uint16_t tag, const std::vector<uint16_t>& values) {
    const uint32_t count = static_cast<uint32_t>(values.size());
    if (count > 2) {
        Tag(tag, kShort, count, AppendShorts(values));
        return;
    }
    std::vector<uint8_t> field;
    for (uint16_t v : values) Put16(&field, v);
    // One value fills only two bytes and none fills no bytes, yet the copy below takes four.
    field.resize(4, 0);
    Entry e{tag, kShort, count, {}};
    std::memcpy(e.field, field.data(), 4);
    entries_.push_back(e);
}

void TiffBuilder::TagLongs(uint16_t tag, const std::vector<uint32_t>& values) {
    const uint32_t count = static_cast<uint32_t>(values.size());
    Tag(tag, kLong, count, count == 1 ? values[0] : AppendLongs(values));
}

std::vector<uint8_t> TiffBuilder::Build(uint32_t nextDirectory) const {
    std::vector<uint8_t> out;
    out.push_back(motorola_ ? 'M' : 'I');
    out.push_back(motorola_ ? 'M' : 'I');
    Put16(&out, versionOverride);
    // The directory starts at an even offset: 13 data bytes give 8 + 13 + 1 = 22, and the padding
    // byte pushed below must match this sum.
    uint32_t directory = static_cast<uint32_t>(8 + data_.size() + (data_.size() & 1));
    Put32(&out, directoryOverride ? directoryOverride : directory);
    out.insert(out.end(), data_.begin(), data_.end());
    if (data_.size() & 1) out.push_back(0);
    Put16(&out, static_cast<uint16_t>(entries_.size()));
    for (const Entry& e : entries_) {
        Put16(&out, e.tag);
        Put16(&out, e.type);
        Put32(&out, e.count);
        out.insert(out.end(), e.field, e.field + 4);
    }
    Put32(&out, nextDirectory);
    return out;
}

int RowBytes(const Picture& p) {
    // Rows end on a whole byte, rounded up: 11 bilevel pixels take 2 bytes.
    return (p.width * p.samples * p.bits + 7) / 8;
}

std::vector<uint8_t> BuildPicture(const Picture& p, uint32_t nextDirectory) {
    TiffBuilder b(p.motorola);
    const int rowBytes = RowBytes(p);
    const int rowsPerStrip = p.rowsPerStrip > 0 ? p.rowsPerStrip : p.height;
    std::vector<uint32_t> offsets;
    for (int first = 0; first < p.height; first += rowsPerStrip) {
        // The last strip may be short: 50 rows in strips of 20 give 20, 20 and 10.
        const int rows = first + rowsPerStrip <= p.height ? rowsPerStrip : p.height - first;
        // The picture's data must hold RowBytes times height bytes, as the copy does not check its
        // length.
        const auto begin = p.data.begin() + static_cast<long>(first) * rowBytes;
        offsets.push_back(
            b.Append(std::vector<uint8_t>(begin, begin + static_cast<long>(rows) * rowBytes)));
    }
    b.TagLongs(256, {static_cast<uint32_t>(p.width)});
    b.TagLongs(257, {static_cast<uint32_t>(p.height)});
    b.TagShorts(
        258, std::vector<uint16_t>(static_cast<size_t>(p.samples), static_cast<uint16_t>(p.bits)));
    b.Tag(259, kShort, 1, static_cast<uint32_t>(p.compression));
    b.Tag(262, kShort, 1, static_cast<uint32_t>(p.photometric));
    b.TagLongs(273, offsets);
    b.Tag(277, kShort, 1, static_cast<uint32_t>(p.samples));
    b.Tag(278, kLong, 1, static_cast<uint32_t>(rowsPerStrip));
    if (p.samples == 2 || p.samples == 4) b.Tag(338, kShort, 1, 1);
    return b.Build(nextDirectory);
}

std::vector<uint8_t> PatternBytes(size_t count, uint32_t seed) {
    std::vector<uint8_t> bytes(count);
    uint32_t state = seed * 2654435761u + 1;
    for (uint8_t& b : bytes) {
        state = state * 1664525u + 1013904223u;
        // The top byte is used because the low bits of such a generator repeat after short
        // periods.
        b = static_cast<uint8_t>(state >> 24);
    }
    return bytes;
}

Picture PatternPicture(int width, int height, int samples, int bits, bool motorola,
                       int photometric, int rowsPerStrip, uint32_t seed) {
    Picture p;
    p.width = width;
    p.height = height;
    p.samples = samples;
    p.bits = bits;
    p.motorola = motorola;
    p.photometric = photometric;
    p.rowsPerStrip = rowsPerStrip;
    // RowBytes reads width, samples and bits, so those are set first.
    p.data = PatternBytes(static_cast<size_t>(RowBytes(p)) * height, seed);
    return p;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    // An empty vector still creates an empty file, or empties an old one, since opening with "wb"
    // truncates.
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

}  // namespace fixtures
