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
// pictures. A file that cannot be opened ends the program ("File I/O error.\n", status 1); what
// was wrong in it is said on standard error. entries, when given, receives the entries read.
void LoadRoster(const char* fileName, Character* roster, int count,
                ScenarioCharacter* entries = nullptr);

// Fills roster[0..count-1] from entries checked beforehand (a scenario held in memory) and
// loads their pictures; the slots after them are empty, as a fallen character's are.
void LoadRosterEntries(const ScenarioCharacter* entries, int count, Character* roster);
