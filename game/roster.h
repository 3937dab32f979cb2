// The two sides and their rosters of 8 characters, and the roster file loader.
#pragma once

#include "board.h"
#include "character.h"
#include "side.h"

using Roster = Character[ROSTER_SIZE];

extern Roster FriendlyRoster;
extern Roster EnemyRoster;

inline Roster& RosterOf(Side side) { return side == FRIENDLY ? FriendlyRoster : EnemyRoster; }
inline Roster& OpponentsOf(Side side) { return side == FRIENDLY ? EnemyRoster : FriendlyRoster; }

// Reads count characters from the roster file into roster[0..count-1] and loads their six
// pictures. A file that cannot be opened ends the program ("File I/O error.\n", status 1).
// entryLines, when given, receives the line each entry starts on.
void LoadRoster(const char* fileName, Character* roster, int count, int* entryLines = nullptr);

// Where one side's roster came from, for warnings about its entries.
struct RosterOrigin {
    const char* fileName;
    const Roster* roster;
    const int* entryLines;
};
// Says on standard error, with the file and line, which entries stand on a map tile that an
// earlier entry (of either roster) already holds: Enter on that tile reaches only one of them.
void WarnTilesHeldTwice(const RosterOrigin& friendly, const RosterOrigin& enemy);
