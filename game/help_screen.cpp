#include "help_screen.h"

#include "board.h"
#include "tiff_loader.h"
#include "windx.h"

namespace {

struct HelpLine {
    int y;
    const char* text;
};

// Drawn in this order. The long lines carry extra spaces so that the font's character wrap
// at 48 characters falls between words; apostrophes are grave accents, which the font draws.
constexpr HelpLine kHelpLines[] = {
    {60, "Basic controls:"},
    {0, "Valdren - help screen"},
    {100, "Select things with Enter"},
    {120, "Cancel and access the main menu with Escape"},
    {140, "Move around with the cursor keys"},
    {180, "White squares show movement range"},
    {200, "Red squares show attack range"},
    {220, "Yellow squares show spell radius"},
    {280, "Move toward your opponents and attack them!"},
    {300, "But be careful, they get to counter-attack"},
    {320, "(Note that magic doesn`t provoke counterattacks)"},
    {360, "Select opponents to view their attributes"},
    {380, "Select Status from the after-move menu to view  your attributes"},
    {460, "When everyone has moved, select End Turn from   the Escape menu"},
    {520, "Select Help from the Escape menu to show this   screen again"},
    {600, "Note: Resetting the game will take a short while"},
    {700, "Press Enter or Escape to continue"},
};

}  // namespace

void HelpScreen::Init() {
    TiffLoader loader;
    loader.Load("images\\deepwater.tif", &backgroundImage, DRAW_SOLID);
    font.Load();
}

// The background runs one tile past the window on each axis; the drawing routines clip it.
void HelpScreen::Draw() {
    for (int y = 0; y <= SCREEN_SIZE; y += TILE_SIZE) {
        for (int x = 0; x <= SCREEN_SIZE; x += TILE_SIZE) Tavrik.DrawSolid(x, y, &backgroundImage);
    }
    for (const HelpLine& line : kHelpLines) font.DrawText(line.text, 0, line.y, SCREEN_SIZE);
}
