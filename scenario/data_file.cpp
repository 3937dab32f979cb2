/*
 * Cuts a text held in memory into tokens, hands them out as numbers or text, and keeps warnings by
 * place. Peek finds the next token without moving; a read that accepts it moves position_ past it
 * through Take, so a refused token is met again by the next read. OpenText resets every field
 * first. Tokens are views into contents_, which must stay unchanged while one is in use.
 */
#include "data_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>

#include "platform/host_files.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr size_t kShownTokenBytes = 40;  // a longer token is cut in a warning

bool IsSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

size_t SignLength(std::string_view token) {
    return !token.empty() && (token[0] == '-' || token[0] == '+') ? 1 : 0;
}

bool AllDigits(std::string_view token) {
    const size_t first = SignLength(token);
    return first < token.size() &&
           std::all_of(token.begin() + static_cast<long>(first), token.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

// The whole token must be the number: "12abc" is a word, not 12 followed by "abc".
bool ParseInt(std::string_view token, int32_t* out) {
    if (!AllDigits(token)) return false;
    const bool negative = token[0] == '-';
    int64_t magnitude = 0;
    for (size_t i = SignLength(token); i < token.size(); ++i) {
        magnitude = magnitude * 10 + (token[i] - '0');
        // Stopping here keeps the int64 from overflowing, however many digits follow. 2147483648
        // itself passes because -2147483648 is valid; without a minus the check below refuses it.
        if (magnitude > int64_t{std::numeric_limits<int32_t>::max()} + 1) return false;
    }
    const int64_t value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<int32_t>::max()) return false;
    *out = static_cast<int32_t>(value);
    return true;
}

}  // namespace

bool DataFile::Open(const char* fileName, std::string* cause) {
    std::string contents;
    if (!platform::ReadRegularFile(fileName, DATA_FILE_MAX_BYTES, &contents, cause)) return false;
    OpenText(fileName, std::move(contents));
    return true;
}

void DataFile::OpenText(const char* fileName, std::string contents) {
    *this = DataFile();
    name_ = fileName;
    contents_ = std::move(contents);
    // An editor's mark of UTF-8, which would otherwise be glued to the first token.
    if (contents_.starts_with(kByteOrderMark)) position_ = kByteOrderMark.size();
}

std::string_view DataFile::Peek() {
    // position_ is the key of this cache: once Take changes it, the next call scans again. At the
    // end of the text the view is empty.
    if (peekedAt_ == position_) return peeked_;
    size_t start = position_;
    while (start < contents_.size() && IsSpace(contents_[start])) ++start;
    size_t end = start;
    while (end < contents_.size() && !IsSpace(contents_[end])) ++end;
    peekedAt_ = position_;
    peeked_ = std::string_view(contents_).substr(start, end - start);
    return peeked_;
}

void DataFile::Take(std::string_view token) {
    // The token must be a view from Peek, since its address within contents_ gives the new
    // position.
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
    // With size 5 the token abcdefg is stored as abcd, and Take still passes all seven characters.
    // The test for size 0 above keeps size - 1 from wrapping around.
    const size_t kept = token.size() < size - 1 ? token.size() : size - 1;
    std::memcpy(text, token.data(), kept);
    text[kept] = '\0';
    Take(token);
    return true;
}

bool DataFile::AtEnd() {
    return Peek().empty();
}

std::string DataFile::Quoted() {
    const std::string_view token = Peek();
    if (token.size() <= kShownTokenBytes) return "\"" + std::string(token) + "\"";
    return "\"" + std::string(token.substr(0, kShownTokenBytes)) + "...\" (" +
           std::to_string(token.size()) + " bytes)";
}

std::string DataFile::NumberProblem() {
    // For a token ReadInt has refused: if it is all digits, only its size can be the reason.
    return AllDigits(Peek()) ? "is a number outside the 32-bit range" : "is not a whole number";
}

int DataFile::LineOf(size_t offset) {
    for (; countedTo_ < offset; ++countedTo_) line_ += contents_[countedTo_] == '\n';
    return line_;
}

size_t DataFile::NextOffset() {
    const std::string_view token = Peek();
    if (!token.empty()) return static_cast<size_t>(token.data() - contents_.data());
    // The end: the line of the last token, not of the blank lines after it.
    size_t at = contents_.size();
    while (at > position_ && IsSpace(contents_[at - 1])) --at;
    return at;
}

int DataFile::NextLine() {
    return LineOf(NextOffset());
}

bool DataFile::WarnedHere() {
    return NextOffset() == warnedAt_;
}

void DataFile::WarnOnce(const std::string& text) {
    const size_t at = NextOffset();
    // Remembering the latest place is enough, because reads only go forward.
    if (at == warnedAt_) return;
    warnedAt_ = at;
    warnings_.push_back({LineOf(at), text});
}
