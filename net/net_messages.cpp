/*
 * Turns handshakes, inputs, state hashes and goodbyes into packets and back, and words the reasons
 * two games cannot play together. An input travels as changes from the one before it, so encoder
 * and decoder each hold the last input of their connection and must handle the same messages in
 * the same order. Decoding goes through a Reader that remembers a failure, which is why most
 * checks test Failed() first. The decoder's record of inputs, hashes and the goodbye moves on only
 * when a message has been read to its end without failure.
 */
#include "net_messages.h"

#include <algorithm>
#include <cstring>

namespace {

using bytes::PutLittle;
using bytes::PutString;
using bytes::PutU8;
using bytes::PutVarint;
using Reader = bytes::Reader;

// The host's choice, checked as a scenario folder is: a joiner plays only what it could have
// read from a folder of its own.
bool ReadChoice(Reader& r, NetHello* hello) {
    NetChoice& choice = hello->choice;
    const uint8_t aids = r.U8();
    if (!r.Failed() && aids > 1) r.Fail("an unknown aids setting");
    choice.aids = aids == 1;
    const uint64_t start = r.Varint();
    const uint64_t count = r.Varint();
    // Judged before the count is added to 2 or drives the loop below, so a huge count can neither
    // wrap that sum nor make the loop run.
    if (!r.Failed() && count > NET_MAX_SCENARIOS)
        r.Fail(std::to_string(count) + " scenarios, more than " +
               std::to_string(NET_MAX_SCENARIOS));
    // Places 0 and 1 are the built-in scenarios. With one scenario sent, starts 0 to 2 are valid
    // and a start of 3 is refused as scenario 4 of 3.
    if (!r.Failed() && start >= 2 + count)
        r.Fail("a start on scenario " + std::to_string(start + 1) + " of " +
               std::to_string(2 + count));
    for (uint64_t i = 0; i < count && !r.Failed(); ++i) {
        Scenario scenario;
        if (ReadScenarioBytes(r, &scenario)) choice.added.push_back(std::move(scenario));
    }
    // Unless the reader has failed, start is below 2 + NET_MAX_SCENARIOS here, so the narrowing
    // loses nothing; after a failure the whole message is refused anyway.
    choice.start = static_cast<int32_t>(start);
    // Sent only when it differs from the plain start, so a plain one here is not ours.
    if (!r.Failed() && choice.Plain()) r.Fail("a choice of the plain start");
    return !r.Failed();
}

// Reads the fields in the order NetEncoder::Hello writes them. True does not mean that every field
// was filled: for another protocol only its number is, and Decode tests for that case.
bool ReadHello(Reader& r, NetHello* hello) {
    const uint64_t magicSize = NET_MAGIC.size();
    std::string magic;
    for (uint64_t i = 0; i < magicSize && !r.Failed(); ++i) magic.push_back(static_cast<char>(r.U8()));
    if (r.Failed() || magic != NET_MAGIC) {
        r.Fail("the other side is not a Valdren game");
        return false;
    }
    hello->protocol = r.Little<uint16_t>();
    // A later protocol may lay out the rest differently; its number alone is enough to say so.
    if (!r.Failed() && hello->protocol != NET_PROTOCOL_VERSION) return true;
    hello->role = r.U8();
    if (!r.Failed() && hello->role > ROLE_JOINER) r.Fail("an unknown role");
    hello->gameVersion = r.Text(NET_MAX_TEXT, "the game version");
    hello->recordFormat = r.Little<uint16_t>();
    // Only a host chooses: anything after a joiner's files is left over.
    if (!ReadStamps(r, NET_MAX_FILES, NET_MAX_TEXT, &hello->files) || r.AtEnd() ||
        hello->role != ROLE_HOST)
        return !r.Failed();
    return ReadChoice(r, hello);
}

// A frame number of a message: within a match's length and above the previous one of its kind.
int64_t ReadFrame(Reader& r, int64_t previous, const char* kind) {
    // A previous of -1 lets frame 0 through. After frame 7, another 7 is refused while 8 and 12
    // pass, since gaps are allowed. The 0 returned on a failed read is never stored as a last
    // frame, because Decode stores only after Done().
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
    PutU8(NET_HELLO, &out);
    out.append(NET_MAGIC);
    PutLittle<uint16_t>(hello.protocol, &out);
    PutU8(hello.role, &out);
    PutString(hello.gameVersion, &out);
    PutLittle<uint16_t>(hello.recordFormat, &out);
    PutStamps(hello.files, &out);
    const NetChoice& choice = hello.choice;
    // Has to agree with the reading side: ReadChoice refuses a plain choice, and ReadHello does
    // not read one from a joiner.
    if (hello.role != ROLE_HOST || choice.Plain()) return out;
    PutU8(choice.aids ? 1 : 0, &out);
    PutVarint(static_cast<uint64_t>(choice.start), &out);
    PutVarint(choice.added.size(), &out);
    for (const Scenario& scenario : choice.added) PutScenario(scenario, &out);
    return out;
}

std::string NetEncoder::Hash(int64_t frame, uint64_t hash) {
    std::string out;
    PutU8(NET_HASH, &out);
    PutVarint(static_cast<uint64_t>(frame), &out);
    PutLittle<uint64_t>(hash, &out);
    return out;
}

std::string NetEncoder::Bye(ByeReason reason, int64_t frame) {
    std::string out;
    PutU8(NET_BYE, &out);
    PutU8(reason, &out);
    // A negative count cast to unsigned would become a number far above NET_MAX_FRAME, which the
    // decoder refuses, so it goes out as 0.
    PutVarint(static_cast<uint64_t>(frame < 0 ? 0 : frame), &out);
    return out;
}

// Each result must be sent, in rising frame order. last_ moves on at once, so a message built but
// not sent would leave the other side applying the next changes to an input it never had.
std::string NetEncoder::Input(int64_t frame, const FrameInput& input) {
    std::string out;
    PutU8(NET_INPUT, &out);
    PutVarint(static_cast<uint64_t>(frame), &out);
    PutInputChanges(last_, input, &out);
    last_ = input;
    return out;
}

// After false, out may be partly written and is not to be used. Only the fields of the decoded
// kind are set; the others keep what an earlier message left in them.
bool NetDecoder::Decode(std::string_view bytes, NetMessage* out, std::string* error) {
    if (bytes.empty()) {
        *error = "an empty message";
        return false;
    }
    const uint8_t kind = static_cast<uint8_t>(bytes[0]);
    // The host's handshake may carry its scenarios; every other message is small.
    const size_t limit = kind == NET_HELLO ? NET_MAX_HELLO : NET_MAX_MESSAGE;
    // Measured on the whole packet, kind byte included, before any field is read.
    if (bytes.size() > limit) {
        *error = "a message of " + std::to_string(bytes.size()) + " bytes, more than " +
                 std::to_string(limit);
        return false;
    }
    Reader r(bytes.substr(1));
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
        // The caller may reuse one NetMessage, and ReadChoice appends to the list of scenarios, so
        // the handshake starts from an empty one.
        out->hello = NetHello{};
        ReadHello(r, &out->hello);
        // Another protocol is answered by name, whatever follows its number.
        if (!r.Failed() && out->hello.protocol != NET_PROTOCOL_VERSION) {
            // Returns ahead of the Done() check below, which would refuse the unread rest of the
            // message. The caller then gets the protocol number to compare.
            helloSeen_ = true;
            return true;
        }
    } else if (!helloSeen_) {
        *error = "a message before the handshake";
        return false;
    } else if (byeSeen_) {
        *error = "a message after the goodbye";
        return false;
    } else if (kind == NET_INPUT) {
        // Changes are applied to a copy, so a message that fails halfway leaves input_ as the base
        // it was.
        FrameInput next = input_;
        out->frame = ReadFrame(r, lastInput_, "input");
        bool changed = false;
        ReadInputChanges(r, &next, &changed);
        if (r.Done()) {
            input_ = next;
            lastInput_ = out->frame;
            out->input = next;
        }
    } else if (kind == NET_HASH) {
        out->frame = ReadFrame(r, lastHash_, "state hash");
        out->hash = r.Little<uint64_t>();
        if (r.Done()) lastHash_ = out->frame;
    } else {
        out->reason = r.U8();
        if (!r.Failed() && out->reason >= BYE_REASON_COUNT) r.Fail("an unknown reason for leaving");
        // The frames its sender had played: at least every frame it sent input or a hash for.
        out->frame = ReadFrame(r, -1, "goodbye");
        // Frames are numbered from 0 and a goodbye gives a count, so once frame 41 was sent the
        // count must be at least 42; 41 is refused. With nothing sent this is -1, and a count of 0
        // passes.
        const int64_t sent = std::max(lastInput_, lastHash_);
        if (!r.Failed() && out->frame <= sent) {
            r.Fail("a goodbye after " + std::to_string(out->frame) + " frames, though frame " +
                   std::to_string(sent) + " was sent");
        }
        if (r.Done()) byeSeen_ = true;
    }
    if (!r.Done()) {
        *error = r.Why();
        return false;
    }
    // Set only here for a handshake of our protocol, so one that was refused does not open the way
    // for other messages.
    if (kind == NET_HELLO) helloSeen_ = true;
    return true;
}

// The order of the checks matters. The protocol comes first because a handshake of another
// protocol was decoded no further than its number, and comparing its empty fields would name the
// wrong cause.
std::string HelloDifference(const NetHello& ours, const NetHello& theirs) {
    if (theirs.protocol != ours.protocol) {
        return "the other game speaks network protocol " + std::to_string(theirs.protocol) +
               ", this one " + std::to_string(ours.protocol);
    }
    // A match needs one host and one joiner, so here equal values are the problem, unlike in the
    // other checks.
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
    const StampDifference difference = CompareStamps(ours.files, theirs.files);
    switch (difference.kind) {
        case StampDifference::None:
            return "";
        case StampDifference::Missing:
            return "the other game does not read " + ShownName(*difference.ours);
        case StampDifference::Differs:
            return ShownName(*difference.ours) + " differs between the two games (hash " +
                   HashText(difference.theirs->hash) + " there, " +
                   HashText(difference.ours->hash) + " here)";
        case StampDifference::Extra:
            return "the other game reads other data files";
    }
    return "";
}

// Worded for the player who receives the goodbye, so "the other" is its sender. The decoder lets
// through only reasons below BYE_REASON_COUNT; the default covers a value from elsewhere.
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
