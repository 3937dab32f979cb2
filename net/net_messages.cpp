#include "net_messages.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr uint8_t kChangedKeys = 1, kChangedTyped = 2, kChangedPointer = 4;
constexpr int kPictureSize = 720;

void PutU8(std::string* out, uint8_t v) { out->push_back(static_cast<char>(v)); }

void PutUnsigned(std::string* out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) PutU8(out, static_cast<uint8_t>(v >> (8 * i)));
}

void PutVarint(std::string* out, uint64_t v) {
    while (v >= 0x80) {
        PutU8(out, static_cast<uint8_t>(v | 0x80));
        v >>= 7;
    }
    PutU8(out, static_cast<uint8_t>(v));
}

void PutString(std::string* out, const std::string& s) {
    PutVarint(out, s.size());
    out->append(s);
}

// Reads from a message; the first failure sticks, and every read after it yields zero.
class Reader {
  public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}

    uint64_t Unsigned(int bytes) {
        if (!Need(static_cast<size_t>(bytes))) return 0;
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i) v |= uint64_t{static_cast<uint8_t>(bytes_[at_++])} << (8 * i);
        return v;
    }
    uint8_t U8() { return static_cast<uint8_t>(Unsigned(1)); }

    // At most 9 bytes (63 bits): longer or overlong encodings are refused.
    uint64_t Varint() {
        uint64_t v = 0;
        for (int shift = 0; shift < 63; shift += 7) {
            if (!Need(1)) return 0;
            const uint8_t byte = static_cast<uint8_t>(bytes_[at_++]);
            v |= uint64_t{byte & 0x7Fu} << shift;
            if (!(byte & 0x80)) return v;
        }
        Fail("a number is too long");
        return 0;
    }

    std::string Text(size_t limit, const char* what) {
        const uint64_t size = Varint();
        if (failed_) return {};
        if (size > limit) {
            Fail(std::string(what) + " is too long");
            return {};
        }
        if (!Need(size)) return {};
        std::string text(bytes_.substr(at_, size));
        at_ += size;
        for (unsigned char c : text) {
            if (c < 0x20 || c > 0x7E) {
                Fail(std::string(what) + " holds a character that is not printable");
                return {};
            }
        }
        return text;
    }

    bool Done() {
        if (!failed_ && at_ != bytes_.size()) Fail("bytes left over after the message");
        return !failed_;
    }
    void Fail(const std::string& why) {
        if (failed_) return;
        failed_ = true;
        why_ = why;
    }
    bool Failed() const { return failed_; }
    const std::string& Why() const { return why_; }

  private:
    bool Need(uint64_t n) {
        if (failed_) return false;
        if (n > bytes_.size() - at_) {
            Fail("the message is cut short");
            return false;
        }
        return true;
    }

    std::string_view bytes_;
    size_t at_ = 0;
    bool failed_ = false;
    std::string why_;
};

std::string Hex(uint64_t v) {
    char text[24];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}

// A data file's name as the player knows it: "maps/boommap.txt".
std::string Shown(std::string name) {
    for (char& c : name) {
        if (c == '\\') c = '/';
    }
    return name;
}

bool ReadHello(Reader& r, NetHello* hello) {
    const uint64_t magicSize = NET_MAGIC.size();
    std::string magic;
    for (uint64_t i = 0; i < magicSize && !r.Failed(); ++i) magic.push_back(static_cast<char>(r.U8()));
    if (r.Failed() || magic != NET_MAGIC) {
        r.Fail("the other side is not a Valdren game");
        return false;
    }
    hello->protocol = static_cast<uint16_t>(r.Unsigned(2));
    // A later protocol may lay out the rest differently; its number alone is enough to say so.
    if (!r.Failed() && hello->protocol != NET_PROTOCOL_VERSION) return true;
    hello->role = r.U8();
    if (!r.Failed() && hello->role > ROLE_JOINER) r.Fail("an unknown role");
    hello->gameVersion = r.Text(NET_MAX_TEXT, "the game version");
    hello->recordFormat = static_cast<uint16_t>(r.Unsigned(2));
    const uint64_t count = r.Varint();
    if (!r.Failed() && count > NET_MAX_FILES) r.Fail("too many data files");
    for (uint64_t i = 0; i < count && !r.Failed(); ++i) {
        DataFileStamp stamp;
        stamp.name = r.Text(NET_MAX_TEXT, "a data file's name");
        stamp.size = r.Unsigned(8);
        stamp.hash = r.Unsigned(8);
        hello->files.push_back(stamp);
    }
    return !r.Failed();
}

