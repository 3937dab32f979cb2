// The game's plain-text data files, maps and rosters: a stream of whitespace-separated tokens
// in which line breaks carry no meaning.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Far above any real map or roster (a few hundred bytes), so a device, a pipe or a stray large
// file is refused instead of read without end.
constexpr size_t DATA_FILE_MAX_BYTES = size_t{1} << 20;

// A warning about a place in a data file: "<line>: <text>" of the file it was read from.
struct DataFileWarning {
    int line = 0;
    std::string text;
};

class DataFile {
  public:
    // Reads the whole file, skipping a UTF-8 byte-order mark at its start. A file that cannot
    // be read (missing, unreadable, not a regular file, larger than 1 MB) gives false and why.
    bool Open(const char* fileName, std::string* cause);
    // The same from text in memory (an editor's scenario, a record's copy, a fuzz input).
    void OpenText(const char* fileName, std::string contents);
    const std::string& Name() const { return name_; }

    // Takes the next token when it is a decimal integer (optional sign) that fits 32 bits.
    // Anything else, or the end of the file, leaves value as it was and the token in place for
    // the next read, so a stray word misaligns the fields after it instead of being skipped.
    bool ReadInt(int32_t& value);
    // Takes the next token as text, cut to size - 1 characters so that it always fits with its
    // terminator; the rest of a longer token is skipped. At the end of the file text is left
    // as it was.
    bool ReadText(char* text, size_t size);

    // For the loaders' warnings about where the reads stopped: the end of the file, or the next
    // token, quoted (and cut when long) and what is wrong with it as a number.
    bool AtEnd();
    std::string Quoted();
    std::string NumberProblem();
    // A warning about the next token (the line it starts on) or the end of the file (the last
    // line holding a token), kept in Warnings(). Once per place: a later warning about the same
    // token is dropped, since every field after a refused token refuses it.
    void WarnOnce(const std::string& text);
    // Whether the place WarnOnce would name has its warning already, so that a caller need not
    // write one that would be dropped (a refused token is met by every field after it).
    bool WarnedHere();
    const std::vector<DataFileWarning>& Warnings() const { return warnings_; }
    // The line the next token starts on (the last line holding a token at the end).
    int NextLine();

  private:
    std::string_view Peek();
    void Take(std::string_view token);
    int LineOf(size_t offset);
    size_t NextOffset();

    std::string name_;
    std::string contents_;
    size_t position_ = 0;
    // The token at peekedAt_, found once: a refused token is looked at again by every field
    // after it, up to 225 times in a map.
    size_t peekedAt_ = std::string::npos;
    std::string_view peeked_;
    // Lines are counted forward only, as the reads go.
    size_t countedTo_ = 0;
    int line_ = 1;
    size_t warnedAt_ = std::string::npos;
    std::vector<DataFileWarning> warnings_;
};
