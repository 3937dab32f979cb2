// A match between two machines: the host plays Friendly, the joiner Enemy. Only the input of
// the side that owns a frame crosses the wire; each machine plays the same frames.
//
// Who owns a frame follows the turn and is read from the game state before the frame:
// the Friendly turn's states, its menus, panels and Next Map belong to the host; the Enemy
// turn's to the joiner; the help screen belongs to the side it returns to; the turn banner
// belongs to the side it announces, whose player confirms it. The owner's machine plays its
// frames at once with its own player's input and sends them; the other machine plays a frame
// only when that frame's input has arrived, and its player's game keys do nothing.
#pragma once

#include <cstdint>
#include <string>

#include "match_record.h"

namespace net {

constexpr uint16_t DEFAULT_PORT = 7207;
// Without a word from the other machine for this long, the connection counts as lost.
constexpr uint32_t LOST_AFTER_MS = 5000;

struct Setup {
    bool hosting = false;
    std::string peerHost;  // joiner: the host to join
    uint16_t port = DEFAULT_PORT;
    std::string gameVersion;
    // When set, this side's moves come from the record's frames (a scripted player); once
    // they run out the live input takes over, or, without a window, the match ends there.
    const Record* script = nullptr;
    bool withoutWindow = false;
    std::string frameLog;  // when set: one line per frame played, "frame mine|theirs µs"
    std::string recordsFolder;  // named in messages about kept records
};

enum class Side { Friendly, Enemy };

// The side that owns the next frame, from the game state.
Side FrameOwner();

// Starts the connection (the host listens, the joiner connects) and installs the frame hook.
// False with a one-line reason when the network cannot be set up.
bool Start(const Setup& setup, std::string* error);

// Without a window: plays the match on the in-memory backend at 60 frames a second until it
// ends, then prints its summary on standard output. Returns the program's exit status.
int PlayWithoutWindow();

// At the end of the program: tells the other machine this one is leaving.
void Finish();

// True when the match ended with a problem (lost connection, disagreement, refused message).
bool EndedBadly();

// Back to the start of a program, without a connection (for tests).
void ResetNetMatch();

}  // namespace net
