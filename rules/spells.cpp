#include "spells.h"

// By spell code: what the attribute panel shows, reach in steps, magic points needed (and
// spent), damage.
const SpellEntry kSpells[SPELL_COUNT] = {
    {"none", 0, 0, 0},
    {"Incinerate: rg 3, dm 32, 5 MP", 3, 5, 32},
    {"Disrupt: rg 3, dm 29, 5 MP", 3, 5, 29},
    {"Dissolve: rg 1, dm 38, 5 MP", 1, 5, 38},
    {"Shockblade: rg 1, dm 24, 3 MP", 1, 3, 24},
    {"Pierce: rg 1, dm 12, 1 MP", 1, 1, 12},
};

const SpellEntry* FindSpell(int32_t spell) {
    return spell >= 0 && spell < SPELL_COUNT ? &kSpells[spell] : nullptr;
}

const char* SpellPanelText(int32_t spell) {
    const SpellEntry* entry = FindSpell(spell);
    return entry ? entry->panelText : "Character load error!!";
}
