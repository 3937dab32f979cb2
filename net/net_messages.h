// The messages two games exchange in a network match, one message to a packet. The peer is not
// trusted: the decoder checks every length, value and the order of what arrives, and a message
// it refuses ends the connection with the reason.
//
// Every message starts with its kind (u8); numbers are little-endian, "varint" is LEB128 and a
// string is a varint length followed by its bytes.
//
//   HELLO  "Valdren network match" (21 bytes), u16 NET_PROTOCOL_VERSION, u8 role (0 host,
//          1 joiner), game version (string), u16 record format, varint count of data files,
//          then for each: name (string), u64 size, u64 FNV-1a hash; then, from a host only and
//          only when its match is not the plain start (the first built-in scenario, no scenarios
//          of its own, no aids), the host's choice: u8 aids (0 or 1), varint start (the place
//          in the match's list the match starts on: 0 and 1 the built-in two, then the ones
//          sent), varint count of scenarios (at most NET_MAX_SCENARIOS), each in the encoding
//          match records use (scenario_bytes.h). Sent first, once.
//   INPUT  varint frame, then the changes of the input the moving side played on that frame
//          from the input of its previous INPUT message (the first from an empty FrameInput),
//          in the encoding match records use (input_changes.h); none when nothing changed.
//   HASH   varint frame, u64 GameStateHash() after that frame (a frame that handed the match
//          to the other side: every End Turn, and Next Map chosen in the Enemy turn).
//   BYE    u8 reason, varint count of frames the sender had played (above every frame of its
//          INPUT and HASH messages): the sender is leaving, and sends nothing after it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frame_input.h"
#include "input_changes.h"
#include "match_record.h"
#include "scenario.h"
#include "scenario_bytes.h"

// 2: inputs in the records' encoding of changes.
constexpr uint16_t NET_PROTOCOL_VERSION = 2;
constexpr std::string_view NET_MAGIC = "Valdren network match";
// Larger than any message a game sends (a frame with every key changed and a full key buffer
// typed), small enough that a hostile peer cannot make the decoder hold much.
constexpr size_t NET_MAX_MESSAGE = 2048;
constexpr size_t NET_MAX_FILES = 16;
// The scenarios a host sends for Next Map to walk, and the longest handshake they make.
constexpr size_t NET_MAX_SCENARIOS = 16;
constexpr size_t NET_MAX_HELLO = NET_MAX_MESSAGE + NET_MAX_SCENARIOS * SCENARIO_BYTES_MAX;
constexpr size_t NET_MAX_TEXT = 64;
// Frames in a match: as many as a record may hold.
constexpr int64_t NET_MAX_FRAME = RECORD_MAX_FRAMES;

enum NetKind : uint8_t { NET_HELLO = 1, NET_INPUT = 2, NET_HASH = 3, NET_BYE = 4 };
enum NetRole : uint8_t { ROLE_HOST = 0, ROLE_JOINER = 1 };
enum ByeReason : uint8_t {
    BYE_QUIT = 0,          // the player closed the game
    BYE_DISAGREE = 1,      // the sender found the two games' states differ
    BYE_BAD_MESSAGE = 2,   // the sender refused a message of ours
    BYE_MISMATCH = 3,      // the handshake found different versions or data files
    BYE_SCRIPT_DONE = 4,   // a scripted side ran out of moves; the match ends at this frame
    BYE_REASON_COUNT
};

// What the host chose for both sides: the scenarios Next Map walks after the built-in two, the
// one the match starts on, and whether the aids are shown.
struct NetChoice {
    bool aids = false;
    int32_t start = 0;
    std::vector<Scenario> added;
    // The plain start, which the handshake leaves out, so that it stays as it always was.
    bool Plain() const { return !aids && start == 0 && added.empty(); }
};

struct NetHello {
    uint16_t protocol = NET_PROTOCOL_VERSION;
    uint8_t role = ROLE_HOST;
    std::string gameVersion;
    uint16_t recordFormat = RECORD_FORMAT_VERSION;
    std::vector<DataFileStamp> files;
    NetChoice choice;  // a host's only
};

struct NetMessage {
    NetKind kind = NET_HELLO;
    NetHello hello;
    int64_t frame = 0;      // INPUT, HASH, BYE
    FrameInput input;       // INPUT: the whole input of that frame, changes applied
    uint64_t hash = 0;      // HASH
    uint8_t reason = 0;     // BYE
};

// Writes messages; INPUT is sent as changes, so one encoder serves one connection.
class NetEncoder {
  public:
    static std::string Hello(const NetHello& hello);
    static std::string Hash(int64_t frame, uint64_t hash);
    static std::string Bye(ByeReason reason, int64_t frame);
    std::string Input(int64_t frame, const FrameInput& input);

  private:
    FrameInput last_;
};

// Reads the messages of one connection in the order they arrive. Refuses (false, with a
// one-line reason) a message that is cut short, too long, has bytes left over, holds a value
// out of range, comes before the handshake or repeats it, comes after the goodbye, names a
// frame that does not rise above the previous one of its kind, or says goodbye at a frame below
// one the sender has sent. After a refusal the connection is to be closed.
class NetDecoder {
  public:
    bool Decode(std::string_view bytes, NetMessage* out, std::string* error);
    bool HelloSeen() const { return helloSeen_; }
    // The handshake came another way (inside a relay's OPEN): what follows may come at once.
    void HelloTakenElsewhere() { helloSeen_ = true; }

  private:
    bool helloSeen_ = false;
    bool byeSeen_ = false;
    int64_t lastInput_ = -1;
    int64_t lastHash_ = -1;
    FrameInput input_;
};

// What differs between our hello and the peer's, as one line naming it ("the other game is
// Valdren 1.0, this is 1.1"); empty when the two can play together.
std::string HelloDifference(const NetHello& ours, const NetHello& theirs);

const char* ByeText(uint8_t reason);
