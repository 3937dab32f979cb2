// The whole state of a game in play, field by field: every game global, every character and
// every interface object's own variables (the engine's key buffer is not among them: nothing
// in the game reads the characters typed into it). Two games that read the
// same input from the same data files have equal states after every frame; a resumed match
// is checked against straight play with it, and network peers compare hashes of it to find a
// desync. Pictures and fonts are left out: they are loaded from the data files, not played.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "state_visitor.h"

// 64-bit FNV-1a, the hash of the game state and of the data files a match record names.
constexpr uint64_t FNV_OFFSET = 14695981039346656037ull;
uint64_t Fnv1a(const void* data, size_t size, uint64_t hash = FNV_OFFSET);

void VisitGameState(GameStateVisitor& visitor);

// 64-bit FNV-1a over every field's bytes in visiting order. Equal states give equal hashes on
// every machine of the same byte order.
uint64_t GameStateHash();

// Every field's name and bytes, to compare two states and say where they differ.
struct GameStateSnapshot {
    std::vector<std::string> names;
    std::vector<std::string> values;
};
GameStateSnapshot TakeGameStateSnapshot();

// Puts every field of a snapshot taken earlier in this run back into the game's objects (a
// play-test in the editor borrows them from the match it leaves). False, with nothing of the
// rest put back, where the snapshot's fields are not this state's.
bool RestoreGameState(const GameStateSnapshot& snapshot);

// Empty when equal; else the first differing field with both values ("GameState: 5 vs 0").
std::string GameStateDifference(const GameStateSnapshot& a, const GameStateSnapshot& b);

// Text form of a snapshot, one "name hex" line a field, and back, so that a state can be
// handed between processes (a test's straight run and its resumed run).
std::string SnapshotText(const GameStateSnapshot& snapshot);
bool SnapshotFromText(const std::string& text, GameStateSnapshot* out);
