/*
 * Draws the optional help layer over the map and works out what it says: reach, danger zone,
 * hit-point bars, forecast and turn line. The switches, the font and the cached pictures live in
 * one AidsView, while everything about the match is read afresh at each call. SideState first
 * turns the global GameState into a side and a step, which decides what may appear. Forecasts come
 * from applying the order to a copy of the battle, so the match itself stays untouched. MenuPlaces
 * serves both the drawing of a shifted menu and the pointer mapping, which keeps the two in
 * agreement.
 */
#include "aids.h"

#include <cstdio>
#include <map>
#include <memory>

#include "after_move_menu.h"
#include "battle_now.h"
#include "battle_result.h"
#include "bitmap_font.h"
#include "board.h"
#include "game_state.h"
#include "map_cursor.h"
#include "menu_pictures.h"
#include "notice.h"
#include "pixel_format.h"
#include "roster.h"
#include "spells.h"
#include "turn_states.h"
#include "windx.h"

namespace {

// Channels run from 0 to 255 whatever the display format; Solid reduces them.
struct Rgb {
    int32_t r, g, b;
};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kPanel{14, 18, 32};
constexpr Rgb kGold{236, 190, 70};
constexpr Rgb kHealthy{60, 200, 70};
constexpr Rgb kWounded{236, 200, 40};
constexpr Rgb kCritical{220, 40, 30};
constexpr Rgb kMoveReach{80, 160, 255};
constexpr Rgb kAttackReach{230, 60, 40};
constexpr Rgb kDanger{255, 140, 0};

// The hit-point bar: a black track under the character's feet, as wide as most of a tile.
constexpr int kBarWidth = 44;
constexpr int kBarHeight = 5;
constexpr int kBarLeft = (TILE_SIZE - kBarWidth) / 2;
// Leaves three pixels under the bar, one of which the black border of HitPointBar takes.
constexpr int kBarTop = TILE_SIZE - kBarHeight - 3;
constexpr int kFrameThickness = 3;
constexpr int kPadding = 8;
// Below the top notice band and above the bottom one, so that neither covers a panel.
constexpr int kNoticeBand = LINE_HEIGHT + 10;

struct AidsView {
    bool shown = false;
    bool danger = false;
    BitmapFont font;
    bool fontLoaded = false;
    // Solid pictures by size and colour, made on first use: no allocation per frame.
    std::map<uint64_t, std::unique_ptr<Image>> solids;
    int32_t formatBits = -1;  // the display format the pictures were made for
};

// Built on the first call, so it does not depend on the order in which other globals are set up.
AidsView& View() {
    static AidsView view;
    return view;
}

// The cache owns the picture. The reference lasts until a call after a change of display format
// clears the cache, so use it at once and do not store it.
Image& Solid(int width, int height, Rgb c) {
    AidsView& v = View();
    // One decimal digit per channel: 5, 6 and 5 bits give 565. The pictures hold values cut to
    // these depths, so a change makes all of them stale.
    const int32_t bits = redBits * 100 + greenBits * 10 + blueBits;
    if (bits != v.formatBits) {
        v.solids.clear();
        v.formatBits = bits;
    }
    // Width and height take 16 bits each above the 24 bits of colour; gold ends the key in
    // 0xECBE46. A channel above 255 would spill into its neighbour and mix up two pictures.
    const uint64_t key = (uint64_t(width) << 48) | (uint64_t(height) << 32) |
                         (uint64_t(c.r) << 16) | (uint64_t(c.g) << 8) | uint64_t(c.b);
    std::unique_ptr<Image>& image = v.solids[key];
    if (!image) {
        image = std::make_unique<Image>();
        image->Create(width, height, DRAW_SOLID);
        // Keeps the top bits of each channel: with 5, 6 and 5 bits, gold 236, 190, 70 becomes 29,
        // 47, 8.
        image->Fill(c.r >> (8 - redBits), c.g >> (8 - greenBits), c.b >> (8 - blueBits));
    }
    return *image;
}

void Box(int x, int y, int width, int height, Rgb c) {
    // An empty bar arrives here with width 0. A negative size must not reach Solid either, where
    // it would spoil the key.
    if (width <= 0 || height <= 0) return;
    Tavrik.DrawSolid(x, y, &Solid(width, height, c));
}

BitmapFont& Font() {
    AidsView& v = View();
    if (!v.fontLoaded) {
        v.font.Load();
        v.fontLoaded = true;
    }
    return v.font;
}

// A gold-edged dark panel with lines of text in the game's font.
void TextPanel(int x, int y, const std::string* lines, int count, int columns) {
    // DrawForecast and DrawTurnLine repeat these sums to place their panels, so the padding has to
    // change in all three. Text is not cut to `columns`; the caller must ask for enough.
    const int width = columns * GLYPH_ADVANCE + 2 * kPadding;
    const int height = count * LINE_HEIGHT + 2 * kPadding - 4;
    Box(x, y, width, height, kGold);
    // Covers all but a two-pixel rim of the gold box, which becomes the edge.
    Box(x + 2, y + 2, width - 4, height - 4, kPanel);
    for (int i = 0; i < count; ++i) {
        Font().DrawText(lines[i].c_str(), x + kPadding, y + kPadding - 2 + i * LINE_HEIGHT,
                        SCREEN_SIZE);
    }
}

// A tile's outline, `inset` pixels inside its edge.
void TileFrame(int column, int row, int inset, Rgb c) {
    const int x = TileOnScreen(column, ScrollX) + inset;
    const int y = TileOnScreen(row, ScrollY) + inset;
    const int side = TILE_SIZE - 2 * inset;
    Box(x, y, side, kFrameThickness, c);
    Box(x, y + side - kFrameThickness, side, kFrameThickness, c);
    // The upright bars fit between the top and bottom ones, hence the height less two thicknesses.
    Box(x, y + kFrameThickness, kFrameThickness, side - 2 * kFrameThickness, c);
    Box(x + side - kFrameThickness, y + kFrameThickness, kFrameThickness,
        side - 2 * kFrameThickness, c);
}

// Splits GameState into the side to move and its step counted from that side's first state, so
// callers compare one set of step names for both sides. On false the outputs may be unset and must
// not be read.
bool SideState(Side* side, int* relative) {
    if (GameState < 0 || GameState >= STATE_HELP) return false;
    *side = GameState >= ENEMY_STATES ? ENEMY : FRIENDLY;
    *relative = GameState - (*side == ENEMY ? ENEMY_STATES : 0);
    return *relative >= 0 && *relative <= STATE_RESULT_MENU;
}

int32_t& SelectedOf(Side side) {
    return side == FRIENDLY ? SelectedFriendly : SelectedEnemy;
}

// The tiles character `index` of `side` may attack or cast on from where it can move to, as
// in its next turn (all its characters free to act).
void ThreatOf(const rules::Battle& b, Side side, int index, uint8_t* move, uint8_t* threat) {
    // The search needs room for its costs; only the reachable tiles in `move` are used afterwards.
    int32_t cost[MAP_CELLS];
    rules::SearchMoveRange(b, side, index, move, cost);
    const rules::Unit& u = b.units[side][index];
    // Codes outside the table cost nothing, as Magic judges them.
    const SpellEntry* entry = FindSpell(u.spell);
    const bool casts = u.spell != 0 && (!entry || u.mp >= entry->cost);
    for (int from = 0; from < MAP_CELLS; ++from) {
        if (!move[from]) continue;
        // Cells are numbered column first: cell = x * MAP_SIZE + y.
        const int fx = from / MAP_SIZE, fy = from % MAP_SIZE;
        for (int cell = 0; cell < MAP_CELLS; ++cell) {
            // Marks are only added, so the caller clears `threat` once and may pass it for several
            // characters to get their union, as the danger zone does.
            if (threat[cell]) continue;
            const int d = rules::Distance(fx, fy, cell / MAP_SIZE, cell % MAP_SIZE);
            // A character does not target the tile it acts from, but that tile can still be marked
            // from another one it can move to.
            if (d == 0) continue;
            if (rules::AttackTargetInReach(u.attackRange, d) ||
                (casts && rules::SpellTargetInReach(u.spell, d))) {
                threat[cell] = 1;
            }
        }
    }
}

bool OnField(const Character& c) {
    return !c.removed && OnMap(c.x, c.y);
}

void DrawReach(const uint8_t* move, const uint8_t* threat) {
    for (int cell = 0; cell < MAP_CELLS; ++cell) {
        // Movement wins over threat, so the attack colour shows just the tiles that can be hit but
        // not entered.
        if (move[cell]) {
            TileFrame(cell / MAP_SIZE, cell % MAP_SIZE, 1, kMoveReach);
        } else if (threat[cell]) {
            TileFrame(cell / MAP_SIZE, cell % MAP_SIZE, 1, kAttackReach);
        }
    }
}

Rgb ShareColour(const Character& c) {
    // 64-bit products cannot overflow, and a maximum of zero or less counts as 1. With a maximum
    // of 40, 21 is healthy, 20 down to 11 wounded, 10 and below critical.
    const int64_t hp = c.hp, max = c.maxHp > 0 ? c.maxHp : 1;
    if (hp * 2 > max) return kHealthy;
    if (hp * 4 > max) return kWounded;
    return kCritical;
}

void HitPointBar(const Character& c) {
    // Taken from the pixel position and not from the tile, so the bar stays with a character drawn
    // between two tiles.
    const int x = static_cast<int>(c.pixelX - int64_t{ScrollX} * TILE_SIZE) + kBarLeft;
    const int y = static_cast<int>(c.pixelY - int64_t{ScrollY} * TILE_SIZE) + kBarTop;
    if (x < -TILE_SIZE || x > SCREEN_SIZE || y < -TILE_SIZE || y > SCREEN_SIZE) return;
    // One pixel larger on each side: it makes the border and also shows through as the lost part
    // of the bar.
    Box(x - 1, y - 1, kBarWidth + 2, kBarHeight + 2, kBlack);
    const int64_t max = c.maxHp > 0 ? c.maxHp : 1;
    // Rounded up, so a character with any hit points left shows at least one pixel: 1 of 100 gives
    // (44 + 99) / 100 = 1. Hit points above the maximum are cut to a full bar.
    int64_t filled = c.hp <= 0 ? 0 : (int64_t{c.hp} * kBarWidth + max - 1) / max;
    if (filled > kBarWidth) filled = kBarWidth;
    Box(x, y, static_cast<int>(filled), kBarHeight, ShareColour(c));
}

const char* SpellName(int32_t spell) {
    static const char* const kNames[] = {"Spell",    "Incinerate", "Disrupt",
                                         "Dissolve", "Shockblade", "Pierce"};
    // Any code outside 1 to 5 gets the plain word "Spell".
    return spell >= 1 && spell <= 5 ? kNames[spell] : kNames[0];
}

// The cursor's tile on the screen is in the left (top) half: panels go to the other half.
bool CursorLeft() {
    return TileOnScreen(MapCursor.GetColumn(), ScrollX) < SCREEN_SIZE / 2;
}
bool CursorHigh() {
    return TileOnScreen(MapCursor.GetRow(), ScrollY) < SCREEN_SIZE / 2;
}

void DrawForecast() {
    const ShownForecast f = ForecastUnderCursor();
    if (!f.shown) return;
    std::string lines[4];
    char text[64];
    std::snprintf(text, sizeof text, "%s: %d damage",
                  f.spell ? SpellName(RosterOf(f.side)[f.actor].spell) : "Attack", f.damage);
    lines[0] = text;
    if (f.targetFalls) {
        lines[1] = "Target falls";
    } else {
        std::snprintf(text, sizeof text, "Target: %d to %d HP", f.targetHpBefore, f.targetHpAfter);
        lines[1] = text;
    }
    // Three lines without a counter-attack, four with one; the panel's height follows from it.
    int count = 3;
    if (!f.countered) {
        lines[2] = "No counter-attack";
    } else {
        std::snprintf(text, sizeof text, "Counter: %d damage", f.counterDamage);
        lines[2] = text;
        if (f.actorFalls) {
            lines[3] = "Attacker falls";
        } else {
            std::snprintf(text, sizeof text, "Attacker: %d to %d HP", f.actorHpBefore,
                          f.actorHpAfter);
            lines[3] = text;
        }
        count = 4;
    }
    // Wide enough for three-digit hit points: "Attacker: 100 to 100 HP" has 23 characters.
    constexpr int kColumns = 24;
    const int width = kColumns * GLYPH_ADVANCE + 2 * kPadding;
    const int height = count * LINE_HEIGHT + 2 * kPadding - 4;
    const int x = CursorLeft() ? SCREEN_SIZE - width - 6 : 6;
    const int y = CursorHigh() ? SCREEN_SIZE - kNoticeBand - height - 4 : kNoticeBand + 4;
    TextPanel(x, y, lines, count, kColumns);
}

void DrawTurnLine() {
    const std::string line = TurnLine();
    if (line.empty()) return;
    const int columns = static_cast<int>(line.size());
    const int height = LINE_HEIGHT + 2 * kPadding - 4;
    // At the top, or at the bottom while the cursor is on the top row of the view.
    const bool top = MapCursor.GetRow() > ScrollY;
    const int y = top ? (NoticeText(NoticePlace::Top).empty() ? 4 : kNoticeBand + 2)
                      : SCREEN_SIZE - height - 4 -
                            (NoticeText(NoticePlace::Bottom).empty() ? 0 : kNoticeBand);
    TextPanel(4, y, &line, 1, columns);
}

constexpr int kMenuHeight = 4 * MENU_ITEM_HEIGHT;

bool Overlap(int x, int y, int w, int h, int x2, int y2, int w2, int h2) {
    // Boxes that merely share an edge do not overlap. A box of 1 by 1 makes this a test for a
    // point.
    return x < x2 + w2 && x2 < x + w && y < y2 + h2 && y2 < y + h;
}

// How much of the field a box of w x h at (x, y) would hide from `side`: an opponent counts far
// more than an ally.
int CoveredBy(int x, int y, int w, int h, Side side) {
    int covered = 0;
    for (Side s : {FRIENDLY, ENEMY}) {
        for (const Character& c : RosterOf(s)) {
            if (!OnField(c)) continue;
            const int cx = TileOnScreen(c.x, ScrollX), cy = TileOnScreen(c.y, ScrollY);
            // One opponent outweighs seven allies, so a place over several allies is taken before
            // one over a single opponent.
            if (Overlap(x, y, w, h, cx, cy, TILE_SIZE, TILE_SIZE)) covered += s == side ? 1 : 8;
        }
    }
    return covered;
}
int Covered(int x, int y, Side side) {
    return CoveredBy(x, y, AfterMoveMenu.Width(), kMenuHeight, side);
}

// The game's place of the menu, and where the aids draw it; false when no menu is open.
bool MenuPlaces(int* gameX, int* gameY, int* drawnX, int* drawnY) {
    Side side;
    int relative;
    // Both places are set only on true. With the aids hidden they are equal, which leaves drawing
    // and pointer as the game has them.
    if (!SideState(&side, &relative) || relative != STATE_AFTER_MOVE_MENU) return false;
    AfterMoveMenu.ScreenOrigin(ScrollX, ScrollY, gameX, gameY);
    *drawnX = *gameX;
    *drawnY = *gameY;
    if (!AidsShown()) return true;
    // The game's own place sets the score to beat, and only a lower one replaces it, so ties keep
    // the earlier place. If it hides an ally and an opponent (9), a spot over one ally (1) wins,
    // and the search goes on for a 0.
    int best = Covered(*gameX, *gameY, side);
    const int w = AfterMoveMenu.Width();
    const int left = TileOnScreen(AfterMoveMenu.column, ScrollX);
    const int top = TileOnScreen(AfterMoveMenu.row, ScrollY);
    // Beside the character first, either side, then level with its feet, below, above.
    for (int y : {top, top + TILE_SIZE - kMenuHeight, top + TILE_SIZE, top - kMenuHeight}) {
        for (int x : {left + TILE_SIZE, left - w}) {
            if (best == 0) return true;
            // A place that would leave the window is passed over, even if it covers nobody.
            if (x < 0 || y < 0 || x + w > SCREEN_SIZE || y + kMenuHeight > SCREEN_SIZE) continue;
            const int covered = Covered(x, y, side);
            if (covered < best) {
                best = covered;
                *drawnX = x;
                *drawnY = y;
            }
        }
    }
    return true;
}

}  // namespace

