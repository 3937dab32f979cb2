#include "match_record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

#include "platform/host_files.h"
#include "data_file.h"
#include "scenario_files.h"

// The record holds every field of FrameInput. A field added to FrameInput or PointerInput
// changes their sizes and stops the build here: record the new field (encoder, decoder,
// RecordPlayer), raise RECORD_FORMAT_VERSION, then update these sizes.
static_assert(sizeof(PointerInput) == 8 && offsetof(PointerInput, moved) == 0 &&
                  offsetof(PointerInput, x) == 2 && offsetof(PointerInput, y) == 4 &&
                  offsetof(PointerInput, left) == 6 && offsetof(PointerInput, right) == 7,
              "PointerInput changed: the match record must follow");
static_assert(sizeof(FrameInput) == 256 + 4 + KEY_BUFFER_SIZE + sizeof(PointerInput) &&
                  sizeof(FrameInput::keys) == 256 &&
                  offsetof(FrameInput, typedCount) == 256 && offsetof(FrameInput, typed) == 260 &&
                  offsetof(FrameInput, pointer) == 260 + KEY_BUFFER_SIZE,
              "FrameInput changed: the match record must follow");

namespace {

// --- bytes out -------------------------------------------------------------------------------

void PutVarint(uint64_t value, std::string* out) {
    while (value >= 0x80) {
        out->push_back(static_cast<char>((value & 0x7F) | 0x80));
        value >>= 7;
    }
    out->push_back(static_cast<char>(value));
}

template <typename T>
void PutLittle(T value, std::string* out) {
    const auto bits = static_cast<uint64_t>(value);
    for (size_t i = 0; i < sizeof(T); ++i) out->push_back(static_cast<char>(bits >> (8 * i)));
}

void PutString(std::string_view text, std::string* out) {
    PutVarint(text.size(), out);
    out->append(text);
}

uint32_t Crc(std::string_view body) {
    return static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
}

void PutBlock(const std::string& body, std::string* out) {
    PutVarint(body.size(), out);
    out->append(body);
    PutLittle<uint32_t>(Crc(body), out);
}

void PutPointer(const PointerInput& p, std::string* out) {
    out->push_back(static_cast<char>(p.moved));
    PutLittle<uint16_t>(static_cast<uint16_t>(p.x), out);
    PutLittle<uint16_t>(static_cast<uint16_t>(p.y), out);
    out->push_back(static_cast<char>(p.left));
    out->push_back(static_cast<char>(p.right));
}

bool SamePointer(const PointerInput& a, const PointerInput& b) {
    return a.moved == b.moved && a.x == b.x && a.y == b.y && a.left == b.left && a.right == b.right;
}

// --- bytes in --------------------------------------------------------------------------------

// Reads from a span of bytes; every read checks the end first and fails from then on.
class Reader {
  public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    bool Ok() const { return ok_; }
    size_t Position() const { return position_; }
    bool AtEnd() const { return position_ >= bytes_.size(); }

    bool Varint(uint64_t* value) {
        *value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            uint8_t byte = 0;
            if (!Byte(&byte)) return false;
            *value |= static_cast<uint64_t>(byte & 0x7F) << shift;
            if (!(byte & 0x80)) return true;
        }
        return ok_ = false;  // more than 64 bits
    }
    bool Byte(uint8_t* value) {
        if (!ok_ || position_ >= bytes_.size()) return ok_ = false;
        *value = static_cast<uint8_t>(bytes_[position_++]);
        return true;
    }
    template <typename T>
    bool Little(T* value) {
        uint64_t bits = 0;
        for (size_t i = 0; i < sizeof(T); ++i) {
            uint8_t byte = 0;
            if (!Byte(&byte)) return false;
            bits |= static_cast<uint64_t>(byte) << (8 * i);
        }
        *value = static_cast<T>(bits);
        return true;
    }
    bool Bytes(size_t count, std::string_view* out) {
        if (!ok_ || count > bytes_.size() - position_) return ok_ = false;
        *out = bytes_.substr(position_, count);
        position_ += count;
        return true;
    }
    bool String(size_t maxLength, std::string* out) {
        uint64_t length = 0;
        std::string_view text;
        if (!Varint(&length) || length > maxLength || !Bytes(static_cast<size_t>(length), &text)) {
            return ok_ = false;
        }
        out->assign(text);
        return true;
    }

