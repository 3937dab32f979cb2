/*
 * Keeps a highlight over four menu items, moves it by key or by item number, and draws the menu
 * beside a character. Init clears both availability flags, so the two availability setters have to
 * run after it, and either one puts the highlight back on the first item that can be chosen.
 * Update turns key presses into highlight moves and returns the key. Draw and ItemAt both take
 * their place from ScreenOrigin, so a click is tested where Draw puts the menu.
 */
#include "after_move_menu.h"

#include <cstdio>

#include "board.h"
#include "key_reader.h"
#include "menu_pictures.h"
#include "step_events.h"
#include "windx.h"

namespace {

// The index here is the item number used by selection, Available and the rows on the screen. A
// text has room for six characters, as itemText holds seven bytes with the terminator.
constexpr const char* kItemTexts[4] = {"Attack", "Magic", "Status", "Rest"};
constexpr int kItemHeight = MENU_ITEM_HEIGHT;

// The highlight opens on the first item that can be chosen: Attack, else Magic, else Status.
int FirstAvailable(bool attack, bool magic) {
    return attack ? 0 : magic ? 1 : 2;
}

// Each step skips an unavailable item; Status and Rest are always there, so the wrap
// always lands on an item that can be chosen.
int StepUp(int selection, bool attack, bool magic) {
    --selection;
    // The checks run from the higher item to the lower. With only Status and Rest on offer, Up
    // from Status goes 2, 1, 0, -1 and wraps to 3.
    if (selection == 1 && !magic) --selection;
    if (selection == 0 && !attack) --selection;
    if (selection == -1) selection = 3;
    return selection;
}

int StepDown(int selection, bool attack, bool magic) {
    ++selection;
    // The wrap comes before the skips, so that a step down from Rest still passes over a missing
    // Attack or Magic: 3, 4, 0, 1, 2.
    if (selection == 4) selection = 0;
    if (selection == 0 && !attack) ++selection;
    if (selection == 1 && !magic) ++selection;
    return selection;
}

}  // namespace

void AfterMoveMenu::Init(int column, int row) {
    SetColumn(column);
    SetRow(row);
    upArmed = downArmed = enterArmed = escapeArmed = 0;
    attackAvailable = magicAvailable = 0;
    selection = 0;
    for (int i = 0; i < 4; ++i) std::snprintf(itemText[i], sizeof itemText[i], "%s", kItemTexts[i]);
    LoadMenuPictures(&backgroundImage, &selectionImage, &unavailableImage);
    font.Load();
}

void AfterMoveMenu::SetColumn(int c) {
    column = c;
    // Map pixels, one tile right of the character; column and pixelX must change together, as
    // ScreenOrigin reads both.
    pixelX = c * TILE_SIZE + TILE_SIZE;
}

void AfterMoveMenu::SetRow(int r) {
    row = r;
    pixelY = r * TILE_SIZE;
}

void AfterMoveMenu::SetAttackAvailable(bool flag) {
    attackAvailable = flag ? 1 : 0;
    // Worked out from both flags, so the two setters may run in either order, but a highlight
    // already moved is lost.
    selection = FirstAvailable(attackAvailable, magicAvailable);
}

void AfterMoveMenu::SetMagicAvailable(bool flag) {
    magicAvailable = flag ? 1 : 0;
    selection = FirstAvailable(attackAvailable, magicAvailable);
}

// The last key accepted in the order Up, Down, Enter, Escape is the one reported.
int AfterMoveMenu::Update() {
    const int32_t was = selection;
    int result = 0;
    if (KeyPressed(win::VK_UP, upArmed)) {
        selection = StepUp(selection, attackAvailable, magicAvailable);
        result = win::VK_UP;
    }
    if (KeyPressed(win::VK_DOWN, downArmed)) {
        selection = StepDown(selection, attackAvailable, magicAvailable);
        result = win::VK_DOWN;
    }
    result = EnterOrEscape(enterArmed, escapeArmed, result);
    // Up and Down accepted in one call can cancel out; then no move is told, though a key is still
    // returned.
    if (selection != was) TellStep(StepEventKind::MenuMoved, 0);
    return result;
}

// Beside a character in the two rightmost visible columns the menu would leave the window,
// so it moves to the character's left; on the bottom row it moves up by one item.
void AfterMoveMenu::ScreenOrigin(int scrollColumn, int scrollRow, int* sx, int* sy) const {
    int x = pixelX;
    int y = pixelY;
    // The shift is a fixed number that does not follow Width().
    if (column >= scrollColumn + 10) x -= 180;
    if (row >= scrollRow + 11) y -= kItemHeight;
    *sx = x - scrollColumn * TILE_SIZE;
    *sy = y - scrollRow * TILE_SIZE;
}

void AfterMoveMenu::Draw(int scrollColumn, int scrollRow) {
    int sx = 0, sy = 0;
    ScreenOrigin(scrollColumn, scrollRow, &sx, &sy);
    DrawAt(sx, sy);
}

void AfterMoveMenu::DrawAt(int sx, int sy) {
    Tavrik.DrawSolid(sx, sy, &backgroundImage);
    if (!attackAvailable) Tavrik.DrawSolid(sx, sy, &unavailableImage);
    if (!magicAvailable) Tavrik.DrawSolid(sx, sy + kItemHeight, &unavailableImage);
    Tavrik.DrawSolid(sx, sy + kItemHeight * selection, &selectionImage);
    // Texts go last, over the highlight and the unavailable pictures.
    for (int i = 0; i < 4; ++i) font.DrawText(itemText[i], sx, sy + kItemHeight * i, SCREEN_SIZE);
}

bool AfterMoveMenu::Available(int item) const {
    switch (item) {
        case 0:
            return attackAvailable != 0;
        case 1:
            return magicAvailable != 0;
        case 2:
        case 3:
            return true;
        default:
            return false;
    }
}

int AfterMoveMenu::ItemAt(int x, int y, int scrollColumn, int scrollRow) const {
    int sx = 0, sy = 0;
    ScreenOrigin(scrollColumn, scrollRow, &sx, &sy);
    return MenuItemAt(backgroundImage, sx, sy, x, y);
}

void AfterMoveMenu::Select(int item) {
    // Available refuses numbers outside 0 to 3, so the -1 of ItemAt changes nothing here.
    if (Available(item)) selection = item;
}

void AfterMoveMenu::VisitFields(GameStateVisitor& v) const {
    VisitField(v, "AfterMoveMenu", "upArmed", upArmed);
    VisitField(v, "AfterMoveMenu", "downArmed", downArmed);
    VisitField(v, "AfterMoveMenu", "enterArmed", enterArmed);
    VisitField(v, "AfterMoveMenu", "escapeArmed", escapeArmed);
    VisitField(v, "AfterMoveMenu", "attackAvailable", attackAvailable);
    VisitField(v, "AfterMoveMenu", "magicAvailable", magicAvailable);
    VisitField(v, "AfterMoveMenu", "column", column);
    VisitField(v, "AfterMoveMenu", "row", row);
    VisitField(v, "AfterMoveMenu", "pixelX", pixelX);
    VisitField(v, "AfterMoveMenu", "pixelY", pixelY);
    VisitField(v, "AfterMoveMenu", "selection", selection);
    VisitField(v, "AfterMoveMenu", "itemText", itemText);
}
