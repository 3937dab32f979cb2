#include "character.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "board.h"
#include "step_events.h"
#include "windx.h"

namespace {

constexpr int32_t kWalkSpeed = 2;       // pixels per frame
constexpr int32_t kAcrossHop = 2;       // pixels, every 4th frame of a step across
constexpr int32_t kUpDownHop = 3;       // pixels, every 4th frame of a step up or down
constexpr int32_t kIdleBobPeriod = 20;  // frames between idle bob moves
constexpr int32_t kDonePicture = 4;

// Column and row change of each direction code of a route.
struct StepDelta {
    int32_t dx, dy;
};
constexpr StepDelta kStepDeltas[4] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};

// Counting on past the 32-bit limit wraps instead of overflowing.
int32_t NextCount(int32_t count) {
    return static_cast<int32_t>(static_cast<uint32_t>(count) + 1u);
}

// A roster may place a character anywhere; a position far off the map wraps rather than
// overflow.
int32_t TilePixels(int32_t tile) {
    return static_cast<int32_t>(static_cast<uint32_t>(tile) * uint32_t{TILE_SIZE});
}

// The hop of a walking bob: down on every 8th frame, up on the other 4th frames.
int32_t Hop(int32_t frame, int32_t size) {
    if (frame % 4 != 0) return 0;
    return frame % 8 == 0 ? size : -size;
}

int32_t Toward(int32_t from, int32_t to, int32_t step) {
    const int64_t gap = int64_t{to} - from;
    if (gap > step) return from + step;
    if (gap < -step) return from - step;
    return to;
}

// Where map pixels land in the window; far-off positions are held to the int range, where
// the drawing routines' clipping drops them.
int ScreenPosition(int32_t pixels, int32_t scroll) {
    const int64_t p = int64_t{pixels} - int64_t{scroll} * TILE_SIZE;
    return static_cast<int>(std::clamp<int64_t>(p, INT32_MIN, INT32_MAX));
}

}  // namespace

void Character::SetColumn(int32_t c) {
    x = c;
    pixelX = TilePixels(c);
}

void Character::SetRow(int32_t r) {
    y = r;
    pixelY = TilePixels(r);
}

void Character::PlaceAt(int32_t c, int32_t r) {
    SetColumn(c);
    SetRow(r);
}

void Character::SetDone(bool flag) {
    done = flag;
    facing = flag ? kDonePicture : 0;
}

void Character::SetRemoved(bool flag) {
    removed = flag;
    if (flag) PlaceAt(-1, -1);
}

void Character::IdleBob() {
    if (done) return;
    frameCounter = NextCount(frameCounter);
    if (frameCounter % kIdleBobPeriod != 0) return;
    pixelY += frameCounter % (2 * kIdleBobPeriod) == 0 ? 1 : -1;
}

bool Character::StepToward(int32_t tx, int32_t ty) {
    const int32_t targetX = TilePixels(tx);
    const int32_t targetY = TilePixels(ty);
    frameCounter = NextCount(frameCounter);
    if (pixelX != targetX) {
        // Across first; the hop may leave a vertical offset that the branch below works off.
        facing = pixelX < targetX ? 3 : 1;
        pixelX = Toward(pixelX, targetX, kWalkSpeed);
        pixelY += Hop(frameCounter, kAcrossHop);
        return false;
    }
    if (pixelY != targetY) {
        const bool down = pixelY < targetY;
        facing = down ? 0 : 2;
        pixelY += (down ? kWalkSpeed : -kWalkSpeed) + Hop(frameCounter, kUpDownHop);
        // Only overshooting is limited; a hop against the direction of travel is kept.
        if (down && pixelY > targetY) pixelY = targetY;
        if (!down && pixelY < targetY) pixelY = targetY;
        return false;
    }
    PlaceAt(tx, ty);
    return true;
}

bool Character::WalkRoute(int32_t dx, int32_t dy, std::deque<int>& route) {
    if (x == dx && y == dy && pixelX == TilePixels(dx) && pixelY == TilePixels(dy)) {
        facing = 0;
        return true;
    }
    if (!StepToward(x, y)) return false;
    // A route that runs out short of the destination cannot lead on: the walk ends here.
    if (route.empty()) {
        facing = 0;
        return true;
    }
    const int code = route.back();
    route.pop_back();
    if (code >= 0 && code < 4) {
        const int32_t fromX = x, fromY = y;
        x += kStepDeltas[code].dx;
        y += kStepDeltas[code].dy;
        TellStep(StepEventKind::WalkedOffTile, fromX, fromY, x, y);
    }
    return false;
}

void Character::Draw(int32_t scrollColumn, int32_t scrollRow) {
    if (removed || facing < 0 || facing > kDonePicture) return;
    Tavrik.DrawMasked(ScreenPosition(pixelX, scrollColumn), ScreenPosition(pixelY, scrollRow),
                      &pictures[facing]);
}

void Character::VisitFields(GameStateVisitor& v, const char* roster, int index) const {
    char owner[48];
    std::snprintf(owner, sizeof owner, "%s[%d]", roster, index);
    VisitField(v, owner, "x", x);
    VisitField(v, owner, "y", y);
    VisitField(v, owner, "pixelX", pixelX);
    VisitField(v, owner, "pixelY", pixelY);
    VisitField(v, owner, "facing", facing);
    VisitField(v, owner, "frameCounter", frameCounter);
    VisitField(v, owner, "name", name);
    VisitField(v, owner, "title", title);
    VisitField(v, owner, "hp", hp);
    VisitField(v, owner, "maxHp", maxHp);
    VisitField(v, owner, "mp", mp);
    VisitField(v, owner, "maxMp", maxMp);
    VisitField(v, owner, "attack", attack);
    VisitField(v, owner, "defense", defense);
    VisitField(v, owner, "skill", skill);
    VisitField(v, owner, "moveRange", moveRange);
    VisitField(v, owner, "attackRange", attackRange);
    VisitField(v, owner, "spell", spell);
    VisitField(v, owner, "done", done);
    VisitField(v, owner, "removed", removed);
}
