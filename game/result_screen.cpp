/*
 * Builds plain coloured rectangles once, then stacks them with text into the panel shown when a
 * match is over. Init has to run before Draw: it fills the images in the display's pixel format
 * and loads the font. Draw takes the outcome, turn, damage totals and rosters straight from their
 * globals and stores nothing, so the panel follows whatever they hold at that moment. Update is
 * separate from drawing and only reads keys.
 */
#include "result_screen.h"

#include <cstdio>
#include <cstring>

#include "battle_result.h"
#include "board.h"
#include "key_reader.h"
#include "pixel_format.h"
#include "roster.h"
#include "windx.h"

namespace {

// A panel of 600 x 460 in the middle of the window, a title band across its top and one
// column per side below it; texts in the font's 15 x 20 cells.
constexpr int kLeft = 60, kTop = 130, kWidth = 600, kHeight = 460;
constexpr int kEdge = 4;
constexpr int kHeaderHeight = 56;
constexpr int kTrimHeight = 3;
constexpr int kColumnLeft[2] = {90, 390};  // Friendly, Enemy
// Two rows of four have to end above the count text at 404, which leaves 126 pixels: tiles of at
// most 63.
constexpr int kPicturesTop = 278;
constexpr int kPicturesPerRow = 4;
constexpr int kKeysTrimY = 500;
constexpr int kCell = 15;

struct Rgb {
    int32_t r, g, b;
};
// The banner's colours: its blue and red cloth, its gold trim; grey when nobody won.
constexpr Rgb kGold{236, 190, 70};
constexpr Rgb kBody{14, 18, 32};
constexpr Rgb kHeaders[3] = {{52, 100, 214}, {200, 40, 44}, {96, 96, 104}};

// 8-bit components scaled to the display's own ranges (5-6-5 or 5-5-5).
void Paint(Image* image, int width, int height, Rgb c) {
    image->Create(width, height, DRAW_SOLID);
    // Shifting drops the low bits the display cannot hold: in 5-6-5 gold's 236, 190, 70 become 29,
    // 47, 8. The bit counts must be known by now and not exceed 8.
    image->Fill(c.r >> (8 - redBits), c.g >> (8 - greenBits), c.b >> (8 - blueBits));
}

int HeaderIndex() {
    if (MatchOutcome == MATCH_FRIENDLY_WON) return 0;
    if (MatchOutcome == MATCH_ENEMY_WON) return 1;
    return 2;
}

int Centred(const char* text) {
    return SCREEN_SIZE / 2 - static_cast<int>(std::strlen(text)) * kCell / 2;
}

const char* Plural(int32_t n, const char* one, const char* many) {
    return n == 1 ? one : many;
}

}  // namespace

void ResultScreen::Init() {
    enterArmed = 0;
    escapeArmed = 0;
    Paint(&frameImage, kWidth, kHeight, kGold);
    Paint(&bodyImage, kWidth - 2 * kEdge, kHeight - 2 * kEdge, kBody);
    for (int i = 0; i < 3; ++i) {
        Paint(&headerImages[i], kWidth - 2 * kEdge, kHeaderHeight, kHeaders[i]);
    }
    Paint(&trimImage, kWidth - 2 * kEdge, kTrimHeight, kGold);
    font.Load();
}

int ResultScreen::Update() {
    return EnterOrEscape(enterArmed, escapeArmed);
}

void ResultScreen::Draw() {
    const int inner = kLeft + kEdge;
    // Painted back to front: the body, inset by 4, leaves the frame showing as a gold edge, and
    // the band and rules go over the body.
    Tavrik.DrawSolid(kLeft, kTop, &frameImage);
    Tavrik.DrawSolid(inner, kTop + kEdge, &bodyImage);
    Tavrik.DrawSolid(inner, kTop + kEdge, &headerImages[HeaderIndex()]);
    Tavrik.DrawSolid(inner, kTop + kEdge + kHeaderHeight, &trimImage);
    Tavrik.DrawSolid(inner, kKeysTrimY, &trimImage);

    char text[64];
    char title[64];
    // Tested first, because a quiet draw would otherwise get the title for a draw with no side
    // left.
    if (DrawnByQuiet()) {
        std::snprintf(title, sizeof title, "Draw: %d turns without damage", QUIET_TURNS_TO_DRAW);
    } else {
        std::snprintf(title, sizeof title, "%s",
                      MatchOutcome == MATCH_FRIENDLY_WON ? "Friendly side wins!"
                      : MatchOutcome == MATCH_ENEMY_WON  ? "Enemy side wins!"
                                                         : "Draw: no side is left");
    }
    font.DrawText(title, Centred(title), kTop + kEdge + 18, SCREEN_SIZE);
    std::snprintf(text, sizeof text, "%s in %d %s", MatchOutcome == MATCH_DRAWN ? "Over" : "Won",
                  DecidedTurn, Plural(DecidedTurn, "turn", "turns"));
    font.DrawText(text, Centred(text), kTop + kEdge + kHeaderHeight + 18, SCREEN_SIZE);

    // side is used as an index and 1 - side as the opponent's, so the two values have to be 0 and
    // 1.
    for (int side = FRIENDLY; side <= ENEMY; ++side) {
        const int x = kColumnLeft[side];
        Roster& roster = RosterOf(static_cast<Side>(side));
        font.DrawText(side == FRIENDLY ? "Friendly" : "Enemy", x, 250, SCREEN_SIZE);
        int left = 0;
        for (Character& c : roster) {
            if (c.removed) continue;
            // Placed by the number drawn so far, not by roster slot, so survivors close up: the
            // fifth goes to column 0 of row 1.
            Tavrik.DrawMasked(x + (left % kPicturesPerRow) * TILE_SIZE,
                              kPicturesTop + (left / kPicturesPerRow) * TILE_SIZE, &c.pictures[0]);
            ++left;
        }
        if (left == 0) font.DrawText("Nobody left", x, kPicturesTop + 20, SCREEN_SIZE);
        std::snprintf(text, sizeof text, "%d of %d left", left, ROSTER_SIZE);
        font.DrawText(text, x, 404, SCREEN_SIZE);
        // What one side took, the other dealt.
        std::snprintf(text, sizeof text, "Damage dealt %d", DamageTaken[1 - side]);
        font.DrawText(text, x, 434, SCREEN_SIZE);
        std::snprintf(text, sizeof text, "Damage taken %d", DamageTaken[side]);
        font.DrawText(text, x, 454, SCREEN_SIZE);
    }

    const char* const keys[] = {"Enter: play this map again", "Escape: menu"};
    // Both lines are centred by the first, longer one, so they share a left edge.
    for (int i = 0; i < 2; ++i) font.DrawText(keys[i], Centred(keys[0]), 520 + 24 * i, SCREEN_SIZE);
}

// Images and font are left out; Init makes them again.
void ResultScreen::VisitFields(GameStateVisitor& v) const {
    VisitField(v, "ResultScreen", "enterArmed", enterArmed);
    VisitField(v, "ResultScreen", "escapeArmed", escapeArmed);
}
