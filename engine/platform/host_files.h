// Opening files by the names the game and engine use. Names are written with backslashes as
// folder separators; this is the one place that turns them into the host's separator.
#pragma once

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

}  // namespace platform
