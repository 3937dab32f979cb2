#include "file_notes.h"

#include <cstdio>
#include <filesystem>
#include <set>
#include <system_error>

#include "platform/host_files.h"

namespace {

void ToStandardError(const std::string& line) {
    std::fflush(stdout);  // a message the note follows may have gone to standard output
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

FileNoteSink g_sink = ToStandardError;
std::set<std::string> g_said;  // the warnings about places in files said so far

// Names and tokens come from files the player was given: control characters are shown as
// escapes so that no file can send the terminal a command.
std::string Printable(const std::string& text) {
    std::string out;
    for (const char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u != 0x7F) {
            out += c;
        } else {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02X", u);
            out += escape;
        }
    }
    return out;
}

}  // namespace

std::string NotedPath(const char* name) {
    const std::filesystem::path path(platform::HostPath(name));
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return (error ? path : absolute.lexically_normal()).string();
}

void NoteFile(const char* name, const std::string& cause) {
    g_sink(Printable(NotedPath(name) + ": " + cause));
}

void NoteFileLine(const char* name, int line, const std::string& text) {
    const std::string note = Printable(NotedPath(name) + ":" + std::to_string(line) + ": " + text);
    // A file read again unchanged (the next match on the same map, Next Map and back) says
    // nothing new: each warning is said once a run. A run that has said this many stops
    // remembering rather than grow.
    constexpr size_t kRemembered = 4096;
    if (g_sink == ToStandardError) {
        if (g_said.count(note)) return;
        if (g_said.size() < kRemembered) g_said.insert(note);
    }
    g_sink(note);
}

FileNoteSink SetFileNoteSink(FileNoteSink sink) {
    const FileNoteSink previous = g_sink;
    g_sink = sink ? sink : ToStandardError;
    return previous;
}

void ForgetFileNotes() {
    g_said.clear();
}