// Applies an INPUT message's changes to the sender's previous input.
void ReadInputChanges(Reader& r, FrameInput* input) {
    input->typedCount = 0;
    const uint8_t changes = r.U8();
    if (r.Failed()) return;
    if (changes & ~(kChangedKeys | kChangedTyped | kChangedPointer)) {
        r.Fail("unknown changes in an input");
        return;
    }
    if (changes & kChangedKeys) {
        const uint64_t count = r.Varint();
        if (!r.Failed() && (count == 0 || count > 256)) r.Fail("a key count out of range");
        bool seen[256] = {};
        for (uint64_t i = 0; i < count && !r.Failed(); ++i) {
            const uint8_t key = r.U8(), held = r.U8();
            if (r.Failed()) return;
            if (held > 1) r.Fail("a key state out of range");
            if (seen[key]) r.Fail("a key changed twice in one input");
            seen[key] = true;
            input->keys[key] = held;
        }
    }
    if ((changes & kChangedTyped) && !r.Failed()) {
        const uint64_t count = r.Varint();
        if (!r.Failed() && (count == 0 || count > static_cast<uint64_t>(KEY_BUFFER_SIZE))) {
            r.Fail("a typed count out of range");
            return;
        }
        for (uint64_t i = 0; i < count && !r.Failed(); ++i) input->typed[i] = r.U8();
        input->typedCount = static_cast<int32_t>(count);
    }
    if ((changes & kChangedPointer) && !r.Failed()) {
        PointerInput& p = input->pointer;
        p.moved = r.U8();
        p.x = static_cast<int16_t>(r.Unsigned(2));
        p.y = static_cast<int16_t>(r.Unsigned(2));
        p.left = r.U8();
        p.right = r.U8();
        const bool offPicture = p.x == -1 && p.y == -1;
        const bool onPicture = p.x >= 0 && p.x < kPictureSize && p.y >= 0 && p.y < kPictureSize;
        if (!r.Failed() && (p.moved > 1 || p.left > 1 || p.right > 1 || !(offPicture || onPicture))) {
            r.Fail("a pointer state out of range");
        }
    }
}

// A frame number of a message: within a match's length and above the previous one of its kind.
int64_t ReadFrame(Reader& r, int64_t previous, const char* kind) {
    const uint64_t frame = r.Varint();
    if (r.Failed()) return 0;
    if (frame > static_cast<uint64_t>(NET_MAX_FRAME)) {
        r.Fail(std::string("a ") + kind + " for frame " + std::to_string(frame) +
               ", beyond the length of a match");
    } else if (static_cast<int64_t>(frame) <= previous) {
        r.Fail(std::string("a ") + kind + " for frame " + std::to_string(frame) +
               " after one for frame " + std::to_string(previous));
    }
    return static_cast<int64_t>(frame);
}

}  // namespace

std::string NetEncoder::Hello(const NetHello& hello) {
    std::string out;
    PutU8(&out, NET_HELLO);
    out.append(NET_MAGIC);
    PutUnsigned(&out, hello.protocol, 2);
    PutU8(&out, hello.role);
    PutString(&out, hello.gameVersion);
    PutUnsigned(&out, hello.recordFormat, 2);
    PutVarint(&out, hello.files.size());
    for (const DataFileStamp& f : hello.files) {
        PutString(&out, f.name);
        PutUnsigned(&out, f.size, 8);
        PutUnsigned(&out, f.hash, 8);
    }
    return out;
}

std::string NetEncoder::Hash(int64_t frame, uint64_t hash) {
    std::string out;
    PutU8(&out, NET_HASH);
    PutVarint(&out, static_cast<uint64_t>(frame));
    PutUnsigned(&out, hash, 8);
    return out;
}

std::string NetEncoder::Bye(ByeReason reason, int64_t frame) {
    std::string out;
    PutU8(&out, NET_BYE);
    PutU8(&out, reason);
    PutVarint(&out, static_cast<uint64_t>(frame < 0 ? 0 : frame));
    return out;
}

std::string NetEncoder::Input(int64_t frame, const FrameInput& input) {
    std::string out;
    PutU8(&out, NET_INPUT);
    PutVarint(&out, static_cast<uint64_t>(frame));
    std::string keys;
    int changedKeys = 0;
    for (int k = 0; k < 256; ++k) {
        const uint8_t held = input.keys[k] ? 1 : 0;
        if (held == (last_.keys[k] ? 1 : 0)) continue;
        PutU8(&keys, static_cast<uint8_t>(k));
        PutU8(&keys, held);
        ++changedKeys;
    }
    const PointerInput& p = input.pointer;
    const PointerInput& q = last_.pointer;
    const bool pointerChanged =
        p.moved != q.moved || p.x != q.x || p.y != q.y || p.left != q.left || p.right != q.right;
    const int32_t typed = input.typedCount > 0 ? input.typedCount : 0;
    PutU8(&out, static_cast<uint8_t>((changedKeys ? kChangedKeys : 0) | (typed ? kChangedTyped : 0) |
                                     (pointerChanged ? kChangedPointer : 0)));
    if (changedKeys) {
        PutVarint(&out, static_cast<uint64_t>(changedKeys));
        out += keys;
    }
    if (typed) {
        PutVarint(&out, static_cast<uint64_t>(typed));
        out.append(reinterpret_cast<const char*>(input.typed), static_cast<size_t>(typed));
    }
    if (pointerChanged) {
        PutU8(&out, p.moved);
        PutUnsigned(&out, static_cast<uint16_t>(p.x), 2);
        PutUnsigned(&out, static_cast<uint16_t>(p.y), 2);
        PutU8(&out, p.left);
        PutU8(&out, p.right);
    }
    last_ = input;
    for (uint8_t& k : last_.keys) k = k ? 1 : 0;
    return out;
}

