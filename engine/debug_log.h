// The engine's diagnostic log, "debug.txt" in the working directory. Every record is flushed
// at once so the file is complete up to the last record whatever happens next.
#pragma once

#include <cstdio>

class DebugLog {
public:
    DebugLog();
    ~DebugLog();
    DebugLog(const DebugLog&) = delete;
    DebugLog& operator=(const DebugLog&) = delete;

    void Open(const char* path);
    void Write(const char* text, const char* extra);
    void Close();

    FILE* stream = nullptr;
};

extern class DebugLog DebugLog;
