// Builds small TIFF files byte by byte, so a test can craft exactly the file that shows a
// fault: any byte order, any tags in any order, arrays anywhere, data cut short.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fixtures {

constexpr uint16_t kShort = 3;
constexpr uint16_t kLong = 4;

class TiffBuilder {
  public:
    explicit TiffBuilder(bool motorola = false) : motorola_(motorola) {}

    // Appends bytes after the header; returns their offset.
    uint32_t Append(const std::vector<uint8_t>& bytes);
    uint32_t AppendShorts(const std::vector<uint16_t>& values);
    uint32_t AppendLongs(const std::vector<uint32_t>& values);

    // One directory entry, written in the order added. A SHORT of count 1 is stored in the
    // first two bytes of the value field, as TIFF does.
    void Tag(uint16_t tag, uint16_t type, uint32_t count, uint32_t value);
    // An array of SHORTs or LONGs, inline when it fits in four bytes, else appended.
    void TagShorts(uint16_t tag, const std::vector<uint16_t>& values);
    void TagLongs(uint16_t tag, const std::vector<uint32_t>& values);

    // Header, appended data, then the directory (whose offset the header names, unless
    // directoryOverride is set) and the next-directory offset.
    std::vector<uint8_t> Build(uint32_t nextDirectory = 0) const;
    uint32_t directoryOverride = 0;
    uint16_t versionOverride = 42;

  private:
    void Put16(std::vector<uint8_t>* out, uint16_t v) const;
    void Put32(std::vector<uint8_t>* out, uint32_t v) const;

    struct Entry {
        uint16_t tag, type;
        uint32_t count;
        uint8_t field[4];
    };
    bool motorola_;
    std::vector<uint8_t> data_;
    std::vector<Entry> entries_;
};

// A plain picture file: `samples` samples of `bits` each per pixel (3 or 4 for RGB, 1 or 2
// for grey, 1 with bits 1 for bilevel), ExtraSamples when the sample count is 2 or 4,
// `rowsPerStrip` rows per strip (0: one strip). `data` holds the rows as stored in the file.
struct Picture {
    int width = 1, height = 1;
    int samples = 3;
    int bits = 8;
    bool motorola = false;
    int rowsPerStrip = 0;
    int photometric = 2;
    int compression = 1;
    std::vector<uint8_t> data;
};
std::vector<uint8_t> BuildPicture(const Picture& picture, uint32_t nextDirectory = 0);
int RowBytes(const Picture& picture);

// Deterministic filler bytes.
std::vector<uint8_t> PatternBytes(size_t count, uint32_t seed);

// A picture of that layout whose rows are filler bytes from the given seed.
Picture PatternPicture(int width, int height, int samples, int bits, bool motorola,
                       int photometric, int rowsPerStrip, uint32_t seed);

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace fixtures
