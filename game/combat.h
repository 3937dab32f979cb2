// An exchange between two characters: resolved at once when the target is confirmed, then
// played out frame by frame (slash, rising figure, draining health bar, death or counter).
#pragma once

#include <cstdint>

#include "bitmap_font.h"
#include "character.h"
#include "image.h"

class Combat {
public:
    static bool CanCounter(const Character& attacker, const Character& defender);
    void ResolveMelee(Character& attacker, Character& defender, int32_t& attackerHpAfter,
                      int32_t& defenderHpAfter);
    void ResolveSpell(Character& caster, Character& target, int32_t& casterHpAfter,
                      int32_t& targetHpAfter);

    void Init();
    bool Step(Character& attacker, Character& defender, int32_t attackerHpAfter,
              int32_t defenderHpAfter, bool isSpell);
    void Draw(int32_t scrollX, int32_t scrollY);
    void UpdateHealthBar(int32_t hp, int32_t maxHp);

    int32_t attackerColumn = 0, attackerRow = 0, defenderColumn = 0, defenderRow = 0;
    int32_t numberX = 0, numberY = 0;
    int32_t animFrame = 0;
    int32_t phase = 0;
    int32_t tick = 0;
    int32_t countdown = 0;
    int32_t damage = 0, counterDamage = 0;
    char numberText[12] = {};
    BitmapFont font;
    Image barFill;
    Image barFrame;
    Image barTrack;
    Image slashFrames[17];
    Image explosionFrames[8];
    Image* dyingPicture = nullptr;
};

extern class Combat Combat;
