#include "turn_banner.h"

#include "tiff_loader.h"
#include "windx.h"

void TurnBanner::Init(int s) {
    side = s;
    enterArmed = 0;
    TiffLoader loader;
    loader.Load("images\\playerturn.tif", &playerTurnImage, DRAW_MASKED);
    loader.Load("images\\enemyturn.tif", &enemyTurnImage, DRAW_MASKED);
}

// Unlike the other readers this one keeps answering true while Enter stays down once armed:
// the state machine leaves the banner on the first true, so only that one counts.
bool TurnBanner::Confirm() {
    if (!Tavrik.IsKeyDown(win::VK_RETURN)) {
        enterArmed = 1;
        return false;
    }
    return enterArmed != 0;
}

void TurnBanner::Draw() {
    Tavrik.DrawMasked(200, 300, side == 0 ? &playerTurnImage : &enemyTurnImage);
}

void TurnBanner::VisitFields(GameStateVisitor& v) const {
    VisitField(v, "TurnBanner", "enterArmed", enterArmed);
    VisitField(v, "TurnBanner", "side", side);
}
