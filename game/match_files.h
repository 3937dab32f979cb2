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

// Removes the oldest records beyond keep. Failures are reported on standard error and skipped.
void PruneRecords(const std::string& folder, int keep);