  private:
    std::string_view bytes_;
    size_t position_ = 0;
    bool ok_ = true;
};

enum class BlockResult { Good, Cut, Damaged };

// One block: its body when the length is sane, the bytes are all there and the checksum holds.
BlockResult ReadBlock(Reader* in, std::string_view* body) {
    uint64_t length = 0;
    if (!in->Varint(&length)) return BlockResult::Cut;
    if (length == 0 || length > RECORD_MAX_BLOCK) return BlockResult::Damaged;
    uint32_t crc = 0;
    if (!in->Bytes(static_cast<size_t>(length), body) || !in->Little(&crc)) return BlockResult::Cut;
    return Crc(*body) == crc ? BlockResult::Good : BlockResult::Damaged;
}

// Texts of a header end up in messages on a terminal: printable ASCII only.
bool Printable(const std::string& text) {
    for (char c : text) {
        if (c < 0x20 || c > 0x7E) return false;
    }
    return true;
}

bool ParseHeader(std::string_view body, RecordHeader* header) {
    Reader in(body);
    uint64_t count = 0;
    if (!in.String(64, &header->gameVersion) || !Printable(header->gameVersion) ||
        !in.Little(&header->startTime) || !in.Varint(&count) || count > 32) {
        return false;
    }
    header->files.resize(static_cast<size_t>(count));
    for (DataFileStamp& file : header->files) {
        if (!in.String(256, &file.name) || !Printable(file.name) || !in.Little(&file.size) ||
            !in.Little(&file.hash)) {
            return false;
        }
    }
    return in.AtEnd();
}

// An entry's body; false when it breaks the format's rules.
bool ParseEntry(std::string_view body, RecordEntry* entry, uint64_t* delta) {
    Reader in(body);
    if (!in.Varint(delta) || *delta > static_cast<uint64_t>(RECORD_MAX_FRAMES)) return false;
    uint8_t lastOp = 0;
    while (!in.AtEnd()) {
        uint8_t op = 0;
        uint64_t count = 0;
        in.Byte(&op);
        if (op <= lastOp || op > OP_POINTER) return false;
        lastOp = op;
        entry->hasOps = true;
        if (op == OP_KEYS) {
            if (!in.Varint(&count) || count < 1 || count > 256) return false;
            for (uint64_t i = 0; i < count; ++i) {
                uint8_t key = 0, value = 0;
                if (!in.Byte(&key) || !in.Byte(&value)) return false;
                entry->keys.emplace_back(key, value);
            }
        } else if (op == OP_TYPED) {
            std::string_view typed;
            if (!in.Varint(&count) || count < 1 || count > KEY_BUFFER_SIZE ||
                !in.Bytes(static_cast<size_t>(count), &typed)) {
                return false;
            }
            entry->typed.assign(typed);
        } else {
            uint16_t x = 0, y = 0;
            PointerInput& p = entry->pointer;
            if (!in.Byte(&p.moved) || !in.Little(&x) || !in.Little(&y) || !in.Byte(&p.left) ||
                !in.Byte(&p.right)) {
                return false;
            }
            p.x = static_cast<int16_t>(x);
            p.y = static_cast<int16_t>(y);
            entry->hasPointer = true;
        }
    }
    return in.Ok();
}

std::string Hex(uint64_t value) {
    static const char digits[] = "0123456789abcdef";
    std::string text(16, '0');
    for (int i = 15; i >= 0; --i, value >>= 4) text[static_cast<size_t>(i)] = digits[value & 15];
    return text;
}

// "maps/boommap.txt" for "maps\\boommap.txt": how the player sees the file.
std::string Shown(const std::string& name) { return platform::HostPath(name.c_str()); }

}  // namespace

std::vector<DataFileStamp> StampDataFiles() {
    std::vector<DataFileStamp> stamps;
    for (const char* name : SCENARIO_DATA_FILES) {
        DataFileStamp stamp{name, UINT64_MAX, UINT64_MAX};
        std::string contents, cause;
        if (platform::ReadRegularFile(name, DATA_FILE_MAX_BYTES, &contents, &cause)) {
            stamp.size = contents.size();
            stamp.hash = Fnv1a(contents.data(), contents.size());
        }
        stamps.push_back(stamp);
    }
    return stamps;
}

// --- RecordEncoder ---------------------------------------------------------------------------

