#include "file_notes.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/host_files.h"

namespace {

void ToStandardError(const std::string& line) {
    std::fflush(stdout);  // a message the note follows may have gone to standard output
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

FileNoteSink g_sink = ToStandardError;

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
    g_sink(Printable(NotedPath(name) + ":" + std::to_string(line) + ": " + text));
}

FileNoteSink SetFileNoteSink(FileNoteSink sink) {
    const FileNoteSink previous = g_sink;
    g_sink = sink ? sink : ToStandardError;
    return previous;
}