void SetAidsShown(bool shown) {
    View().shown = shown;
}
bool AidsShown() {
    return View().shown;
}
void SetDangerZoneShown(bool shown) {
    View().danger = shown;
}
bool DangerZoneShown() {
    return View().danger;
}

void MenuOrigin(int* sx, int* sy) {
    int gameX = 0, gameY = 0;
    // With no menu open, fall back to the place worked out from the menu's stored column and row.
    if (!MenuPlaces(&gameX, &gameY, sx, sy)) AfterMoveMenu.ScreenOrigin(ScrollX, ScrollY, sx, sy);
}

void MapPointerThroughAids(int16_t* x, int16_t* y) {
    int gameX = 0, gameY = 0, drawnX = 0, drawnY = 0;
    if (!MenuPlaces(&gameX, &gameY, &drawnX, &drawnY)) return;
    if (gameX == drawnX && gameY == drawnY) return;
    const int w = AfterMoveMenu.Width();
    // The drawn menu is tested first because the two places can overlap, and a point in both
    // belongs to the menu the player sees. With the game's left edge at 300 and the drawn one at
    // 120, x 130 becomes 310.
    if (Overlap(*x, *y, 1, 1, drawnX, drawnY, w, kMenuHeight)) {
        *x = static_cast<int16_t>(*x - drawnX + gameX);
        *y = static_cast<int16_t>(*y - drawnY + gameY);
    } else if (Overlap(*x, *y, 1, 1, gameX, gameY, w, kMenuHeight)) {
        *x = -1;
        *y = -1;
    }
}

