#include "attribute_panel.h"

#include <cstdio>
#include <cstring>

#include "board.h"
#include "key_reader.h"
#include "spells.h"
#include "tiff_loader.h"
#include "windx.h"

namespace {

constexpr int kTextLeft = 160;
constexpr int kLineHeight = 20;
constexpr int kNumberSize = 12;  // "-2147483648" and the terminator

struct PanelLabel {
    int y;
    const char* text;
};

constexpr PanelLabel kLabels[] = {
    {20, "HP"},
    {40, "MP"},
    {60, "Attack"},
    {80, "Defense"},
    {100, "Skill"},
    {120, "Movement Range"},
    {140, "Attack Range"},
    {160, "Magic"},
};

// The single values, one per line from y = 60 down.
constexpr int32_t Character::*kSingleValues[] = {
    &Character::attack,    &Character::defense,     &Character::skill,
    &Character::moveRange, &Character::attackRange,
};
constexpr int kSingleCount = sizeof kSingleValues / sizeof kSingleValues[0];
constexpr int kFirstSingleY = 60;
constexpr int kSpellY = 160;
// The background: ten tiles across from the text column, three down; the last is clipped.
constexpr int kBackgroundColumns = 10;
constexpr int kBackgroundRows = 3;

// What one frame shows, copied from the character first so that the drawing below reads
// nothing the game may change and the texts are terminated whatever the record holds.
struct PanelCopy {
    char name[CHARACTER_TEXT_SIZE];
    char title[CHARACTER_TEXT_SIZE];
    int32_t hp, maxHp, mp, maxMp;
    int32_t single[kSingleCount];
    int32_t spell;
};

void CopyText(char (&to)[CHARACTER_TEXT_SIZE], const char (&from)[CHARACTER_TEXT_SIZE]) {
    std::snprintf(to, sizeof to, "%.*s", CHARACTER_TEXT_SIZE - 1, from);
}

void CopyCharacter(const Character& c, PanelCopy& copy) {
    CopyText(copy.name, c.name);
    CopyText(copy.title, c.title);
    copy.hp = c.hp;
    copy.maxHp = c.maxHp;
    copy.mp = c.mp;
    copy.maxMp = c.maxMp;
    for (int i = 0; i < kSingleCount; ++i) copy.single[i] = c.*kSingleValues[i];
    copy.spell = c.spell;
}

// A text of n characters ends 15 pixels before the window's right edge: x = 720 - (n + 1) * 15.
int RightAligned(int length) {
    return SCREEN_SIZE - (length + 1) * GLYPH_ADVANCE;
}

void DrawRight(BitmapFont& font, const char* text, int y) {
    font.DrawText(text, RightAligned(static_cast<int>(std::strlen(text))), y, SCREEN_SIZE);
}

void DrawValue(BitmapFont& font, int32_t value, int y) {
    char digits[kNumberSize];
    std::snprintf(digits, sizeof digits, "%d", static_cast<int>(value));
    DrawRight(font, digits, y);
}

// "current/maximum" as one right-aligned run: the maximum at the right, the slash one
// character before it, the current value ending just before the slash.
void DrawRatio(BitmapFont& font, int32_t current, int32_t maximum, int y) {
    char low[kNumberSize];
    char high[kNumberSize];
    const int lowLength = std::snprintf(low, sizeof low, "%d", static_cast<int>(current));
    const int highLength = std::snprintf(high, sizeof high, "%d", static_cast<int>(maximum));
    const int highX = RightAligned(highLength);
    const int slashX = highX - GLYPH_ADVANCE;
    font.DrawText(high, highX, y, SCREEN_SIZE);
    font.DrawText("/", slashX, y, SCREEN_SIZE);
    font.DrawText(low, slashX - lowLength * GLYPH_ADVANCE, y, SCREEN_SIZE);
}

}  // namespace

void AttributePanel::Init() {
    enterArmed = 0;
    escapeArmed = 0;
    TiffLoader loader;
    loader.Load("images\\deepwater.tif", &backgroundImage, DRAW_SOLID);
    font.Load();
}

// Escape is checked last, so it wins when both are accepted in one call.
int AttributePanel::Update() {
    return EnterOrEscape(enterArmed, escapeArmed);
}

void AttributePanel::Draw(const Character& character, int top) {
    PanelCopy shown;
    CopyCharacter(character, shown);
    for (int r = 0; r < kBackgroundRows; ++r) {
        for (int c = 0; c < kBackgroundColumns; ++c) {
            Tavrik.DrawSolid(kTextLeft + c * TILE_SIZE, top + r * TILE_SIZE, &backgroundImage);
        }
    }
    // The drawing routines take a writable picture but only read it.
    Tavrik.DrawSolid(0, top, const_cast<Image*>(&character.pictures[PORTRAIT]));
    font.DrawText(shown.name, kTextLeft, top, SCREEN_SIZE);
    DrawRight(font, shown.title, top);
    for (const PanelLabel& label : kLabels)
        font.DrawText(label.text, kTextLeft, top + label.y, SCREEN_SIZE);
    DrawRatio(font, shown.hp, shown.maxHp, top + kLineHeight);
    DrawRatio(font, shown.mp, shown.maxMp, top + 2 * kLineHeight);
    for (int i = 0; i < kSingleCount; ++i) {
        DrawValue(font, shown.single[i], top + kFirstSingleY + i * kLineHeight);
    }
    DrawRight(font, SpellPanelText(shown.spell), top + kSpellY);
}

int AttributePanel::Height() {
    return kBackgroundRows * TILE_SIZE;
}

void AttributePanel::VisitFields(GameStateVisitor& v) const {
    VisitField(v, "AttributePanel", "enterArmed", enterArmed);
    VisitField(v, "AttributePanel", "escapeArmed", escapeArmed);
}
