/*
 * Runs a four-item menu from the keyboard: Init resets the state and loads pictures and texts,
 * Update turns key presses into a new selection and returns a key code, and Draw paints from that
 * selection. A zero endTurnOffered makes movement skip item 0 and drawing cover it.
 */
#include "escape_menu.h"

#include <cstdio>

#include "board.h"
#include "key_reader.h"
#include "menu_pictures.h"
#include "step_events.h"
#include "windx.h"

namespace {

constexpr const char* kItemTexts[4] = {"End Turn", "Summary", "Next Map", "Help"};
constexpr int kLeft = 300;
constexpr int kTop = 330;
constexpr int kItemHeight = MENU_ITEM_HEIGHT;

// Summary (item 1) is shown but never selectable, so both steps jump over it; without End
// Turn (item 0) they jump over that as well.
int StepUp(int selection, bool endTurnOffered) {
    --selection;
    // The order of these checks matters, since one result feeds the next: without End Turn, going
    // up from 2 gives 1, then 0, then -1, and wraps to 3.
    if (selection == 1) selection = 0;
    if (selection == 0 && !endTurnOffered) selection = -1;
    if (selection == -1) selection = 3;
    return selection;
}

int StepDown(int selection, bool endTurnOffered) {
    ++selection;
    if (selection == 1) selection = 2;
    // Going down from 3 gives 4, which wraps to 2 rather than 0 when End Turn is not offered.
    if (selection == 4) selection = endTurnOffered ? 0 : 2;
    return selection;
}

}  // namespace

void EscapeMenu::Init() {
    upArmed = downArmed = enterArmed = escapeArmed = 0;
    selection = 0;
    endTurnOffered = 1;
    for (int i = 0; i < 4; ++i) std::snprintf(itemText[i], sizeof itemText[i], "%s", kItemTexts[i]);
    LoadMenuPictures(&backgroundImage, &selectionImage, &unavailableImage);
    font.Load();
}

// The last key accepted in the order Up, Down, Enter, Escape is the one reported.
int EscapeMenu::Update() {
    const int32_t was = selection;
    int result = 0;
    if (KeyPressed(win::VK_UP, upArmed)) {
        selection = StepUp(selection, endTurnOffered != 0);
        result = win::VK_UP;
    }
    if (KeyPressed(win::VK_DOWN, downArmed)) {
        selection = StepDown(selection, endTurnOffered != 0);
        result = win::VK_DOWN;
    }
    result = EnterOrEscape(enterArmed, escapeArmed, result);
    // Compared with the selection at the start, so Up and Down accepted in one call can cancel
    // out, as 2 to 0 and back to 2, and send no event.
    if (selection != was) TellStep(StepEventKind::MenuMoved, 1);
    return result;
}

void EscapeMenu::Draw() {
    Tavrik.DrawSolid(kLeft, kTop, &backgroundImage);
    Tavrik.DrawSolid(kLeft, kTop + kItemHeight * selection, &selectionImage);
    // Painted after the selection bar, so it covers the bar wherever they meet; the texts come
    // last because these solid pictures would hide them.
    Tavrik.DrawSolid(kLeft, kTop + kItemHeight, &unavailableImage);
    if (!endTurnOffered) Tavrik.DrawSolid(kLeft, kTop, &unavailableImage);
    for (int i = 0; i < 4; ++i) {
        font.DrawText(itemText[i], kLeft, kTop + kItemHeight * i, SCREEN_SIZE);
    }
}

int EscapeMenu::ItemAt(int x, int y) const {
    // Shares its corner with Draw, so hits line up with the menu on screen.
    return MenuItemAt(backgroundImage, kLeft, kTop, x, y);
}

void EscapeMenu::VisitFields(GameStateVisitor& v) const {
    VisitField(v, "EscapeMenu", "upArmed", upArmed);
    VisitField(v, "EscapeMenu", "downArmed", downArmed);
    VisitField(v, "EscapeMenu", "enterArmed", enterArmed);
    VisitField(v, "EscapeMenu", "escapeArmed", escapeArmed);
    VisitField(v, "EscapeMenu", "selection", selection);
    VisitField(v, "EscapeMenu", "endTurnOffered", endTurnOffered);
    VisitField(v, "EscapeMenu", "itemText", itemText);
}
