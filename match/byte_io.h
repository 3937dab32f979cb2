// Bytes of match records and network messages: little-endian numbers, LEB128 varints (7 bits a
// byte, at most 64 bits) and strings (a varint length, then the bytes). The reader checks the
// end before every read; its first failure sticks, with the reason, and every read after it
// yields zero.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace bytes {

inline void PutU8(uint8_t v, std::string* out) { out->push_back(static_cast<char>(v)); }

template <typename T>
void PutLittle(T value, std::string* out) {
    const auto bits = static_cast<uint64_t>(value);
    for (size_t i = 0; i < sizeof(T); ++i) out->push_back(static_cast<char>(bits >> (8 * i)));
}

inline void PutVarint(uint64_t value, std::string* out) {
    while (value >= 0x80) {
        out->push_back(static_cast<char>((value & 0x7F) | 0x80));
        value >>= 7;
    }
    out->push_back(static_cast<char>(value));
}

inline void PutString(std::string_view text, std::string* out) {
    PutVarint(text.size(), out);
    out->append(text);
}

class Reader {
  public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}

    bool Ok() const { return !failed_; }
    bool Failed() const { return failed_; }
    const std::string& Why() const { return why_; }
    size_t Position() const { return position_; }
    bool AtEnd() const { return position_ >= bytes_.size(); }

    void Fail(const std::string& why) {
        if (failed_) return;
        failed_ = true;
        why_ = why;
    }

    uint8_t U8() {
        if (!Need(1)) return 0;
        return static_cast<uint8_t>(bytes_[position_++]);
    }

    template <typename T>
    T Little() {
        if (!Need(sizeof(T))) return T{};
        uint64_t bits = 0;
        for (size_t i = 0; i < sizeof(T); ++i) {
            bits |= uint64_t{static_cast<uint8_t>(bytes_[position_++])} << (8 * i);
        }
        return static_cast<T>(bits);
    }

    // At most ten bytes; a number beyond 64 bits is refused.
    uint64_t Varint() {
        uint64_t value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (!Need(1)) return 0;
            const uint8_t byte = static_cast<uint8_t>(bytes_[position_++]);
            if (shift == 63 && byte > 1) break;
            value |= uint64_t{byte & 0x7Fu} << shift;
            if (!(byte & 0x80)) return value;
        }
        Fail("a number is too long");
        return 0;
    }

    std::string_view Bytes(uint64_t count) {
        if (!Need(count)) return {};
        const std::string_view span = bytes_.substr(position_, static_cast<size_t>(count));
        position_ += static_cast<size_t>(count);
        return span;
    }

    // A string of at most limit bytes, printable ASCII only: such texts end up in messages on
    // a terminal.
    std::string Text(size_t limit, const char* what) {
        const uint64_t size = Varint();
        if (failed_) return {};
        if (size > limit) {
            Fail(std::string(what) + " is too long");
            return {};
        }
        std::string text(Bytes(size));
        for (unsigned char c : text) {
            if (!failed_ && (c < 0x20 || c > 0x7E)) {
                Fail(std::string(what) + " holds a character that is not printable");
            }
        }
        return failed_ ? std::string() : text;
    }

    // True when the bytes were read to their end without a failure.
    bool Done() {
        if (!failed_ && position_ != bytes_.size()) Fail("bytes left over after the message");
        return !failed_;
    }

  private:
    bool Need(uint64_t n) {
        if (failed_) return false;
        if (n > bytes_.size() - position_) {
            Fail("the message is cut short");
            return false;
        }
        return true;
    }

    std::string_view bytes_;
    size_t position_ = 0;
    bool failed_ = false;
    std::string why_;
};

}  // namespace bytes
