// The lines on standard error that say which file a message is about and why: the game's own
// messages about files (kept as they always were) do not name the file, or not where a player
// reading the terminal would look.
#pragma once

#include <string>

// "<path>: <cause>", for the message just written about the file.
void NoteFile(const char* name, const std::string& cause);
// "<path>:<line>: <text>", a warning about a place in a text file; said once a run on
// standard error, however often the file is read again.
void NoteFileLine(const char* name, int line, const std::string& text);
// Forgets which warnings were said, as at the start of a run.
void ForgetFileNotes();

// The path a note gives for a file of the game: the host's spelling, made absolute, so that a
// player can find the file whichever folder the game ran in.
std::string NotedPath(const char* name);

// Where the notes go, one line (without its newline) per call: standard error unless a fuzz
// target, which reads many files in one process, takes them. Null restores standard error.
using FileNoteSink = void (*)(const std::string& line);
FileNoteSink SetFileNoteSink(FileNoteSink sink);
