#include "tiff_loader.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "file.h"
#include "file_notes.h"
#include "platform/host_files.h"
#include "platform/platform.h"
#include "platform/win_constants.h"

// Pictures come from outside the program, so every size and offset a file gives is checked
// before it is used. The choices, case by case:
// - Header, directory, BitsPerSample array and StripOffsets array must lie inside the file;
//   without them there is no picture, so the file is refused as corrupted.
// - Width and height must be 1..16384 and the picture at most 2^22 pixels (16 MB of buffers,
//   eight times the whole 720 x 720 window); anything else is refused as corrupted, so no
//   file can claim a large allocation or much work for its few bytes.
// - The strip count follows from RowsPerStrip and the height; a StripOffsets count that
//   disagrees, or no StripOffsets at all, is refused as corrupted. RowsPerStrip 0, 2^31 and
//   above, larger than the height, or missing all mean one strip of every row.
// - Tags are taken in any order: what depends on several tags is worked out after the whole
//   directory is read. A repeated tag counts with its last value.
// - Sample layouts the reader cannot lay out (sizes that disagree, an alpha sample without
//   ExtraSamples or the reverse, separate planes) end with the unknown-mode message.
// - Pixel data past the end of the file is read as far as it goes: a short row read converts
//   what the row buffer then holds, as for any failed row read. The buffer is cleared at the
//   start of each load so nothing from an earlier file shows through. A row that reads
//   nothing after another that read nothing converts the same buffer, so it is copied.
// - Rows longer than the row buffer are read in pieces of whole pixels, so wide pictures load
//   whole instead of being refused.
// - A name that leads to anything but a regular file (a directory, a device, a named pipe) is
//   refused as corrupted without being opened, so that a pipe cannot make the game wait.
// - Every message about a file is followed by a line on standard error that names the file
//   and what in it is wrong, since the messages themselves do not say.

