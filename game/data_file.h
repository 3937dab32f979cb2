// The game's plain-text data files, maps and rosters: a stream of whitespace-separated tokens
// in which line breaks carry no meaning.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class DataFile {
  public:
    // Reads the whole file. A data file that cannot be opened ends the program at once with
    // "File I/O error.\n" on standard error and exit status 1: the game cannot run without it.
    explicit DataFile(const char* fileName);

    // Takes the next token when it is a decimal integer (optional sign) that fits 32 bits.
    // Anything else, or the end of the file, leaves value as it was and the token in place for
    // the next read, so a stray word misaligns the fields after it instead of being skipped.
    bool ReadInt(int32_t& value);
    // Takes the next token as text, cut to size - 1 characters so that it always fits with its
    // terminator; the rest of a longer token is skipped. At the end of the file text is left
    // as it was.
    bool ReadText(char* text, size_t size);

  private:
    std::string_view Peek() const;
    void Take(std::string_view token);

    std::string contents_;
    size_t position_ = 0;
};
