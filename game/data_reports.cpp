/*
 * Acts on a data file's report: an unread file exits before its warnings are reached; otherwise
 * each goes to NoteFileLine with its line.
 */
#include "data_reports.h"

#include <cstdio>
#include <cstdlib>

#include "file_notes.h"

void UseDataFileReport(const char* fileName, const DataFileReport& report) {
    if (!report.read) {
        std::fputs("File I/O error.\n", stderr);
        NoteFile(fileName, report.cause);
        std::exit(1);
    }
    SayProblems(report.warnings);
}

void SayProblems(const std::vector<ScenarioProblem>& problems) {
    for (const ScenarioProblem& p : problems) NoteFileLine(p.file.c_str(), p.line, p.text);
}