int PanelTop(const Character& character, Side side, int panelHeight) {
    if (!AidsShown()) return 0;
    const int bottom = SCREEN_SIZE - panelHeight;
    // The character described counts most: the panel is about it, and it should stay in view.
    auto cost = [&](int y) {
        // The full window width is tested, so only the rows under the panel matter.
        int covered = CoveredBy(0, y, SCREEN_SIZE, panelHeight, side);
        if (OnField(character) &&
            Overlap(0, y, SCREEN_SIZE, panelHeight, TileOnScreen(character.x, ScrollX),
                    TileOnScreen(character.y, ScrollY), TILE_SIZE, TILE_SIZE))
            covered += 16;
        // The extra 16 weighs as much as two opponents, on top of the character's own share from
        // CoveredBy.
        return covered;
    };
    // A tie stays at the top.
    return cost(bottom) < cost(0) ? bottom : 0;
}

void ResetAids() {
    // The font and the cached pictures are kept, as they do not depend on the switches.
    AidsView& v = View();
    v.shown = false;
    v.danger = false;
}

ShownForecast ForecastUnderCursor() {
    ShownForecast f;
    Side side;
    int relative;
    // Each early return hands back the default forecast, whose `shown` is false, so DrawForecast
    // draws nothing.
    if (!SideState(&side, &relative)) return f;
    if (relative != STATE_CHOOSE_ATTACK_TARGET && relative != STATE_CHOOSE_SPELL_TARGET) return f;
    const Side other = Opposite(side);
    const rules::Battle battle = BattleNow();
    const int actor = SelectedOf(side);
    // The selected index may lie outside the roster; it is checked before it is used on the units.
    if (actor < 0 || actor >= ROSTER_SIZE) return f;
    const rules::Unit& a = battle.units[side][actor];
    // The target Enter would take: the first opponent on the cursor's tile, in the action's
    // reach, as the target step judges it.
    const int target = rules::IndexAt(battle, other, MapCursor.GetColumn(), MapCursor.GetRow());
    if (target < 0) return f;
    const rules::Unit& t = battle.units[other][target];
    const int d = rules::Distance(a.x, a.y, t.x, t.y);
    f.spell = relative == STATE_CHOOSE_SPELL_TARGET;
    if (f.spell ? !rules::SpellTargetInReach(a.spell, d)
                : !rules::AttackTargetInReach(a.attackRange, d)) {
        return f;
    }
    // What Enter would do, carried out on a copy: the hit points after and who falls are read
    // from the battle it leaves (a character already below what a blow leaves keeps its own).
    rules::Battle after = battle;
    // The order names the tile the actor already stands on, so only the blow or spell is played
    // out. `battle` must stay unchanged, as `a` and `t` refer into it and supply the hit points
    // before.
    const rules::Events events = rules::Apply(
        after, {actor, a.x, a.y, f.spell ? rules::Action::Magic : rules::Action::Attack, target});
    f.side = side;
    f.actor = actor;
    f.target = target;
    f.targetHpBefore = t.hp;
    f.actorHpBefore = a.hp;
    for (const rules::Event& e : events) {
        if (e.kind == rules::EventKind::Struck || e.kind == rules::EventKind::Cast) {
            // Set only when the rules report a blow or a cast; an order that brings neither shows
            // no panel.
            f.shown = true;
            f.damage = e.amount;
        } else if (e.kind == rules::EventKind::Countered) {
            f.countered = true;
            f.counterDamage = e.amount;
        }
    }
    f.targetHpAfter = after.units[other][target].hp;
    f.targetFalls = after.units[other][target].removed;
    f.actorHpAfter = after.units[side][actor].hp;
    f.actorFalls = after.units[side][actor].removed;
    return f;
}