namespace {

constexpr const char* kCorrupted = "Load:Tiff: File is corrupted, or is not a .TIFF file.\n";
constexpr const char* kUnknownMode = "Load:Tiff: Unknown TIFF mode.\n";
constexpr const char* kMultipleImages =
    "Load:Tiff: (Warning only) File contains multiple tiff images - reading only first.\n";
constexpr const char* kCompressionText =
    "TIF Load Error: LZW Compression not supported.\n\nTavrik does not support LZW compressed "
    "TIF images. Save your TIF image again and be sure that the LZW compression option is "
    "turned off.\n";
constexpr const char* kErrorCaption = "Tavrik Error";

constexpr int64_t kMaxSide = 16384;
constexpr int64_t kMaxPixels = int64_t{1} << 22;

constexpr uint16_t kImageWidth = 256;
constexpr uint16_t kImageLength = 257;
constexpr uint16_t kBitsPerSample = 258;
constexpr uint16_t kCompression = 259;
constexpr uint16_t kPhotometric = 262;
constexpr uint16_t kStripOffsets = 273;
constexpr uint16_t kRowsPerStrip = 278;
constexpr uint16_t kPlanarConfiguration = 284;
constexpr uint16_t kExtraSamples = 338;

constexpr uint16_t kTypeShort = 3;
constexpr int32_t kWhiteIsZero = 0;
constexpr int32_t kPaletteColour = 3;

void PrintAndExit(const TiffFailure& failure) {
    std::fputs(failure.message, stdout);
    std::fflush(stdout);
    NoteFile(failure.file, failure.cause);
    std::exit(-1);
}

TiffFatalHandler g_fatal = PrintAndExit;

uint16_t Raw16(const uint8_t* b) {
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}
uint32_t Raw32(const uint8_t* b) {
    return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

struct Entry {
    uint16_t tag = 0;
    uint16_t type = 0;
    uint32_t count = 0;
    uint32_t value = 0;
    uint8_t field[4] = {};  // the value field as stored, for arrays that fit in it
};

// How the pixels of a row are laid out in the file.
struct Layout {
    int samples = 0;
    int sampleBits = 0;
    int sampleBytes = 0;  // 1, 2 or 4 for the layouts read; 0 for bilevel
    int pixelBytes = 0;
    int msb = 0;  // position of a sample's most significant byte within it
    bool alpha = false;
    bool bilevel = false;
    bool invert = false;  // WhiteIsZero
    bool converts = false;
    uint8_t bilevelBytes[256][8] = {};  // the eight grey values of each packed byte
};

// One read in progress: the file, its order and what the directory said beyond the
// loader's own fields.
struct Reading {
    const char* name = "";
    File file;
    ByteOrder order;
    int64_t size = 0;
    std::string cause;  // what is wrong, once a step returns a message
    bool hasWidth = false;
    bool hasLength = false;
    bool hasBitsPerSample = false;
    uint32_t bitsCount = 0;
    Entry bits;
    bool hasStripOffsets = false;
    Entry offsets;
    uint32_t rowsPerStrip = 0;
    uint32_t planar = 1;
    Layout layout;
    // Where the next read starts, known without asking the stream, and whether the row
    // before read nothing (it started at or past the end of the file).
    int64_t position = 0;
    bool previousRowReadNothing = false;
};

const char* Fail(Reading& r, const char* message, std::string cause) {
    r.cause = std::move(cause);
    return message;
}

std::string Number(int64_t value) {
    return std::to_string(value);
}

// "3 samples", "1 sample"; and the like.
std::string Count(int64_t count, const char* thing) {
    return Number(count) + " " + thing + (count == 1 ? "" : "s");
}

// Where an array or a directory lies, for a cause that says it is not inside the file.
std::string Outside(const Reading& r, const char* what, int64_t offset) {
    return what + std::string(" at offset ") + Number(offset) + " lies outside the file of " +
           Count(r.size, "byte");
}

bool Within(const Reading& r, int64_t offset, int64_t length) {
    return offset >= 0 && length >= 0 && offset + length <= r.size;
}

bool ReadShort(Reading& r, uint16_t* value) {
    uint8_t b[2];
    if (r.file.Read16(b) != FILE_OK) return false;
    *value = r.order.ReadUShort(Raw16(b));
    return true;
}

bool ReadLong(Reading& r, uint32_t* value) {
    uint8_t b[4];
    if (r.file.Read32(b) != FILE_OK) return false;
    *value = r.order.ReadULong(Raw32(b));
    return true;
}

// Element `index` of an entry's array of 16-bit or 32-bit values, which the file keeps in
// the value field itself when it fits there. The caller has checked the array is in the file.
bool ArrayElement(Reading& r, const Entry& entry, int elementSize, uint32_t index,
                  uint32_t* value) {
    if (int64_t{elementSize} * entry.count <= 4) {
        const uint8_t* at = entry.field + elementSize * index;
        *value = elementSize == 2 ? r.order.ReadUShort(Raw16(at)) : r.order.ReadULong(Raw32(at));
        return true;
    }
    if (r.file.Seek(static_cast<long>(entry.value) + int64_t{elementSize} * index) != 0) {
        return false;
    }
    if (elementSize == 2) {
        uint16_t v;
        if (!ReadShort(r, &v)) return false;
        *value = v;
        return true;
    }
    return ReadLong(r, value);
}

bool ArrayInFile(const Reading& r, const Entry& entry, int elementSize) {
    const int64_t length = int64_t{elementSize} * entry.count;
    return length <= 4 || Within(r, entry.value, length);
}

const char* HandleEntry(TiffLoader& t, Reading& r, const Entry& e) {
    switch (e.tag) {
        case kImageWidth:
            t.width = static_cast<int32_t>(e.value);
            r.hasWidth = true;
            break;
        case kImageLength:
            t.height = static_cast<int32_t>(e.value);
            r.hasLength = true;
            break;
        case kBitsPerSample:
            if (e.count < 1 || e.count > 4) {
                return Fail(r, kUnknownMode,
                            "BitsPerSample has " + Count(e.count, "value") + "; 1 to 4 are read");
            }
            r.hasBitsPerSample = true;
            r.bitsCount = e.count;
            r.bits = e;
            t.bitsValue = static_cast<int32_t>(e.value);
            break;
        case kCompression:
            if (e.value != 1) {
                // Said before the box opens: the box waits for the player.
                NoteFile(r.name, "Compression is " + Number(e.value) +
                                     ", not 1 (none); the strips are read as they are");
                platform::Host().MessageBox(0, kCompressionText, kErrorCaption, win::MB_OK);
            }
            break;
        case kPhotometric:
            t.photometric = static_cast<int32_t>(e.value);
            break;
        case kStripOffsets:
            r.hasStripOffsets = true;
            r.offsets = e;
            t.stripOffsets = static_cast<int32_t>(e.value);
            break;
        case kRowsPerStrip:
            r.rowsPerStrip = e.value;
            break;
        case kPlanarConfiguration:
            r.planar = e.value;
            break;
        case kExtraSamples:
            t.hasAlpha = 1;
            break;
        default:
            break;
    }
    return nullptr;
}

// The size of each sample from BitsPerSample: one value in the entry itself, or an array of
// one per sample. Without the tag, TIFF's default: one sample of one bit.
const char* ReadSampleSizes(Reading& r, uint32_t (&sizes)[4], int* samples) {
    *samples = 1;
    sizes[0] = 1;
    if (!r.hasBitsPerSample) return nullptr;
    *samples = static_cast<int>(r.bitsCount);
    if (*samples == 1) {
        sizes[0] = r.bits.value;
        return nullptr;
    }
    if (!ArrayInFile(r, r.bits, 2)) {
        return Fail(r, kCorrupted, Outside(r, "BitsPerSample's array", r.bits.value));
    }
    for (int i = 0; i < *samples; ++i) {
        if (!ArrayElement(r, r.bits, 2, static_cast<uint32_t>(i), &sizes[i])) {
            return Fail(r, kCorrupted, "BitsPerSample value " + Number(i) + " cannot be read");
        }
    }
    return nullptr;
}

// A second or fourth sample is alpha exactly when ExtraSamples says there is one.
const char* CheckAlphaSample(const TiffLoader& t, Reading& r, int samples) {
    const bool alphaSample = samples == 2 || samples == 4;
    if (alphaSample && t.hasAlpha != 1) {
        return Fail(
            r, kUnknownMode,
            "BitsPerSample gives " + Count(samples, "sample") + " but there is no ExtraSamples");
    }
    if (!alphaSample && t.hasAlpha == 1) {
        return Fail(r, kUnknownMode,
                    "ExtraSamples is given but BitsPerSample gives " + Count(samples, "sample"));
    }
    return nullptr;
}

const char* CheckSampleSizes(Reading& r, const uint32_t (&sizes)[4], int samples) {
    if (std::all_of(sizes, sizes + samples, [&](uint32_t s) { return s == sizes[0]; })) {
        return nullptr;
    }
    std::string all = Number(sizes[0]);
    for (int i = 1; i < samples; ++i) all += ", " + Number(sizes[i]);
    return Fail(r, kUnknownMode, "BitsPerSample gives samples of different sizes (" + all + ")");
}

// The layouts the reader can convert: alpha as ExtraSamples says, samples of one size, chunky.
const char* CheckSamples(const TiffLoader& t, Reading& r, const uint32_t (&sizes)[4], int samples) {
    if (const char* failure = CheckAlphaSample(t, r, samples)) return failure;
    if (const char* failure = CheckSampleSizes(r, sizes, samples)) return failure;
    if (samples > 1 && r.planar != 1) {
        return Fail(r, kUnknownMode,
                    "PlanarConfiguration is " + Number(r.planar) +
                        " (separate planes); only 1 (chunky) is read");
    }
    return nullptr;
}

// The loader's own record of the mode and the bits per sample.
void SetModeFields(TiffLoader& t, int samples, int bits) {
    if (samples >= 3) {
        t.mode = TIFF_RGB;
        t.redBits = t.greenBits = t.blueBits = bits;
    } else {
        t.mode = (samples == 1 && bits == 1) ? TIFF_BILEVEL : TIFF_GREYSCALE;
        t.greyBits = bits;
    }
    t.alphaBits = samples == 2 || samples == 4 ? bits : 0;
}

// Where the bytes of a pixel are, and for bilevel pictures the grey values of each packed byte.
void FillLayout(const TiffLoader& t, Reading& r, int samples, int bits) {
    Layout& l = r.layout;
    l.samples = samples;
    l.sampleBits = bits;
    l.alpha = samples == 2 || samples == 4;
    l.bilevel = t.mode == TIFF_BILEVEL;
    l.invert = t.mode != TIFF_RGB && t.photometric == kWhiteIsZero;
    l.sampleBytes = bits / 8;
    l.pixelBytes = l.sampleBytes * samples;
    // The most significant byte of a sample, wherever the file's order puts it.
    l.msb = r.order.order == 0 ? l.sampleBytes - 1 : 0;
    l.converts = l.bilevel || bits == 8 || bits == 16 || bits == 32;
    if (!l.bilevel) return;
    for (int v = 0; v < 256; ++v) {
        const uint8_t packed = static_cast<uint8_t>(v);
        ByteOrder::UnpackBits(&packed, l.bilevelBytes[v], 1);
        ScaleBytes(l.bilevelBytes[v], 8, 255);
        if (l.invert) InvertBytes(l.bilevelBytes[v], 8);
    }
}

// Works out the sample layout once the whole directory is known.
const char* ResolveLayout(TiffLoader& t, Reading& r) {
    uint32_t sizes[4] = {};
    int samples = 0;
    if (const char* failure = ReadSampleSizes(r, sizes, &samples)) return failure;
    if (const char* failure = CheckSamples(t, r, sizes, samples)) return failure;
    const int bits = static_cast<int>(sizes[0] > 64 ? 64 : sizes[0]);
    SetModeFields(t, samples, bits);
    FillLayout(t, r, samples, bits);
    return nullptr;
}

void ConvertPixels(const Layout& l, const uint8_t* src, int count, uint8_t* rgb, uint8_t* alpha) {
    if (l.bilevel) {
        for (int x = 0; x < count; ++x, rgb += 3) {
            rgb[0] = rgb[1] = rgb[2] = l.bilevelBytes[src[x / 8]][x % 8];
        }
        return;
    }
    const int sb = l.sampleBytes;
    const int m = l.msb;
    const int p = l.pixelBytes;
    if (l.samples >= 3) {
        if (sb == 1 && !l.alpha) {
            std::memcpy(rgb, src, static_cast<size_t>(count) * 3);
            return;
        }
        for (int i = 0; i < count; ++i, src += p, rgb += 3) {
            rgb[0] = src[m];
            rgb[1] = src[sb + m];
            rgb[2] = src[2 * sb + m];
            if (l.alpha) alpha[i] = src[3 * sb + m];
        }
        return;
    }
    const uint8_t flip = l.invert ? 0xFF : 0x00;
    for (int i = 0; i < count; ++i, src += p, rgb += 3) {
        const uint8_t v = src[m] ^ flip;
        rgb[0] = rgb[1] = rgb[2] = v;
        if (l.alpha) alpha[i] = src[sb + m];
    }
}

void ReadRow(TiffLoader& t, Reading& r, int row) {
    const Layout& l = r.layout;
    uint8_t* rgb = t.image->pixels + int64_t{3} * row * t.width;
    uint8_t* alpha = t.image->alpha + int64_t{row} * t.width;
    const bool readsNothing = r.position >= r.size;
    if (readsNothing && r.previousRowReadNothing && row > 0) {
        std::memcpy(rgb, rgb - 3 * t.width, static_cast<size_t>(t.width) * 3);
        if (l.alpha) std::memcpy(alpha, alpha - t.width, static_cast<size_t>(t.width));
        return;
    }
    r.previousRowReadNothing = readsNothing;
    // A bilevel row of the widest picture is 2048 bytes, so it is always one piece.
    const int piecePixels = l.bilevel ? t.width : TIFF_ROW_BUFFER_SIZE / l.pixelBytes;
    for (int x = 0; x < t.width; x += piecePixels) {
        const int n = t.width - x < piecePixels ? t.width - x : piecePixels;
        const int bytes = l.bilevel ? (n + 7) / 8 : n * l.pixelBytes;
        // A short read still converts: the buffer holds what could be read and, after
        // it, what it held before.
        if (r.file.Read(bytes, t.rowBuffer) == FILE_OK) {
            r.position += bytes;
        } else {
            const long at = r.file.Tell();
            r.position = at < 0 ? r.size : at;
        }
        ConvertPixels(l, t.rowBuffer, n, rgb + 3 * x, alpha + x);
    }
}

void ReadStrip(TiffLoader& t, Reading& r, uint32_t offset, int first) {
    r.file.Seek(static_cast<long>(offset));
    r.position = offset;
    int last = first + t.rowsPerStrip - 1;
    if (last > t.height - 1) last = t.height - 1;
    for (int row = first; row <= last; ++row) ReadRow(t, r, row);
}

// The strips from RowsPerStrip and the height, and StripOffsets checked against them.
const char* CountStrips(TiffLoader& t, Reading& r) {
    if (r.rowsPerStrip == 0 || r.rowsPerStrip > static_cast<uint32_t>(t.height)) {
        t.rowsPerStrip = t.height;
    } else {
        t.rowsPerStrip = static_cast<int32_t>(r.rowsPerStrip);
    }
    t.stripCount = (t.height + t.rowsPerStrip - 1) / t.rowsPerStrip;
    if (!r.hasStripOffsets) return Fail(r, kCorrupted, "no StripOffsets");
    if (r.offsets.count != static_cast<uint32_t>(t.stripCount)) {
        return Fail(r, kCorrupted,
                    "StripOffsets has " + Count(r.offsets.count, "value") + " for " +
                        Count(t.stripCount, "strip") + " (ImageLength " + Number(t.height) +
                        ", RowsPerStrip " + Number(r.rowsPerStrip) + ")");
    }
    const int elementSize = r.offsets.type == kTypeShort ? 2 : 4;
    if (!ArrayInFile(r, r.offsets, elementSize)) {
        return Fail(r, kCorrupted, Outside(r, "StripOffsets' array", r.offsets.value));
    }
    return nullptr;
}

const char* ReadStrips(TiffLoader& t, Reading& r) {
    if (const char* failure = CountStrips(t, r)) return failure;
    const int elementSize = r.offsets.type == kTypeShort ? 2 : 4;

    t.image->Allocate(t.width, t.height, static_cast<uint8_t>(t.allocationFormat));
    if (!t.image->pixels || !t.image->alpha) return nullptr;  // no memory: the image stays empty
    if (!r.layout.converts) {
        // Depths the reader does not convert leave black pixels rather than leftover memory.
        std::memset(t.image->pixels, 0, static_cast<size_t>(t.width) * t.height * 3);
        return nullptr;
    }
    const long saved = r.file.Tell();
    for (int i = 0; i < t.stripCount; ++i) {
        uint32_t offset = r.offsets.value;
        if (t.stripCount > 1 &&
            !ArrayElement(r, r.offsets, elementSize, static_cast<uint32_t>(i), &offset)) {
            return Fail(r, kCorrupted, "StripOffsets value " + Number(i) + " cannot be read");
        }
        ReadStrip(t, r, offset, i * t.rowsPerStrip);
    }
    r.file.Seek(saved);
    return nullptr;
}

Entry DecodeEntry(const Reading& r, const uint8_t (&raw)[12]) {
    Entry e;
    e.tag = r.order.ReadUShort(Raw16(raw));
    e.type = r.order.ReadUShort(Raw16(raw + 2));
    e.count = r.order.ReadULong(Raw32(raw + 4));
    std::memcpy(e.field, raw + 8, 4);
    e.value = (e.type == kTypeShort && e.count == 1) ? r.order.ReadUShort(Raw16(raw + 8))
                                                     : r.order.ReadULong(Raw32(raw + 8));
    return e;
}

// Reads the directory's entries into the loader and the reading; *next is where the offset
// of the next directory is kept, after the entries.
const char* ReadEntries(TiffLoader& t, Reading& r, uint32_t directory, int64_t* next) {
    uint16_t count = 0;
    if (!Within(r, directory, 2) || r.file.Seek(static_cast<long>(directory)) != 0 ||
        !ReadShort(r, &count)) {
        return Fail(r, kCorrupted, Outside(r, "the first directory", directory));
    }
    *next = int64_t{directory} + 2 + int64_t{12} * count;
    if (!Within(r, *next, 4)) {
        return Fail(r, kCorrupted,
                    "the directory at offset " + Number(directory) + " has " + Number(count) +
                        (count == 1 ? " entry" : " entries") +
                        ", which run past the end of the file of " + Count(r.size, "byte"));
    }
    for (int i = 0; i < count; ++i) {
        uint8_t raw[12];
        if (r.file.Read(12, raw) != FILE_OK) {
            return Fail(r, kCorrupted, "directory entry " + Number(i) + " cannot be read");
        }
        if (const char* failure = HandleEntry(t, r, DecodeEntry(r, raw))) return failure;
    }
    return nullptr;
}

// What is wrong with the picture's size, or nothing.
std::string SizeProblem(const TiffLoader& t, const Reading& r) {
    const struct {
        const char* tag;
        bool present;
        int32_t value;
    } sides[] = {{"ImageWidth", r.hasWidth, t.width}, {"ImageLength", r.hasLength, t.height}};
    for (const auto& side : sides) {
        if (!side.present) return std::string("no ") + side.tag;
        if (side.value < 1 || side.value > kMaxSide) {
            return side.tag + std::string(" is ") + Number(static_cast<uint32_t>(side.value)) +
                   "; 1 to " + Number(kMaxSide) + " are read";
        }
    }
    if (int64_t{t.width} * t.height > kMaxPixels) {
        return "ImageWidth x ImageLength is " + Number(t.width) + " x " + Number(t.height) +
               ", more than " + Count(kMaxPixels, "pixel");
    }
    return {};
}

// Everything after the directory for a picture that is converted: its layout, its size, the
// image's format and row length, and the strips.
const char* ReadPicture(TiffLoader& t, Reading& r) {
    if (const char* failure = ResolveLayout(t, r)) return failure;
    if (std::string size = SizeProblem(t, r); !size.empty()) {
        return Fail(r, kCorrupted, std::move(size));
    }
    t.allocationFormat = IMAGE_24BIT | (t.hasAlpha ? IMAGE_ALPHAPLANE : 0);
    // Rows end on whole bytes, as TIFF lays them out.
    const int64_t rowBits = int64_t{t.width} * r.layout.samples * r.layout.sampleBits;
    t.bytesPerRow = static_cast<int32_t>((rowBits + 7) / 8);
    return ReadStrips(t, r);
}

void WarnOfFurtherImages(Reading& r, int64_t next) {
    uint32_t further = 0;
    if (r.file.Seek(static_cast<long>(next)) == 0 && ReadLong(r, &further) && further != 0) {
        std::fputs(kMultipleImages, stdout);
        std::fflush(stdout);
        NoteFile(r.name,
                 "a further image (directory at offset " + Number(further) + ") is not read");
    }
}

const char* ReadDirectory(TiffLoader& t, Reading& r, uint32_t directory) {
    int64_t next = 0;
    if (const char* failure = ReadEntries(t, r, directory, &next)) return failure;
    if (t.photometric == kPaletteColour) {
        t.mode = TIFF_PALETTE;  // palette pictures are not converted: the image stays as it was
    } else if (const char* failure = ReadPicture(t, r)) {
        return failure;
    }
    WarnOfFurtherImages(r, next);
    return nullptr;
}

// A file that does not start with a byte order is likely no TIFF file at all; one that does
// has the wrong version.
std::string VersionProblem(const uint8_t (&header)[8], int version) {
    const bool order = header[0] == header[1] && (header[0] == 0x49 || header[0] == 0x4D);
    if (order) return "version is " + Number(version) + ", not 42";
    char bytes[32];
    std::snprintf(bytes, sizeof bytes, "starts with 0x%02X 0x%02X", header[0], header[1]);
    return std::string(bytes) + ", not II or MM, and its version is " + Number(version) +
           ", not 42";
}

const char* ReadFile(TiffLoader& t, Reading& r) {
    if (r.file.Seek(-2) != 0) return Fail(r, kCorrupted, "its size cannot be found");
    r.size = r.file.Tell();
    if (r.size < 0 || r.file.Seek(-1) != 0) return Fail(r, kCorrupted, "its size cannot be found");
    uint8_t header[8];
    if (r.file.Read(8, header) != FILE_OK) {
        return Fail(r, kCorrupted, Count(r.size, "byte") + ", shorter than the 8-byte header");
    }
    if (header[0] != 0x49 || header[1] != 0x49) r.order.SetOrder(1);
    if (const int version = r.order.ReadUShort(Raw16(header + 2)); version != 42) {
        return Fail(r, kCorrupted, VersionProblem(header, version));
    }
    return ReadDirectory(t, r, r.order.ReadULong(Raw32(header + 4)));
}

// Why File::Open found no file to read. Said before the box opens: the box waits for the
// player.
void ReportMissing(const char* filename) {
    std::string cause = strnlen(filename, FILE_NAME_SIZE) < FILE_NAME_SIZE
                            ? platform::OpenProblem(filename)
                            : "the name has 100 characters or more; at most 99 are read";
    NoteFile(filename, cause.empty() ? "it cannot be opened" : cause);
    const std::string text =
        std::string(".TIF File Not Found: ") + filename +
        "\n\nMake sure paths and names of TIF images are correct. If you started the game "
        "outside of Visual C++, make sure the executable is in the correct location to "
        "find images.";
    platform::Host().MessageBox(0, text.c_str(), kErrorCaption, win::MB_OK);
}

void ClearFields(TiffLoader& t) {
    t.width = t.height = t.hasAlpha = 0;
    t.allocationFormat = t.mode = t.bitsValue = 0;
    t.redBits = t.greenBits = t.blueBits = t.alphaBits = t.greyBits = 0;
    t.stripCount = t.stripOffsets = t.rowsPerStrip = t.bytesPerRow = 0;
    t.photometric = 1;  // a file without the tag is read as BlackIsZero, not inverted
    std::memset(t.rowBuffer, 0, sizeof t.rowBuffer);
}

}  // namespace

TiffFatalHandler SetTiffFatalHandler(TiffFatalHandler handler) {
    const TiffFatalHandler previous = g_fatal;
    g_fatal = handler ? handler : PrintAndExit;
    return previous;
}

void TiffLoader::Read(const char* filename, Image* target) {
    image = target;
    const size_t length = strnlen(filename, TIFF_NAME_SIZE - 1);
    std::memcpy(name, filename, length);
    name[length] = '\0';
    if (!image) return;  // nothing to read into

    Reading r;
    r.name = filename;
    // A directory or a device reads as a broken picture; a named pipe would make the open
    // wait for a writer, so nothing that is not a regular file is opened at all.
    const std::string notRegular = platform::NotRegularFile(filename);
    // The File gets the whole name: it refuses one too long for it as missing rather than
    // open a file of the cut-down name.
    if (notRegular.empty() && r.file.Open(filename, FILE_READ | FILE_RANDOM) == FILE_NOTFOUND) {
        ReportMissing(filename);
        return;
    }
    ClearFields(*this);
    const char* failure = notRegular.empty() ? ReadFile(*this, r) : Fail(r, kCorrupted, notRegular);
    r.file.Close();
    if (failure) g_fatal({failure, filename, r.cause});
}

void TiffLoader::Load(const char* filename, Image* target, uint8_t purpose) {
    Read(filename, target);
    if (target) target->ApplyPurpose(purpose);
}
