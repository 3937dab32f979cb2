// The program's set-up and frame around the game: the game as it always ran, or the editor and
// its play-tests. The editor opens at the start (--edit) or from the help screen at the start of
// a match (E), and a play-test plays the scenario in memory as a match started on it would,
// apart from the match the program records, and comes back to the editor as it was.
#pragma once

#include <functional>

#include "editor.h"

// Opened at set-up with this start (--edit); closing the editor ends the program.
void OpenEditorAtSetup(const EditorStart& start);
// E on the help screen before the match has begun opens the editor on what `start` gives
// (false: not now); closing it goes back to the help screen.
void OfferEditorOnHelpScreen(std::function<bool(EditorStart*)> start);

void ProgramSetup();
int ProgramFrame();

bool EditorOpen();
bool PlayTesting();
const Editor& TheEditor();
// Asked before the window closes: false keeps it open while the editor asks about unsaved work.
bool ProgramMayClose();
// Back to the game alone, nothing offered (a new program start, or a test).
void ResetEditorProgram();
