#include "map_cursor.h"

#include "board.h"
#include "game_state.h"
#include "key_reader.h"
#include "platform/win_constants.h"
#include "step_events.h"
#include "tiff_loader.h"
#include "windx.h"

namespace {

constexpr const char* kCursorFile = "images\\cursor_2.tif";
constexpr const char* kMarkerFiles[7] = {
    "images\\point.tif",    "images\\cross.tif",  "images\\lineh.tif", "images\\linev.tif",
    "images\\bigcross.tif", "images\\circle.tif", "images\\splat.tif",
};

// The keys in the order they are read, with their armed flag and the move they make.
struct CursorKey {
    int code;
    int32_t MapCursor::*armed;
    int dColumn, dRow;
};
constexpr CursorKey kKeys[6] = {
    {win::VK_LEFT, &MapCursor::leftArmed, -1, 0},   {win::VK_RIGHT, &MapCursor::rightArmed, 1, 0},
    {win::VK_UP, &MapCursor::upArmed, 0, -1},       {win::VK_DOWN, &MapCursor::downArmed, 0, 1},
    {win::VK_RETURN, &MapCursor::enterArmed, 0, 0}, {win::VK_ESCAPE, &MapCursor::escapeArmed, 0, 0},
};

int32_t ClampToMap(int32_t v) {
    return v < 0 ? 0 : (v >= MAP_SIZE ? MAP_SIZE - 1 : v);
}

// The view moves one tile towards a cursor outside the 12 it shows.
void Follow(int position, int32_t& scroll) {
    if (position >= scroll + VIEW_TILES) {
        ++scroll;
    } else if (position < scroll) {
        --scroll;
    }
}

}  // namespace

void MapCursor::Init(int startColumn, int startRow) {
    column = startColumn;
    row = startRow;
    for (const CursorKey& key : kKeys) this->*key.armed = 0;
    TiffLoader loader;
    loader.Load(kCursorFile, &cursorImage, DRAW_MASKED);
    for (int i = 0; i < 7; ++i) loader.Load(kMarkerFiles[i], &markerImages[i], DRAW_MASKED);
}

// Every key accepted in the call takes effect; the last one in reading order is reported.
// The clamp comes after all moves, so a press at the border still reports its code.
int MapCursor::Update() {
    const int32_t wasColumn = column, wasRow = row;
    int accepted = 0;
    for (const CursorKey& key : kKeys) {
        if (!KeyPressed(key.code, this->*key.armed)) continue;
        column += key.dColumn;
        row += key.dRow;
        accepted = key.code;
    }
    column = ClampToMap(column);
    row = ClampToMap(row);
    if (column != wasColumn || row != wasRow) TellStep(StepEventKind::CursorMoved);
    return accepted;
}

void MapCursor::Draw(int scrollColumn, int scrollRow) {
    Tavrik.DrawMasked(TileOnScreen(column, scrollColumn), TileOnScreen(row, scrollRow),
                      &cursorImage);
}

void MapCursor::DrawMarker(int marker, int scrollColumn, int scrollRow) {
    if (marker < 0 || marker >= 7) return;
    Tavrik.DrawMasked(TileOnScreen(column, scrollColumn), TileOnScreen(row, scrollRow),
                      &markerImages[marker]);
}

void FollowCursor() {
    Follow(MapCursor.GetColumn(), ScrollX);
    Follow(MapCursor.GetRow(), ScrollY);
}

void MapCursor::VisitFields(GameStateVisitor& v) const {
    VisitField(v, "MapCursor", "upArmed", upArmed);
    VisitField(v, "MapCursor", "downArmed", downArmed);
    VisitField(v, "MapCursor", "leftArmed", leftArmed);
    VisitField(v, "MapCursor", "rightArmed", rightArmed);
    VisitField(v, "MapCursor", "enterArmed", enterArmed);
    VisitField(v, "MapCursor", "escapeArmed", escapeArmed);
    VisitField(v, "MapCursor", "column", column);
    VisitField(v, "MapCursor", "row", row);
}
