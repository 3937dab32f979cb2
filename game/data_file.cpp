/*
 * Loads a whole text file into memory, then hands it out token by token. Peek finds the next token
 * without moving the read position, and Take moves past it once a reader has accepted it. ReadInt
 * and ReadText are built on that pair, so a read that fails consumes nothing.
 */
#include "data_file.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/host_files.h"

namespace {

bool IsSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The whole token must be the number: "12abc" is a word, not 12 followed by "abc".
bool ParseInt(std::string_view token, int32_t* out) {
    size_t i = 0;
    const bool negative = !token.empty() && token[0] == '-';
    if (!token.empty() && (token[0] == '-' || token[0] == '+')) i = 1;
    if (i == token.size()) return false;
    int64_t magnitude = 0;
    for (; i < token.size(); ++i) {
        if (token[i] < '0' || token[i] > '9') return false;
        magnitude = magnitude * 10 + (token[i] - '0');
        // Checked after each digit, so the multiplication by 10 can never overflow 64 bits. One
        // above the maximum is let through for the negative limit: 2147483648 passes here and is
        // refused below, while -2147483648 is accepted.
        if (magnitude > int64_t{std::numeric_limits<int32_t>::max()} + 1) return false;
    }
    const int64_t value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<int32_t>::max()) return false;
    *out = static_cast<int32_t>(value);
    return true;
}

}  // namespace

DataFile::DataFile(const char* fileName) {
    FILE* file = platform::OpenHostFile(fileName, "rt");
    if (!file) {
        std::fputs("File I/O error.\n", stderr);
        std::exit(1);
    }
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
        contents_.append(buffer, got);
    }
    std::fclose(file);
}

std::string_view DataFile::Peek() const {
    size_t start = position_;
    while (start < contents_.size() && IsSpace(contents_[start])) ++start;
    size_t end = start;
    while (end < contents_.size() && !IsSpace(contents_[end])) ++end;
    return std::string_view(contents_).substr(start, end - start);
}

void DataFile::Take(std::string_view token) {
    // The token must be a view into contents_, as Peek returns, because its offset comes from
    // pointer subtraction.
    position_ = static_cast<size_t>(token.data() - contents_.data()) + token.size();
}

bool DataFile::ReadInt(int32_t& value) {
    const std::string_view token = Peek();
    if (!ParseInt(token, &value)) return false;
    Take(token);
    return true;
}

bool DataFile::ReadText(char* text, size_t size) {
    const std::string_view token = Peek();
    if (token.empty() || size == 0) return false;
    // With size 4, "abcdef" is stored as "abc", yet Take skips all six characters.
    const size_t kept = token.size() < size - 1 ? token.size() : size - 1;
    std::memcpy(text, token.data(), kept);
    text[kept] = '\0';
    Take(token);
    return true;
}
