// A scenario held in bytes, so that it travels with a match: in a record's part and in the
// network's greeting. Only its values go (terrain, characters, name, title, description), so
// that a record replays and a peer plays after the folder it came from changed or is gone.
//
//   name, title, description   strings (at most 40, 60 and 200 printable ASCII bytes)
//   cursor                     u8 column, u8 row
//   terrain                    225 bytes, column by column, each 0 to 5
//   each side                  u8 count (1 to 8), then per character: u8 x, u8 y, name,
//                              picture and title (strings of at most 19 bytes), varints hp,
//                              mp, attack, defense, skill (at most 9999), u8 moveRange,
//                              attackRange, spell
#pragma once

#include <cstddef>
#include <string>

#include "byte_io.h"
#include "scenario.h"

// Far above what the layout above can hold (about 1.6 KB).
constexpr size_t SCENARIO_BYTES_MAX = 2048;

// The scenario's values, which must be a playable one (checked).
void PutScenario(const Scenario& scenario, std::string* out);

// Reads what PutScenario wrote, and checks it as a scenario folder is checked: false (the
// reader failed with the reason) when it is not one this game can play.
bool ReadScenarioBytes(bytes::Reader& in, Scenario* scenario);