bool NetDecoder::Decode(std::string_view bytes, NetMessage* out, std::string* error) {
    if (bytes.empty()) {
        *error = "an empty message";
        return false;
    }
    if (bytes.size() > NET_MAX_MESSAGE) {
        *error = "a message of " + std::to_string(bytes.size()) + " bytes, more than " +
                 std::to_string(NET_MAX_MESSAGE);
        return false;
    }
    Reader r(bytes.substr(1));
    const uint8_t kind = static_cast<uint8_t>(bytes[0]);
    if (kind < NET_HELLO || kind > NET_BYE) {
        *error = "a message of unknown kind " + std::to_string(kind);
        return false;
    }
    out->kind = static_cast<NetKind>(kind);
    if (kind == NET_HELLO) {
        if (helloSeen_) {
            *error = "a second handshake";
            return false;
        }
        out->hello = NetHello{};
        ReadHello(r, &out->hello);
        // Another protocol is answered by name, whatever follows its number.
        if (!r.Failed() && out->hello.protocol != NET_PROTOCOL_VERSION) {
            helloSeen_ = true;
            return true;
        }
    } else if (!helloSeen_) {
        *error = "a message before the handshake";
        return false;
    } else if (kind == NET_INPUT) {
        FrameInput next = input_;
        out->frame = ReadFrame(r, lastInput_, "input");
        ReadInputChanges(r, &next);
        if (r.Done()) {
            input_ = next;
            lastInput_ = out->frame;
            out->input = next;
        }
    } else if (kind == NET_HASH) {
        out->frame = ReadFrame(r, lastHash_, "state hash");
        out->hash = r.Unsigned(8);
        if (r.Done()) lastHash_ = out->frame;
    } else {
        out->reason = r.U8();
        if (!r.Failed() && out->reason >= BYE_REASON_COUNT) r.Fail("an unknown reason for leaving");
        out->frame = ReadFrame(r, -1, "goodbye");
    }
    if (!r.Done()) {
        *error = r.Why();
        return false;
    }
    if (kind == NET_HELLO) helloSeen_ = true;
    return true;
}

std::string HelloDifference(const NetHello& ours, const NetHello& theirs) {
    if (theirs.protocol != ours.protocol) {
        return "the other game speaks network protocol " + std::to_string(theirs.protocol) +
               ", this one " + std::to_string(ours.protocol);
    }
    if (theirs.role == ours.role) {
        return theirs.role == ROLE_HOST ? "both games are hosting" : "both games are joining";
    }
    if (theirs.gameVersion != ours.gameVersion) {
        return "the other game is Valdren " + theirs.gameVersion + ", this one Valdren " +
               ours.gameVersion;
    }
    if (theirs.recordFormat != ours.recordFormat) {
        return "the other game keeps match records of format " +
               std::to_string(theirs.recordFormat) + ", this one of format " +
               std::to_string(ours.recordFormat);
    }
    for (const DataFileStamp& mine : ours.files) {
        const DataFileStamp* other = nullptr;
        for (const DataFileStamp& f : theirs.files) {
            if (f.name == mine.name) other = &f;
        }
        if (!other) return "the other game does not read " + Shown(mine.name);
        if (!(*other == mine)) {
            return Shown(mine.name) + " differs between the two games (hash " + Hex(other->hash) +
                   " there, " + Hex(mine.hash) + " here)";
        }
    }
    if (theirs.files.size() != ours.files.size()) return "the other game reads other data files";
    return "";
}

const char* ByeText(uint8_t reason) {
    switch (reason) {
        case BYE_QUIT: return "the other player left the match";
        case BYE_DISAGREE: return "the two games disagree about the state of the match";
        case BYE_BAD_MESSAGE: return "the other game refused a message from this one";
        case BYE_MISMATCH: return "the two games cannot play together";
        case BYE_SCRIPT_DONE: return "the other side's scripted moves ran out";
        default: return "the other game left";
    }
}
