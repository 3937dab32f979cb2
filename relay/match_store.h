// Where the relay keeps its matches: all that must outlive one connection (and, with a shared
// store, one relay process). The relay reads a match by its code, changes it and says which
// part changed, so a store in another process (Redis) writes only that part: a frame appended,
// a hand-over agreed, the rest of the match's small state.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "frame_input.h"
#include "net_messages.h"

namespace relay {

struct StoredMatch {
    std::string code;      // XXXX-XXXX
    std::string token[2];  // by side: what lets a player come back
    bool joined[2] = {false, false};
    NetHello hello[2];               // by side, once joined
    bool quick = false;              // paired with anyone with the same game data
    int64_t created = 0;             // seconds since 1970
    std::vector<FrameInput> frames;  // the input of every frame played, in order
    // The frames after which the match passed to the other side, with the state hash both
    // games agreed on there.
    std::vector<std::pair<int64_t, uint64_t>> handovers;
    uint8_t owner = 0;  // the side whose input plays the next frame
    // A hand-over one game announced and the other has not yet: its frame, and the hashes.
    int64_t pendingFrame = -1;
    bool pendingHas[2] = {false, false};
    uint64_t pendingHash[2] = {0, 0};
};

// Whether `match` is a quick match waiting for its second player whose game fits `hello`.
bool WaitsForQuick(const StoredMatch& match, const NetHello& hello);

enum class Changed { State, FrameAdded };

class MatchStore {
  public:
    virtual ~MatchStore() = default;
    // False when the code is taken.
    virtual bool Add(const StoredMatch& match) = 0;
    // The match with that code; null when there is none. The pointer holds until the next
    // call on the store.
    virtual StoredMatch* Find(const std::string& code) = 0;
    // The relay changed the match found: a store elsewhere writes that part back.
    virtual void Save(const StoredMatch& match, Changed what) = 0;
    virtual void Remove(const std::string& code) = 0;
    virtual size_t Count() const = 0;
    // A quick match waiting for its second player whose game fits `hello`; empty when none.
    virtual std::string WaitingQuick(const NetHello& hello) = 0;
};

// The default for one machine: the matches in this process's memory.
std::unique_ptr<MatchStore> MemoryStore();

}  // namespace relay
