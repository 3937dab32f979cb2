// The help screen: full-screen water, then every text where a player reads it, the three long
// ones broken between words by the font's wrap at 48 characters.
#include "help_screen.h"

#include <gtest/gtest.h>

#include "interface_support.h"

namespace {

using HelpScreenTest = InterfaceTest;

TEST_F(HelpScreenTest, DrawsEveryLineWhereItBelongs) {
    HelpScreen.Init();
    // Init must bring up no message box, so the pixel comparison below starts from a clean load.
    EXPECT_TRUE(host.messageBoxes.empty());
    DrawFrame([&] { HelpScreen.Draw(); });

    ExpectedFrame expected;
    // Tiles of 60 pixels cover the 720-pixel frame with positions 0 to 660; those placed at 720
    // lie wholly outside, and Put skips their pixels.
    for (int y = 0; y <= 720; y += 60) {
        for (int x = 0; x <= 720; x += 60) expected.Solid(HelpScreen.backgroundImage, x, y);
    }
    struct Line {
        int y;
        const char* text;
    };
    // Text doesn't wrap, so a wrapped sentence takes two entries 20 pixels apart. The first is
    // padded with spaces to 48 characters, which at 15 pixels each fill the 720-pixel width
    // exactly.
    const Line lines[] = {
        {0, "Valdren - help screen"},
        {60, "Basic controls:"},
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
        {380, "Select Status from the after-move menu to view  "},
        {400, "your attributes"},
        {460, "When everyone has moved, select End Turn from   "},
        {480, "the Escape menu"},
        {520, "Select Help from the Escape menu to show this   "},
        {540, "screen again"},
        {600, "Note: Resetting the game will take a short while"},
        {700, "Press Enter or Escape to continue"},
    };
    // Texts go in after the water because later pictures overwrite earlier ones; glyphs are
    // masked, so their zero pixels leave the water showing.
    for (const Line& line : lines) expected.Text(HelpScreen.font, line.text, 0, line.y);
    EXPECT_TRUE(expected.MatchesBuffer());
}

}  // namespace
