// Opening files by the names the game and engine use. Names are written with backslashes as
// folder separators; this is the one place that turns them into the host's separator.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace platform {

// The name as the host's file system spells it.
std::string HostPath(const char* name);

// fopen with the name translated; the text-mode letter "t" is dropped, since the host makes no
// distinction between text and binary streams.
FILE* OpenHostFile(const char* name, const char* mode);

// From now on, OpenHostFile opens path wherever the program names name (for example the log,
// when the game folder must not be written to). Set before anything opens name.
void RedirectHostFile(const char* name, const std::string& path);

// Reads a whole regular file of at most maxBytes. Anything else is refused with its cause: the
// system's error text, "not a regular file (a named pipe)" and the like, or "larger than 1 MB".
// The file is opened without waiting, so a named pipe without a writer is refused at once, and
// no device is read.
bool ReadRegularFile(const char* name, size_t maxBytes, std::string* contents, std::string* cause);

// "not a regular file (...)" for a name that leads to anything else (followed through symbolic
// links); empty for a regular file or a name that leads nowhere. Looks without opening, so a
// named pipe cannot make the caller wait.
std::string NotRegularFile(const char* name);

// The system's error text for opening the file to read, empty when it opens.
std::string OpenProblem(const char* name);

// Writes all of text to the open file (again after an interrupted write) and syncs it to disk;
// false, with errno saying why, when either fails.
bool WriteAllAndSync(int fd, const std::string& text);
// Syncs a folder, so that a file renamed or made in it survives a crash; false when it cannot.
bool SyncFolder(const std::string& folder);

}  // namespace platform
