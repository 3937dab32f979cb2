#include "combat.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "board.h"
#include "step_events.h"
#include "tiff_loader.h"
#include "windx.h"

namespace {

constexpr int32_t SLASH_LAST = SLASH_FRAMES - 1;
constexpr int32_t EXPLOSION_LAST = EXPLOSION_FRAMES - 1;
constexpr int32_t SPIN_LAST = 3;  // the dying character turns through its first four pictures
constexpr int32_t RISE_HEIGHT = 20;
constexpr int32_t SETTLE_FRAMES = 30;
constexpr int32_t SPIN_FRAMES = 70;
constexpr int32_t BAR_WIDTH = 100;
constexpr int32_t BAR_HEIGHT = 20;
constexpr int32_t RIGHT_EDGE_COLUMNS = 10;  // from this visible column on, the bar goes left

// Phases 1 to 4 (slash, figure, bar, death) are about the defender; the counter-attack plays
// the same four about the attacker, COUNTER phases later.
constexpr int32_t IDLE = 0, SLASH = 1, DRAIN = 3, OVER = 9;
constexpr int32_t COUNTER = 4;

// One hundredth of the full bar per frame, but at least one hit point: without the floor a
// character under 100 maxHp would never drain.
int32_t DrainStep(int32_t maxHp) {
    const int32_t step = static_cast<int32_t>(maxHp * 0.01);
    return step < 2 ? 1 : step;
}

void LoadFrames(const char* pattern, Image* frames, int count) {
    TiffLoader loader;
    char name[TIFF_NAME_SIZE];
    for (int i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, pattern, i);
        loader.Load(name, &frames[i], DRAW_MASKED);
    }
}

}  // namespace

bool Combat::CanCounter(const Character& attacker, const Character& defender) {
    return rules::CanCounter(attacker, defender);
}

void Combat::Resolve(const rules::Events& events, const Character& attacker,
                     const Character& defender, int32_t& attackerHpAfter,
                     int32_t& defenderHpAfter) {
    const rules::Event* hit = events.Find(rules::EventKind::Struck);
    if (!hit) hit = events.Find(rules::EventKind::Cast);
    if (!hit) return;
    damage = hit->amount;
    // A spell leaves the figure of the last counter-attack as it was.
    if (hit->kind == rules::EventKind::Struck) counterDamage = hit->counterAmount;
    defenderHpAfter = hit->hpAfter;
    attackerHpAfter = hit->actorHpAfter;
    attackerColumn = attacker.x;
    attackerRow = attacker.y;
    defenderColumn = defender.x;
    defenderRow = defender.y;
}

void Combat::Init() {
    LoadFrames("images\\anim\\slash%02d.tif", slashFrames, SLASH_FRAMES);
    LoadFrames("images\\anim\\explosion%02d.tif", explosionFrames, EXPLOSION_FRAMES);
    barTrack.Create(BAR_WIDTH, BAR_HEIGHT, DRAW_SOLID);
    barTrack.Fill(30, 0, 0);
    barFrame.Create(120, 40, DRAW_SOLID);
    barFrame.Fill(0, 0, 30);
    animFrame = 0;
    phase = IDLE;
    tick = 0;
    font.Load();
}

void Combat::UpdateHealthBar(int32_t hp, int32_t maxHp) {
    // Division first, then the scale: 29 / 100 * 100 is 28.999..., which truncates to 28. A
    // maxHp of 0 or less has no meaningful fraction and would divide by zero, so its bar is
    // empty; the fraction is kept within the track so that the conversion to int stays defined.
    const double fraction = maxHp > 0 ? std::clamp(static_cast<double>(hp) / maxHp, 0.0, 1.0) : 0;
    barFill.Create(static_cast<int32_t>(fraction * BAR_WIDTH), BAR_HEIGHT, DRAW_SOLID);
    barFill.Fill(30, 60, 0);
}

// ---- The exchange, one Step per frame ----------------------------------------------------

