/*
 * Encodes and decodes the messages between a game and a relay, and makes the match codes and side
 * tokens they carry. Each decoder checks the kind byte with Start, reads its fields, then calls
 * Finish, which refuses a message that failed or was not read to its end. The opening message
 * wraps a complete game handshake, checked by a NetDecoder of its own. When a decoder returns
 * false, its output may already be partly written and is not to be used.
 */
#include "relay_messages.h"

#include <sys/random.h>
#include <unistd.h>

#include <stdexcept>

#include "byte_io.h"

namespace {

using bytes::PutString;
using bytes::PutU8;
using bytes::PutVarint;
using Reader = bytes::Reader;

// Exactly 32 characters, so that five bits pick one. I, L, O and U are absent; NormalizeMatchCode
// relies on this when it maps the first three to digits.
constexpr std::string_view kCodeLetters = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";

// From the kernel's random source (getrandom), or the browser's crypto in a page; it blocks only
// before the system has gathered entropy. At most 256 bytes a call.
void RandomBytes(unsigned char* out, size_t size) {
    // Throws rather than return, since the callers would otherwise build a code or token from
    // bytes that were never filled.
    if (getentropy(out, size) != 0) throw std::runtime_error("no random source");
}

bool Start(Reader& r, RelayKind kind, std::string* error) {
    if (r.U8() == kind) return true;
    *error = r.Failed() ? r.Why() : "a message of another kind";
    return false;
}

bool Finish(Reader& r, std::string* error) {
    if (r.Done()) return true;
    *error = r.Why();
    return false;
}

// Accepts lower-case hex only, as NewSideToken writes it. RELAY_TOKEN_SIZE has to equal the 32
// characters made there, or new tokens would be refused.
bool IsToken(const std::string& token) {
    if (token.size() != RELAY_TOKEN_SIZE) return false;
    for (char c : token)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace

std::string EncodeRelayOpen(const RelayOpen& open) {
    std::string out;
    PutU8(RELAY_OPEN, &out);
    PutU8(open.mode, &out);
    PutString(open.code, &out);
    PutString(open.token, &out);
    PutString(NetEncoder::Hello(open.hello), &out);
    return out;
}

std::string EncodeRelayMatch(const RelayMatch& match) {
    std::string out;
    PutU8(RELAY_MATCH, &out);
    PutString(match.code, &out);
    PutU8(match.side, &out);
    PutString(match.token, &out);
    // played must not be negative: the cast would turn it into a number beyond NET_MAX_FRAME,
    // which DecodeRelayMatch refuses.
    PutVarint(static_cast<uint64_t>(match.played), &out);
    return out;
}

std::string EncodeRelayPeer(bool present) {
    std::string out;
    PutU8(RELAY_PEER, &out);
    PutU8(present ? 1 : 0, &out);
    return out;
}

std::string EncodeRelayEnd(std::string_view reason) {
    std::string out;
    PutU8(RELAY_END, &out);
    // Cut to the length DecodeRelayEnd accepts, so a long reason arrives shortened instead of
    // having the message refused.
    PutString(reason.substr(0, RELAY_MAX_REASON), &out);
    return out;
}

bool DecodeRelayOpen(std::string_view bytes, RelayOpen* out, std::string* error) {
    Reader r(bytes);
    if (!Start(r, RELAY_OPEN, error)) return false;
    out->mode = r.U8();
    if (!r.Failed() && out->mode > OPEN_WATCH) r.Fail("an unknown way to open a match");
    out->code = r.Text(NET_MAX_TEXT, "the match code");
    out->token = r.Text(NET_MAX_TEXT, "the side token");
    // An empty token is allowed and means that none was given.
    if (!r.Failed() && !out->token.empty() && !IsToken(out->token))
        r.Fail("a malformed side token");
    const uint64_t helloSize = r.Varint();
    if (!r.Failed() && helloSize > NET_MAX_HELLO) r.Fail("the handshake is too long");
    const std::string_view hello = r.Bytes(helloSize);
    if (!Finish(r, error)) return false;
    // Only joining and watching need a code, so in the other modes it goes unchecked. It is kept
    // as typed, not in its normalized form.
    if ((out->mode == OPEN_JOIN || out->mode == OPEN_WATCH) &&
        NormalizeMatchCode(out->code).empty()) {
        *error = "a malformed match code";
        return false;
    }
    // A fresh decoder has seen no handshake, so it refuses every other kind of message. One of
    // another protocol still passes, with little more than its number filled in, and is left for
    // the caller to compare.
    NetDecoder decoder;
    NetMessage m;
    if (!decoder.Decode(hello, &m, error)) return false;
    if (m.kind != NET_HELLO) {
        *error = "no handshake";
        return false;
    }
    out->hello = m.hello;
    return true;
}

bool DecodeRelayMatch(std::string_view bytes, RelayMatch* out, std::string* error) {
    Reader r(bytes);
    if (!Start(r, RELAY_MATCH, error)) return false;
    out->code = r.Text(NET_MAX_TEXT, "the match code");
    out->side = r.U8();
    if (!r.Failed() && out->side > SIDE_WATCHER) r.Fail("an unknown side");
    out->token = r.Text(NET_MAX_TEXT, "the side token");
    const uint64_t played = r.Varint();
    if (!r.Failed() && played > static_cast<uint64_t>(NET_MAX_FRAME))
        r.Fail("more frames than a match holds");
    out->played = static_cast<int64_t>(played);
    if (!Finish(r, error)) return false;
    // A watcher plays no side, so its token is not checked and may be empty.
    if (NormalizeMatchCode(out->code).empty() ||
        (out->side != SIDE_WATCHER && !IsToken(out->token))) {
        *error = "a malformed match code or side token";
        return false;
    }
    return true;
}

bool DecodeRelayPeer(std::string_view bytes, bool* present, std::string* error) {
    Reader r(bytes);
    if (!Start(r, RELAY_PEER, error)) return false;
    const uint8_t state = r.U8();
    if (!r.Failed() && state > 1) r.Fail("an unknown state of the other player");
    *present = state == 1;
    // present is already set at this point, even if Finish then refuses the message for bytes left
    // over.
    return Finish(r, error);
}

bool DecodeRelayEnd(std::string_view bytes, std::string* reason, std::string* error) {
    Reader r(bytes);
    if (!Start(r, RELAY_END, error)) return false;
    *reason = r.Text(RELAY_MAX_REASON, "the reason");
    return Finish(r, error);
}

// Five random bytes are 40 bits, exactly eight letters of five bits, taken from the top down by
// shifts of 35 to 0. Bytes 0A 40 start with the bits 00001 01001, which give the letters 1 and 9.
std::string NewMatchCode() {
    unsigned char random[5];
    RandomBytes(random, sizeof random);
    uint64_t bits = 0;
    for (unsigned char b : random) bits = bits << 8 | b;
    std::string code;
    for (int i = 0; i < 8; ++i) {
        if (i == 4) code.push_back('-');
        code.push_back(kCodeLetters[(bits >> (35 - 5 * i)) & 31]);
    }
    return code;
}

// Each byte becomes two hex digits, high half first, so 3F gives "3f" and 16 bytes give 32
// characters.
std::string NewSideToken() {
    unsigned char random[16];
    RandomBytes(random, sizeof random);
    static const char kHex[] = "0123456789abcdef";
    std::string token;
    for (unsigned char b : random) {
        token.push_back(kHex[b >> 4]);
        token.push_back(kHex[b & 15]);
    }
    return token;
}

// Returns the form NewMatchCode writes, or an empty string when the text cannot be a code. "o1il
// abcd" becomes "0111-ABCD". Dashes and spaces are dropped wherever they stand.
std::string NormalizeMatchCode(std::string_view typed) {
    std::string letters;
    for (char c : typed) {
        if (c == '-' || c == ' ') continue;
        // Upper case comes first, because the look-alike tests and the alphabet know capitals
        // only.
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c == 'O') c = '0';
        if (c == 'I' || c == 'L') c = '1';
        if (kCodeLetters.find(c) == std::string_view::npos) return {};
        letters.push_back(c);
    }
    if (letters.size() != 8) return {};
    return letters.substr(0, 4) + "-" + letters.substr(4);
}
