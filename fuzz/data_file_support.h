// What the map and roster fuzz targets share: a working directory of their own for the data file
// under test (no images/ there, so every picture the loaders ask for is missing and only
// reported), the engine started on the in-memory backend so that the game can draw what it
// loaded, and a second, deliberately plain reading of the token rules to compare the loaders
// with.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "file_notes.h"
#include "fuzz_check.h"
#include "platform/headless_platform.h"
#include "tiff_loader.h"
#include "windx.h"

namespace fuzz {

inline platform::HeadlessPlatform* g_host = nullptr;
inline std::string g_workDir;
// The lines the loaders would have written on standard error for the current input.
inline std::vector<std::string> g_notes;

// Moves into a fresh directory holding the given folder, starts the engine windowed at the
// game's size and silences the loaders' standard output.
inline void StartInFreshDirectory(const char* folder) {
    static platform::HeadlessPlatform host;  // takes the missing-picture reports
    g_host = &host;
    platform::SetHost(&host);
    // A picture file that a fuzzed name happens to reach must not end the process.
    SetTiffFatalHandler([](const TiffFailure&) {});
    SetFileNoteSink([](const std::string& line) { g_notes.push_back(line); });
    char pattern[] = "/tmp/valdren-data-fuzz-XXXXXX";
    if (!mkdtemp(pattern) || chdir(pattern) != 0) std::abort();
    g_workDir = pattern;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(g_workDir, ignored);
    });
    std::filesystem::create_directory(folder);
    if (!Tavrik.Initialize(0, 720, 720)) std::abort();
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
}

// The warnings about the data file itself ("<path>:<line>: ..."), each checked to name a line
// the input has; notes about the pictures it names are left aside.
inline int DataFileWarnings(const char* name, std::string_view input) {
    const std::string prefix = NotedPath(name) + ":";
    int lines = 1;
    for (char c : input) lines += c == '\n';
    int warnings = 0;
    for (const std::string& note : g_notes) {
        if (note.rfind(prefix, 0) != 0) continue;
        const int line = std::atoi(note.c_str() + prefix.size());
        FUZZ_CHECK(line >= 1 && line <= lines);
        ++warnings;
    }
    g_notes.clear();
    return warnings;
}

inline void WriteInput(const char* path, const uint8_t* data, size_t size) {
    FILE* file = std::fopen(path, "wb");
    if (!file) std::abort();
    std::fwrite(data, 1, size, file);
    std::fclose(file);
}

// The token rules read from scratch: tokens are runs of bytes other than the six ASCII
// white-space characters; an integer field takes a token only when it is wholly a decimal
// number with an optional sign that fits 32 bits, and otherwise leaves it for the next field.
class PlainTokens {
  public:
    explicit PlainTokens(std::string_view text) : text_(text) {}

    bool AtEnd() { return Next().empty(); }

    bool Int(int32_t& value) {
        const std::string_view token = Next();
        size_t digits = token.size() && (token[0] == '-' || token[0] == '+') ? 1 : 0;
        if (digits == token.size()) return false;
        long long parsed = 0;
        for (size_t i = digits; i < token.size(); ++i) {
            if (token[i] < '0' || token[i] > '9') return false;
            parsed = parsed * 10 + (token[i] - '0');
            if (parsed > 1LL << 32) return false;
        }
        if (token[0] == '-') parsed = -parsed;
        if (parsed < std::numeric_limits<int32_t>::min() ||
            parsed > std::numeric_limits<int32_t>::max()) {
            return false;
        }
        value = static_cast<int32_t>(parsed);
        position_ = end_;
        return true;
    }

    // The token as a text field of the game shows it: at most 19 bytes, and cut at a zero
    // byte, since the field is a C string.
    bool Text(std::string& text) {
        const std::string_view token = Next();
        if (token.empty()) return false;
        text = std::string(token.substr(0, 19).substr(0, token.substr(0, 19).find('\0')));
        position_ = end_;
        return true;
    }

  private:
    static bool Space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

    std::string_view Next() {
        size_t start = position_;
        while (start < text_.size() && Space(text_[start])) ++start;
        end_ = start;
        while (end_ < text_.size() && !Space(text_[end_])) ++end_;
        return text_.substr(start, end_ - start);
    }

    std::string_view text_;
    size_t position_ = 0;
    size_t end_ = 0;
};

}  // namespace fuzz
