/*
 * Turns a match's state into named text fields for a shared store and rebuilds a match from such
 * fields plus its list of frame messages. The small readers at the top each vet one kind of value
 * and report failure by returning false; the decoder turns that into a reason naming the match and
 * the field. Writer and reader must change together, since the reader demands the names and
 * layouts that the writer produces.
 */
#include "stored_match_codec.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "relay_messages.h"

namespace relay {

namespace {

// A whole number of text in [min, max]; false when it is anything else.
bool ReadNumber(const std::string& text, long long min, long long max, long long* out) {
    if (text.empty() || text.size() > 20) return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but never clears it, so a stale error would refuse a good
    // number.
    errno = 0;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (errno || *end || value < min || value > max) return false;
    *out = value;
    return true;
}

// Exactly 16 hex digits fill 64 bits, so the conversion below cannot overflow and needs no errno
// check.
bool ReadHash(const std::string& text, uint64_t* out) {
    if (text.size() != 16) return false;
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    *out = std::strtoull(text.c_str(), nullptr, 16);
    return true;
}

// Zero-padded because ReadHash accepts no other length: 255 becomes 00000000000000ff.
std::string HashText(uint64_t hash) {
    char text[20];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// An empty token passes here; DecodeStoredMatch separately insists that side 0 has one.
bool ReadToken(const std::string& text) {
    if (text.empty()) return true;
    if (text.size() != RELAY_TOKEN_SIZE) return false;
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// Empty bytes succeed and leave *out untouched, so the caller must compare them with the joined
// flag.
bool ReadHello(const std::string& bytes, NetHello* out) {
    if (bytes.empty()) return true;  // not joined yet
    NetDecoder decoder;
    NetMessage m;
    std::string ignored;
    if (!decoder.Decode(bytes, &m, &ignored) || m.kind != NET_HELLO) return false;
    *out = m.hello;
    return true;
}

}  // namespace

// The code and the frames are not among these fields; DecodeStoredMatch takes both as separate
// arguments. An empty hello or pendingHash means there is none.
StoredFields EncodeMatchState(const StoredMatch& match) {
    StoredFields f;
    f["created"] = std::to_string(match.created);
    f["quick"] = match.quick ? "1" : "0";
    f["owner"] = std::to_string(match.owner);
    f["pending"] = std::to_string(match.pendingFrame);
    for (int side = 0; side < 2; ++side) {
        const std::string s = std::to_string(side);
        f["token" + s] = match.token[side];
        f["joined" + s] = match.joined[side] ? "1" : "0";
        f["hello" + s] = match.joined[side] ? NetEncoder::Hello(match.hello[side]) : "";
        f["pendingHash" + s] = match.pendingHas[side] ? HashText(match.pendingHash[side]) : "";
    }
    // Every entry ends in a comma, the last one too, and the reader relies on it: frame 12 with
    // hash 255 gives "12:00000000000000ff,".
    std::string handovers;
    for (const auto& [frame, hash] : match.handovers)
        handovers += std::to_string(frame) + ":" + HashText(hash) + ",";
    f["handovers"] = handovers;
    return f;
}

// Fills a local match and moves it out only after the last check, so a refusal leaves *out as it
// was.
bool DecodeStoredMatch(const std::string& code, const StoredFields& fields,
                       const std::vector<std::string>& frames, StoredMatch* out,
                       std::string* error) {
    auto field = [&](const std::string& name, std::string* value) {
        const auto it = fields.find(name);
        if (it == fields.end()) {
            *error = "match " + code + " in the store has no " + name;
            return false;
        }
        *value = it->second;
        return true;
    };
    auto bad = [&](const std::string& name) {
        *error = "match " + code + " in the store has a bad " + name;
        return false;
    };
    // Only a code already in its normalized form is accepted.
    if (NormalizeMatchCode(code) != code) {
        *error = "'" + code + "' in the store is not a match code";
        return false;
    }
    StoredMatch match;
    match.code = code;
    std::string text;
    long long number = 0;
    if (!field("created", &text)) return false;
    if (!ReadNumber(text, 0, 1LL << 40, &number)) return bad("created");
    match.created = number;
    if (!field("quick", &text)) return false;
    if (text != "0" && text != "1") return bad("quick");
    match.quick = text == "1";
    if (!field("owner", &text)) return false;
    if (!ReadNumber(text, 0, 1, &number)) return bad("owner");
    match.owner = static_cast<uint8_t>(number);
    if (!field("pending", &text)) return false;
    if (!ReadNumber(text, -1, NET_MAX_FRAME, &number)) return bad("pending");
    match.pendingFrame = number;
    for (int side = 0; side < 2; ++side) {
        const std::string s = std::to_string(side);
        if (!field("token" + s, &match.token[side])) return false;
        if (!ReadToken(match.token[side])) return bad("token" + s);
        if (!field("joined" + s, &text)) return false;
        if (text != "0" && text != "1") return bad("joined" + s);
        match.joined[side] = text == "1";
        if (!field("hello" + s, &text)) return false;
        // The equality refuses both mismatches: joined without a hello, and a hello without having
        // joined.
        if (!ReadHello(text, &match.hello[side]) || text.empty() == match.joined[side])
            return bad("hello" + s);
        if (!field("pendingHash" + s, &text)) return false;
        match.pendingHas[side] = !text.empty();
        if (match.pendingHas[side] && !ReadHash(text, &match.pendingHash[side]))
            return bad("pendingHash" + s);
    }
    if (!match.joined[0] || match.token[0].empty()) return bad("first player");
    if (!field("handovers", &text)) return false;
    // Starting at -1 lets the first hand-over be frame 0; the minimum of last + 1 then forces
    // strictly rising frames, so duplicates are refused.
    int64_t last = -1;
    for (size_t at = 0; at < text.size();) {
        const size_t colon = text.find(':', at), comma = text.find(',', at);
        // In "5,7:..." the first colon belongs to the next entry; it lies after the comma, which
        // exposes the missing hash.
        if (colon == std::string::npos || comma == std::string::npos || colon > comma)
            return bad("handovers");
        uint64_t hash = 0;
        if (!ReadNumber(text.substr(at, colon - at), last + 1, NET_MAX_FRAME, &number) ||
            !ReadHash(text.substr(colon + 1, comma - colon - 1), &hash))
            return bad("handovers");
        match.handovers.emplace_back(number, hash);
        last = number;
        at = comma + 1;
    }
    if (frames.size() > static_cast<size_t>(NET_MAX_FRAME)) return bad("frames");
    // One decoder reads all frames in order, because each message is a change from the frame
    // before. The hello has its own field and is not in this list.
    NetDecoder decoder;
    decoder.HelloTakenElsewhere();
    match.frames.reserve(frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        NetMessage m;
        std::string why;
        // The frame number must equal its place in the list, so a gap, repeat or swap is refused.
        if (!decoder.Decode(frames[i], &m, &why) || m.kind != NET_INPUT ||
            m.frame != static_cast<int64_t>(i)) {
            *error = "match " + code + " in the store has a bad frame " + std::to_string(i);
            return false;
        }
        match.frames.push_back(m.input);
    }
    // Hand-overs rise, so checking the last covers them all: with 10 frames it may be at most 9.
    // With none, last is still -1 and passes.
    if (last >= static_cast<int64_t>(match.frames.size())) return bad("handovers");
    if (match.pendingFrame >= static_cast<int64_t>(match.frames.size())) return bad("pending");
    *out = std::move(match);
    return true;
}

}  // namespace relay