std::string TurnLine() {
    Side side;
    int relative;
    if (!SideState(&side, &relative)) return {};
    switch (relative) {
        case STATE_FRIENDLY_PANEL:
        case STATE_ENEMY_PANEL:
        case STATE_OWN_PANEL:
        case STATE_END_OF_TURN:
        case STATE_RESULT:
        case STATE_RESULT_MENU:
        case STATE_ESCAPE_MENU:
            return {};
        default:
            break;
    }
    int toAct = 0;
    // Removed characters and those off the map do not count, even if they are not marked done.
    for (const Character& c : RosterOf(side)) toAct += OnField(c) && !c.done ? 1 : 0;
    char text[64];
    const char* name = side == FRIENDLY ? "Friendly" : "Enemy";
    if (toAct == 0) {
        std::snprintf(text, sizeof text, "%s turn %d: End Turn is next", name, TurnCount);
    } else {
        std::snprintf(text, sizeof text, "%s turn %d: %d to act", name, TurnCount, toAct);
    }
    return text;
}

void DrawAidsOnTiles() {
    if (!AidsShown()) return;
    Side side;
    int relative;
    if (!SideState(&side, &relative)) return;
    if (relative != STATE_IDLE && relative != STATE_CHOOSE_DESTINATION) return;
    const Side other = Opposite(side);
    const rules::Battle battle = BattleNow();
    if (DangerZoneShown()) {
        uint8_t zone[MAP_CELLS] = {};
        for (int i = 0; i < ROSTER_SIZE; ++i) {
            // The roster and the battle's units share the same index, so the roster check decides
            // which unit is searched.
            if (!OnField(RosterOf(other)[i])) continue;
            uint8_t move[MAP_CELLS];
            ThreatOf(battle, other, i, move, zone);
        }
        for (int cell = 0; cell < MAP_CELLS; ++cell) {
            // Inset 6 keeps this frame clear of the reach frame at inset 1, which covers pixels 1
            // to 3, so a tile can show both.
            if (zone[cell]) TileFrame(cell / MAP_SIZE, cell % MAP_SIZE, 6, kDanger);
        }
    }
    // The danger zone stays while a destination is chosen; the reach of the opponent under the
    // cursor is for the idle step only.
    if (relative != STATE_IDLE) return;
    const int under = rules::IndexAt(battle, other, MapCursor.GetColumn(), MapCursor.GetRow());
    if (under < 0) return;
    uint8_t move[MAP_CELLS];
    uint8_t threat[MAP_CELLS] = {};
    ThreatOf(battle, other, under, move, threat);
    DrawReach(move, threat);
}

void DrawAidsOnCharacters() {
    // Needs its own test for the help screen, since unlike the other layers it does not go through
    // SideState.
    if (!AidsShown() || GameState == STATE_HELP) return;
    for (Side side : {FRIENDLY, ENEMY}) {
        for (const Character& c : RosterOf(side)) {
            if (OnField(c)) HitPointBar(c);
        }
    }
}

void DrawAidsPanels() {
    if (!AidsShown()) return;
    DrawForecast();
    // Drawn after the forecast, so the turn line lies on top wherever the two panels touch.
    DrawTurnLine();
}
