// What the game does with the reader's report on one of its data files: a file that cannot be
// read ends the program at once ("File I/O error.\n" on standard error, a line naming the file
// and the cause, exit status 1), since the game cannot run without it; the warnings about
// places in it go to standard error, each once a run.
#pragma once

#include "scenario.h"

void UseDataFileReport(const char* fileName, const DataFileReport& report);
// Warnings found beside the files (tiles held twice), on standard error.
void SayProblems(const std::vector<ScenarioProblem>& problems);