std::string RecordEncoder::EncodeHeader(const RecordHeader& header) {
    std::string out(RECORD_MAGIC);
    PutLittle<uint16_t>(header.format, &out);
    std::string body;
    PutString(header.gameVersion, &body);
    PutLittle<uint64_t>(header.startTime, &body);
    PutVarint(header.files.size(), &body);
    for (const DataFileStamp& file : header.files) {
        PutString(file.name, &body);
        PutLittle<uint64_t>(file.size, &body);
        PutLittle<uint64_t>(file.hash, &body);
    }
    PutBlock(body, &out);
    return out;
}

void RecordEncoder::Resume(const FrameInput& last, int64_t framesPlayed) {
    last_ = last;
    last_.typedCount = 0;
    frames_ = framesPlayed;
    lastEntryFrame_ = framesPlayed;
    covered_ = framesPlayed;
}

void RecordEncoder::AddFrame(const FrameInput& input, std::string* out) {
    std::string ops;
    std::string keys;
    int changed = 0;
    for (int k = 0; k < 256; ++k) {
        if (input.keys[k] == last_.keys[k]) continue;
        keys.push_back(static_cast<char>(k));
        keys.push_back(static_cast<char>(input.keys[k]));
        ++changed;
    }
    if (changed) {
        ops.push_back(static_cast<char>(OP_KEYS));
        PutVarint(static_cast<uint64_t>(changed), &ops);
        ops += keys;
    }
    const int32_t typed = input.typedCount < 0 ? 0
                          : input.typedCount > KEY_BUFFER_SIZE ? KEY_BUFFER_SIZE
                                                               : input.typedCount;
    if (typed > 0) {
        ops.push_back(static_cast<char>(OP_TYPED));
        PutVarint(static_cast<uint64_t>(typed), &ops);
        ops.append(reinterpret_cast<const char*>(input.typed), static_cast<size_t>(typed));
    }
    if (!SamePointer(input.pointer, last_.pointer)) {
        ops.push_back(static_cast<char>(OP_POINTER));
        PutPointer(input.pointer, &ops);
    }
    if (!ops.empty()) {
        AppendEntry(frames_, ops, out);
        covered_ = frames_ + 1;
        std::memcpy(last_.keys, input.keys, sizeof last_.keys);
        last_.pointer = input.pointer;
    }
    ++frames_;
}

void RecordEncoder::MarkPlayed(std::string* out) {
    if (frames_ <= covered_) return;
    AppendEntry(frames_, std::string(), out);
    covered_ = frames_;
}

void RecordEncoder::AppendEntry(int64_t frame, const std::string& ops, std::string* out) {
    std::string body;
    PutVarint(static_cast<uint64_t>(frame - lastEntryFrame_), &body);
    body += ops;
    PutBlock(body, out);
    lastEntryFrame_ = frame;
}

// --- reading ---------------------------------------------------------------------------------

bool ParseRecord(std::string_view bytes, Record* out, std::string* error) {
    *out = Record{};
    if (bytes.empty()) {
        *error = "the file is empty, not a match record";
        return false;
    }
    if (bytes.substr(0, RECORD_MAGIC.size()) != RECORD_MAGIC.substr(0, bytes.size())) {
        *error = "not a Valdren match record";
        return false;
    }
    Reader in(bytes);
    std::string_view magic, body;
    uint16_t format = 0;
    if (!in.Bytes(RECORD_MAGIC.size(), &magic) || !in.Little(&format)) {
        *error = "the record is cut short in its header";
        return false;
    }
    if (format != RECORD_FORMAT_VERSION) {
        *error = "the record is of format " + std::to_string(format) + "; this game reads format " +
                 std::to_string(RECORD_FORMAT_VERSION) +
                 " (records are for the version that made them)";
        return false;
    }
    switch (ReadBlock(&in, &body)) {
        case BlockResult::Cut: *error = "the record is cut short in its header"; return false;
        case BlockResult::Damaged: *error = "the record's header is damaged"; return false;
        case BlockResult::Good: break;
    }
    out->header.format = format;
    if (!ParseHeader(body, &out->header)) {
        *error = "the record's header is damaged";
        return false;
    }
    out->validBytes = in.Position();

    int64_t frame = 0;
    int64_t lastInputFrame = -1;
    while (!in.AtEnd()) {
        const size_t start = in.Position();
        const BlockResult block = ReadBlock(&in, &body);
        RecordEntry entry;
        uint64_t delta = 0;
        bool good = block == BlockResult::Good && ParseEntry(body, &entry, &delta);
        if (good) {
            entry.frame = frame + static_cast<int64_t>(delta);
            good = (!entry.hasOps || entry.frame > lastInputFrame) &&
                   entry.frame + 1 <= RECORD_MAX_FRAMES;
        }
        if (!good) {
            // Only the entry being written when the game stopped can be cut or damaged by the
            // stop (a power cut may also leave zeros after it); anything before it means the
            // file was changed.
            const bool last = block == BlockResult::Cut || in.AtEnd() ||
                              bytes.find_first_not_of('\0', start) == std::string_view::npos;
            if (!last) {
                *error = "the record is damaged at byte " + std::to_string(start);
                return false;
            }
            out->warning = "the last entry of the record (at byte " + std::to_string(start) +
                           ") is " + (block == BlockResult::Cut ? "cut short" : "damaged") +
                           " and was left out";
            break;
        }
        frame = entry.frame;
        if (entry.hasOps) lastInputFrame = entry.frame;
        const int64_t covered = entry.hasOps ? entry.frame + 1 : entry.frame;
        if (covered > out->frames) out->frames = covered;
        out->entries.push_back(std::move(entry));
        out->validBytes = in.Position();
    }
    return true;
}

