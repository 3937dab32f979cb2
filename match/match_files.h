// The folder of match records: one file a match, named for when it began, the oldest removed
// beyond the last RECORDS_KEPT.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int RECORDS_KEPT = 50;
constexpr const char* RECORD_EXTENSION = ".vrec";

// "match-20261215-201737-4321.vrec" for a match begun at that local time by process 4321.
std::string RecordFileName(int64_t unixTime, int processId);

// The records in folder (regular files ending in RECORD_EXTENSION), oldest first by the time
// they were last written, ties by name.
std::vector<std::string> ListRecords(const std::string& folder);

// The most recently written record; empty when there is none.
std::string LatestRecord(const std::string& folder);

// A record being written holds a lock on its file, so that a second game does not go on with
// the same match at the same time. True when another process holds it now.
bool RecordInUse(const std::string& path);
// Takes that lock for the process writing the record (open descriptor fd); false when taken.
bool LockRecord(int fd);

// Removes the oldest records beyond keep. Failures are reported on standard error and skipped.
void PruneRecords(const std::string& folder, int keep);