const Combat::Stage Combat::kStages[10] = {
    &Combat::Begin, &Combat::Slash, &Combat::Rise,  &Combat::Drain, &Combat::Die,
    &Combat::Slash, &Combat::Rise,  &Combat::Drain, &Combat::Die,   &Combat::Finish,
};

Combat::Subject Combat::SubjectOf(const Exchange& e) const {
    if (phase > COUNTER) {
        return {e.attacker, e.attackerHpAfter, attackerColumn, attackerRow, counterDamage};
    }
    return {e.defender, e.defenderHpAfter, defenderColumn, defenderRow, damage};
}

bool Combat::Step(Character& attacker, Character& defender, int32_t attackerHpAfter,
                  int32_t defenderHpAfter, bool isSpell) {
    ++tick;
    if (phase < IDLE || phase > OVER) phase = IDLE;  // only a corrupted phase gets here
    const Exchange exchange{attacker, defender, attackerHpAfter, defenderHpAfter, isSpell};
    const Stage stage = kStages[phase];  // a local copy, as in Draw
    const int32_t was = phase;
    const bool over = (this->*stage)(exchange, SubjectOf(exchange));
    if (phase != was) {
        // The spell's code goes with the first phase of a spell, whose sound is the spell's own.
        const int32_t spell = isSpell && phase == SLASH ? attacker.spell : 0;
        TellStep(StepEventKind::ExchangePhase, phase, spell);
    }
    return over;
}

bool Combat::Begin(const Exchange&, const Subject&) {
    animFrame = 0;
    phase = SLASH;
    return false;
}

bool Combat::Slash(const Exchange&, const Subject& s) {
    if (animFrame < SLASH_LAST) {
        if (tick % 3 == 0) ++animFrame;
        return false;
    }
    animFrame = 0;
    numberX = s.column * TILE_SIZE;
    numberY = s.row * TILE_SIZE;
    std::snprintf(numberText, sizeof numberText, "%d", s.figure);
    ++phase;
    return false;
}

bool Combat::Rise(const Exchange&, const Subject& s) {
    if (numberY > s.row * TILE_SIZE - RISE_HEIGHT) {
        if (tick % 2 == 0) --numberY;
        return false;
    }
    UpdateHealthBar(s.who.hp, s.who.maxHp);
    countdown = SETTLE_FRAMES;
    ++phase;
    return false;
}

bool Combat::Drain(const Exchange& e, const Subject& s) {
    if (s.who.hp > s.hpAfter) {
        s.who.SetHp(std::max(s.who.hp - DrainStep(s.who.maxHp), s.hpAfter));
        UpdateHealthBar(s.who.hp, s.who.maxHp);
    } else if (countdown > 0) {
        --countdown;
    } else if (s.who.hp <= 0) {
        s.who.SetRemoved(true);
        countdown = SPIN_FRAMES;
        animFrame = 0;
        dyingPicture = &s.who.pictures[0];
        ++phase;
    } else {
        // Only the defender answers, and only a melee blow it can reach back to.
        const bool counters = phase == DRAIN && !e.isSpell && CanCounter(e.attacker, e.defender);
        if (counters) animFrame = 0;
        phase = counters ? SLASH + COUNTER : OVER;
    }
    return false;
}

bool Combat::Die(const Exchange&, const Subject& s) {
    ++tick;  // the death runs its cycles of 5 on a doubled count
    if (countdown > 0) {
        if (tick % 5 == 0 && ++animFrame > SPIN_LAST) animFrame = 0;
        dyingPicture = &s.who.pictures[animFrame];
        if (--countdown == 0) animFrame = 0;
    } else if (animFrame < EXPLOSION_LAST) {
        if (tick % 5 == 0) ++animFrame;
    } else {
        phase = OVER;
    }
    return false;
}

bool Combat::Finish(const Exchange& e, const Subject&) {
    phase = IDLE;
    e.attacker.SetDone(true);
    return true;
}

