// The spell table, by spell code.
#pragma once

#include <cstdint>

struct SpellEntry {
    const char* panelText;
    int32_t range;
    int32_t cost;  // magic points needed and spent
    int32_t damage;
};

constexpr int SPELL_COUNT = 6;
extern const SpellEntry kSpells[SPELL_COUNT];

// The entry of a code, or null for a code outside 0..5.
const SpellEntry* FindSpell(int32_t spell);
// What the attribute panel shows: the table's text, "Character load error!!" for other codes.
const char* SpellPanelText(int32_t spell);