bool CheckRecordFitsGame(const RecordHeader& header, const std::string& gameVersion,
                         const std::vector<DataFileStamp>& files, std::string* error) {
    if (header.gameVersion != gameVersion) {
        *error = "the match was recorded by Valdren " + header.gameVersion + "; this is Valdren " +
                 gameVersion + " (records are for the version that made them)";
        return false;
    }
    for (const DataFileStamp& file : files) {
        const DataFileStamp* recorded = nullptr;
        for (const DataFileStamp& r : header.files) {
            if (r.name == file.name) recorded = &r;
        }
        if (!recorded) {
            *error = "the record does not name " + Shown(file.name) + ", which this game reads";
            return false;
        }
        if (!(*recorded == file)) {
            *error = Shown(file.name) + " differs from the one the match was recorded with (" +
                     (file.size == UINT64_MAX ? std::string("it cannot be read now")
                                              : "hash " + Hex(file.hash) + ", recorded " +
                                                    Hex(recorded->hash)) +
                     ")";
            return false;
        }
    }
    if (header.files.size() != files.size()) {
        *error = "the record names data files this game does not read";
        return false;
    }
    return true;
}

bool ReadRecordFile(const std::string& path, std::string* bytes, std::string* error) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *error = std::strerror(errno);
        return false;
    }
    struct stat info {};
    bool ok = fstat(fd, &info) == 0;
    if (!ok) {
        *error = std::strerror(errno);
    } else if (!S_ISREG(info.st_mode)) {
        *error = "not a regular file";
        ok = false;
    } else if (static_cast<uint64_t>(info.st_size) > RECORD_MAX_BYTES) {
        *error = "too large for a match record (" + std::to_string(info.st_size) +
                 " bytes; a record is at most " + std::to_string(RECORD_MAX_BYTES >> 20) + " MB)";
        ok = false;
    }
    size_t done = 0;
    if (ok) bytes->assign(static_cast<size_t>(info.st_size), '\0');
    while (ok && done < bytes->size()) {
        const ssize_t got = read(fd, bytes->data() + done, bytes->size() - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            *error = std::strerror(errno);
            ok = false;
        } else if (got == 0) {
            bytes->resize(done);  // the file shrank while it was read: keep what is there
        } else {
            done += static_cast<size_t>(got);
        }
    }
    close(fd);
    return ok;
}

// --- RecordPlayer ----------------------------------------------------------------------------

const FrameInput& RecordPlayer::Next() {
    input_.typedCount = 0;
    const std::vector<RecordEntry>& entries = record_->entries;
    while (entry_ < entries.size() && entries[entry_].frame <= frame_) {
        const RecordEntry& e = entries[entry_++];
        if (!e.hasOps || e.frame != frame_) continue;
        for (const auto& [key, value] : e.keys) input_.keys[key] = value;
        input_.typedCount = static_cast<int32_t>(e.typed.size());
        std::memcpy(input_.typed, e.typed.data(), e.typed.size());
        if (e.hasPointer) input_.pointer = e.pointer;
    }
    ++frame_;
    return input_;
}