// ---- Drawing -------------------------------------------------------------------------------

const Combat::Layer Combat::kLayers[10] = {
    &Combat::DrawNothing, &Combat::DrawSlash,   &Combat::DrawFigure, &Combat::DrawBar,
    &Combat::DrawDeath,   &Combat::DrawSlash,   &Combat::DrawFigure, &Combat::DrawBar,
    &Combat::DrawDeath,   &Combat::DrawNothing,
};

void Combat::Draw(int32_t scrollX, int32_t scrollY) {
    if (phase < IDLE || phase > OVER) return;
    const bool aboutAttacker = phase > COUNTER;
    const int32_t column = aboutAttacker ? attackerColumn : defenderColumn;
    const int32_t row = aboutAttacker ? attackerRow : defenderRow;
    // Through a local copy: g++'s bounds sanitizer misreads a call through an indexed table
    // of member pointers (and its -Wmaybe-uninitialized with it).
    const Layer layer = kLayers[phase];
    (this->*layer)(column, row, scrollX, scrollY);
}

void Combat::DrawNothing(int32_t, int32_t, int32_t, int32_t) {}

void Combat::DrawSlash(int32_t column, int32_t row, int32_t scrollX, int32_t scrollY) {
    Tavrik.DrawMasked(TileOnScreen(column, scrollX), TileOnScreen(row, scrollY),
                      &slashFrames[animFrame]);
}

void Combat::DrawFigure(int32_t, int32_t, int32_t scrollX, int32_t scrollY) {
    font.DrawNumber(numberText, numberX - scrollX * TILE_SIZE, numberY - scrollY * TILE_SIZE);
}

void Combat::DrawBar(int32_t column, int32_t row, int32_t scrollX, int32_t scrollY) {
    // Two tiles wide beside the character, on its left when its right would leave the view.
    const bool nearRightEdge = column >= scrollX + RIGHT_EDGE_COLUMNS;
    const int32_t x = TileOnScreen(column, scrollX);
    const int32_t y = TileOnScreen(row, scrollY);
    const int32_t frameX = nearRightEdge ? x - 120 : x + 60;
    const int32_t trackX = nearRightEdge ? x - 110 : x + 70;
    Tavrik.DrawSolid(frameX, y, &barFrame);
    Tavrik.DrawSolid(trackX, y + 10, &barTrack);
    Tavrik.DrawSolid(trackX, y + 10, &barFill);
}

void Combat::DrawDeath(int32_t column, int32_t row, int32_t scrollX, int32_t scrollY) {
    const int32_t x = TileOnScreen(column, scrollX);
    const int32_t y = TileOnScreen(row, scrollY);
    if (countdown > 0) {
        if (dyingPicture) Tavrik.DrawMasked(x, y, dyingPicture);
    } else {
        Tavrik.DrawMasked(x - TILE_SIZE, y - TILE_SIZE, &explosionFrames[animFrame]);
    }
}

void Combat::VisitFields(GameStateVisitor& v, int32_t dyingPictureId) const {
    VisitField(v, "Combat", "attackerColumn", attackerColumn);
    VisitField(v, "Combat", "attackerRow", attackerRow);
    VisitField(v, "Combat", "defenderColumn", defenderColumn);
    VisitField(v, "Combat", "defenderRow", defenderRow);
    VisitField(v, "Combat", "numberX", numberX);
    VisitField(v, "Combat", "numberY", numberY);
    VisitField(v, "Combat", "animFrame", animFrame);
    VisitField(v, "Combat", "phase", phase);
    VisitField(v, "Combat", "tick", tick);
    VisitField(v, "Combat", "countdown", countdown);
    VisitField(v, "Combat", "damage", damage);
    VisitField(v, "Combat", "counterDamage", counterDamage);
    VisitField(v, "Combat", "numberText", numberText);
    VisitField(v, "Combat", "dyingPicture", dyingPictureId);
}
