// What a game and a relay say to each other besides the match's own messages (net_messages.h),
// which travel through the relay unchanged in form. Each message is one WebSocket binary
// message (or one packet of any other transport); it starts with its kind (u8), numbers and
// strings as in net_messages.h.
//
//   OPEN   (game to relay, first and once) u8 mode (0 create, 1 join, 2 quick, 3 watch),
//          code (string; join and watch), side token (string; a player coming back, else
//          empty), then the game's HELLO message whole (string).
//   MATCH  (relay to game) code (string), u8 side (0 Friendly, 1 Enemy, 2 watching), side
//          token (string; empty for a watcher), varint frames already played. The relay then
//          sends the other player's HELLO once both are there, and the frames already played
//          as INPUT messages with the hashes both games agreed on, then the live ones.
//   PEER   (relay to game) u8 0: the other player's connection is gone and the relay waits for
//          it to come back; 1: it is (back) there.
//   END    (relay to game) the reason (string): the relay refuses the connection or ends the
//          match, and closes the connection after it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "net_messages.h"

enum RelayKind : uint8_t { RELAY_OPEN = 16, RELAY_MATCH = 17, RELAY_PEER = 18, RELAY_END = 19 };
enum RelayMode : uint8_t { OPEN_CREATE = 0, OPEN_JOIN = 1, OPEN_QUICK = 2, OPEN_WATCH = 3 };
enum RelaySide : uint8_t { SIDE_FRIENDLY = 0, SIDE_ENEMY = 1, SIDE_WATCHER = 2 };

// A side token: 32 hexadecimal digits.
constexpr size_t RELAY_TOKEN_SIZE = 32;
constexpr size_t RELAY_MAX_REASON = 256;

struct RelayOpen {
    uint8_t mode = OPEN_CREATE;
    std::string code;
    std::string token;
    NetHello hello;
};

struct RelayMatch {
    std::string code;
    uint8_t side = SIDE_FRIENDLY;
    std::string token;
    int64_t played = 0;
};

std::string EncodeRelayOpen(const RelayOpen& open);
std::string EncodeRelayMatch(const RelayMatch& match);
std::string EncodeRelayPeer(bool present);
std::string EncodeRelayEnd(std::string_view reason);

// Each false with a one-line reason when the bytes are not that message, whole and in range.
bool DecodeRelayOpen(std::string_view bytes, RelayOpen* out, std::string* error);
bool DecodeRelayMatch(std::string_view bytes, RelayMatch* out, std::string* error);
bool DecodeRelayPeer(std::string_view bytes, bool* present, std::string* error);
bool DecodeRelayEnd(std::string_view bytes, std::string* reason, std::string* error);

// Match codes: eight characters of Crockford's base 32 (no I, L, O or U, which look like 1, 0
// and V), 40 random bits, shown as XXXX-XXXX.
std::string NewMatchCode();
// A side token: 128 random bits as hexadecimal.
std::string NewSideToken();
// The code as typed: case, a dash, spaces and the look-alikes O, I and L are forgiven. Empty
// when it is not a code.
std::string NormalizeMatchCode(std::string_view typed);
