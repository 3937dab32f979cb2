// An exchange between two characters: resolved at once when the target is confirmed, then
// played out frame by frame (slash, rising figure, draining health bar, death or counter).
#pragma once

#include "state_visitor.h"

#include <cstdint>

#include "battle.h"
#include "bitmap_font.h"
#include "character.h"
#include "image.h"

constexpr int SLASH_FRAMES = 17;
constexpr int EXPLOSION_FRAMES = 8;

class Combat {
  public:
    // Its fields, for the state hash and snapshots; the dying character's picture is named by
    // the caller, which knows the rosters.
    void VisitFields(GameStateVisitor& v, int32_t dyingPictureId) const;
    static bool CanCounter(const Character& attacker, const Character& defender);
    // An order's exchange as the rules settled it (its Struck or Cast event): the figures to
    // show, the hit points each health bar drains to, the tiles the phases play on.
    void Resolve(const rules::Events& events, const Character& attacker,
                 const Character& defender, int32_t& attackerHpAfter, int32_t& defenderHpAfter);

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
    Image slashFrames[SLASH_FRAMES];
    Image explosionFrames[EXPLOSION_FRAMES];
    Image* dyingPicture = nullptr;

  private:
    // What the state machine hands to every Step of one exchange.
    struct Exchange {
        Character& attacker;
        Character& defender;
        int32_t attackerHpAfter;
        int32_t defenderHpAfter;
        bool isSpell;
    };
    // The character a phase is about, with its tile as copied at resolution: the defender in
    // phases 1 to 4, the attacker answering the counter-attack in phases 5 to 8.
    struct Subject {
        Character& who;
        int32_t hpAfter;
        int32_t column, row;
        int32_t figure;
    };
    using Stage = bool (Combat::*)(const Exchange&, const Subject&);
    // Draws a phase's picture for the subject's tile in the view scrolled to (scrollX, scrollY).
    using Layer = void (Combat::*)(int32_t column, int32_t row, int32_t scrollX, int32_t scrollY);

    Subject SubjectOf(const Exchange& exchange) const;
    bool Begin(const Exchange& exchange, const Subject& subject);
    bool Slash(const Exchange& exchange, const Subject& subject);
    bool Rise(const Exchange& exchange, const Subject& subject);
    bool Drain(const Exchange& exchange, const Subject& subject);
    bool Die(const Exchange& exchange, const Subject& subject);
    bool Finish(const Exchange& exchange, const Subject& subject);

    void DrawNothing(int32_t column, int32_t row, int32_t scrollX, int32_t scrollY);
    void DrawSlash(int32_t column, int32_t row, int32_t scrollX, int32_t scrollY);
    void DrawFigure(int32_t column, int32_t row, int32_t scrollX, int32_t scrollY);
    void DrawBar(int32_t column, int32_t row, int32_t scrollX, int32_t scrollY);
    void DrawDeath(int32_t column, int32_t row, int32_t scrollX, int32_t scrollY);

    static const Stage kStages[10];
    static const Layer kLayers[10];
};

extern class Combat Combat;
