/*
 * Writes the log through one stream that may be null: if the file cannot be opened, records are
 * dropped and the program goes on.
 */
#include "debug_log.h"

#include "platform/host_files.h"

DebugLog::DebugLog() {
    Open("debug.txt");
    if (stream) std::fputs("* Debugging Output *\n", stream);
}

DebugLog::~DebugLog() {
    Close();
    stream = nullptr;
}

// Closes the earlier stream first; the "w" mode empties an existing file.
void DebugLog::Open(const char* path) {
    Close();
    stream = platform::OpenHostFile(path, "w+t");
    if (!stream) std::fputs("DEBUGGER ERROR: Unable to open debug log file.\n", stdout);
}

void DebugLog::Write(const char* text, const char* extra) {
    if (!stream) return;
    std::fprintf(stream, "%s  %s", text, extra);
    std::fflush(stream);
}

void DebugLog::Close() {
    if (stream) std::fclose(stream);
    stream = nullptr;
}
