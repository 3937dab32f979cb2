// The stamps of the data files a match is played with: each map and roster by name, size and
// hash. A record carries them so that it is replayed and continued only with the files it was
// made with; the network's greeting, so that two games play only with the same files. Both
// write, read, compare and name them here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "byte_io.h"

struct DataFileStamp {
    std::string name;  // as the game opens it, "maps\\boommap.txt"
    uint64_t size = 0;
    uint64_t hash = 0;
    bool operator==(const DataFileStamp&) const = default;
};

// The stamps of the map and roster files the game reads, from the working directory; a file
// that cannot be read has size and hash UINT64_MAX.
std::vector<DataFileStamp> StampDataFiles();

// Their count (a varint), then each name (a string), size and hash (u64 each).
void PutStamps(const std::vector<DataFileStamp>& stamps, std::string* out);
// Reads what PutStamps wrote, at most maxCount stamps with names of at most maxName bytes;
// false when the reader failed (with its reason).
bool ReadStamps(bytes::Reader& in, uint64_t maxCount, size_t maxName,
                std::vector<DataFileStamp>* stamps);

// The first way `theirs` differs from `ours`: a file of ours missing from theirs or stamped
// otherwise there (in the order of ours), or else files of theirs that ours lack.
struct StampDifference {
    enum Kind { None, Missing, Differs, Extra } kind = None;
    const DataFileStamp* ours = nullptr;    // Missing, Differs
    const DataFileStamp* theirs = nullptr;  // Differs
};
StampDifference CompareStamps(const std::vector<DataFileStamp>& ours,
                              const std::vector<DataFileStamp>& theirs);

// A data file's name as the player knows it: "maps/boommap.txt".
std::string ShownName(const DataFileStamp& stamp);
// A hash as sixteen hexadecimal digits.
std::string HashText(uint64_t hash);
