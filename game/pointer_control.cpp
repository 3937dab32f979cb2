#include "pointer_control.h"

#include "after_move_menu.h"
#include "board.h"
#include "escape_menu.h"
#include "game_state.h"
#include "map_cursor.h"
#include "step_events.h"
#include "turn_states.h"

namespace {

constinit PointerMemory g_pointer;

bool OverPicture(int x, int y) {
    return x >= 0 && y >= 0 && x < SCREEN_SIZE && y < SCREEN_SIZE;
}

// The state relative to its side's first state; -1 for the help screen and unused values.
int RelativeState() {
    if (GameState >= 0 && GameState < ENEMY_STATES) return GameState;
    if (GameState >= ENEMY_STATES && GameState < 2 * ENEMY_STATES) return GameState - ENEMY_STATES;
    return -1;
}

// The states in which the arrows move the cursor and the view follows it.
bool CursorFollowed(int relative) {
    return relative == STATE_IDLE || relative == STATE_CHOOSE_DESTINATION ||
           relative == STATE_CHOOSE_ATTACK_TARGET || relative == STATE_CHOOSE_SPELL_TARGET;
}

// The cursor put on a tile by the pointer; the step's observers hear of a move.
void MoveCursorTo(int column, int row) {
    if (column != MapCursor.column || row != MapCursor.row) {
        TellStep(StepEventKind::CursorMoved);
    }
    MapCursor.column = column;
    MapCursor.row = row;
}

void PlaceCursor(int column, int row) {
    if (column != g_pointer.column || row != g_pointer.row) g_pointer.edgeFrames = 0;
    MoveCursorTo(column, row);
    g_pointer.column = column;
    g_pointer.row = row;
}

// Which way the view may scroll from the visible tile v when the view starts at `scroll`: out
// of an edge tile, where the map goes on beyond it.
int EdgeDirection(int v, int scroll) {
    if (v == 0 && scroll > 0) return -1;
    if (v == VIEW_TILES - 1 && scroll + VIEW_TILES < MAP_SIZE) return 1;
    return 0;
}

// While the pointer rests on an edge tile and still has the cursor there, the cursor steps one
// tile out of the view every POINTER_EDGE_FRAMES frames; the view follows it, and the pointer,
// which stays where it is, is over the cursor's new tile again.
void ScrollAtEdge(int x, int y) {
    const int vx = x / TILE_SIZE, vy = y / TILE_SIZE;
    const bool owned = MapCursor.column == g_pointer.column && MapCursor.row == g_pointer.row &&
                       ScrollX + vx == g_pointer.column && ScrollY + vy == g_pointer.row;
    const int dx = EdgeDirection(vx, ScrollX), dy = EdgeDirection(vy, ScrollY);
    if (!owned || (dx == 0 && dy == 0)) {
        g_pointer.edgeFrames = 0;
        return;
    }
    if (++g_pointer.edgeFrames < POINTER_EDGE_FRAMES) return;
    g_pointer.edgeFrames = 0;
    MoveCursorTo(MapCursor.column + dx, MapCursor.row + dy);
    g_pointer.column = MapCursor.column;
    g_pointer.row = MapCursor.row;
}

// A menu's highlight put on an item by the pointer; the step's observers hear of a move.
template <class Menu>
void SelectTelling(Menu& menu, int item, int which) {
    const int was = menu.GetSelection();
    menu.Select(item);
    if (menu.GetSelection() != was) TellStep(StepEventKind::MenuMoved, which);
}

// Acts on the pointer over the picture; returns whether a left press here is Enter.
bool ActOnState(int x, int y, bool moved, bool leftPress) {
    const int relative = RelativeState();
    if (CursorFollowed(relative)) {
        if (moved || leftPress) PlaceCursor(ScrollX + x / TILE_SIZE, ScrollY + y / TILE_SIZE);
        ScrollAtEdge(x, y);
        return leftPress;
    }
    g_pointer.edgeFrames = 0;
    if (relative == STATE_AFTER_MOVE_MENU) {
        const int item = AfterMoveMenu.ItemAt(x, y, ScrollX, ScrollY);
        if (moved || leftPress) SelectTelling(AfterMoveMenu, item, 0);
        return leftPress && AfterMoveMenu.Available(item);
    }
    if (relative == STATE_ESCAPE_MENU || relative == STATE_RESULT_MENU) {
        const int item = EscapeMenu.ItemAt(x, y);
        if (moved || leftPress) SelectTelling(EscapeMenu, item, 1);
        return leftPress && EscapeMenu.Available(item);
    }
    // Help, panels, the banner, the result screen: a click anywhere is Enter. During a walk or an
    // exchange Enter does nothing, and so does a click.
    return leftPress;
}

}  // namespace

void ApplyPointer(const PointerInput& pointer, uint8_t* keys) {
    PointerMemory& m = g_pointer;
    const bool over = OverPicture(pointer.x, pointer.y);
    // Only motion acts: a pointer resting where it was moves nothing.
    const bool moved = over && (pointer.x != m.x || pointer.y != m.y);
    const bool leftPress = over && pointer.left && !m.left;
    const bool rightPress = over && pointer.right && !m.right;
    m.x = pointer.x;
    m.y = pointer.y;
    m.left = pointer.left;
    m.right = pointer.right;
    if (!pointer.left) m.enter = 0;
    if (!pointer.right) m.escape = 0;
    if (rightPress) m.escape = 1;
    if (over) {
        if (ActOnState(pointer.x, pointer.y, moved, leftPress)) m.enter = 1;
    } else {
        m.edgeFrames = 0;
    }
    if (m.enter) keys[win::VK_RETURN] = 1;
    if (m.escape) keys[win::VK_ESCAPE] = 1;
}

void ResetPointerControl() {
    g_pointer = PointerMemory{};
}

const PointerMemory& PointerControlMemory() {
    return g_pointer;
}
