/*
 * Turns the scenario files on disk into a list of stamps, writes and reads such a list as bytes,
 * and finds the first mismatch between two lists. The bytes carry no field tags, so PutStamps and
 * ReadStamps must keep the same order.
 */
#include "data_file_stamps.h"

#include "data_file.h"
#include "game_state_hash.h"
#include "platform/host_files.h"
#include "scenario_list.h"

std::vector<DataFileStamp> StampDataFiles() {
    std::vector<DataFileStamp> stamps;
    for (const std::string& name : ScenarioDataFiles()) {
        DataFileStamp stamp{name, UINT64_MAX, UINT64_MAX};
        std::string contents, cause;
        if (platform::ReadRegularFile(name.c_str(), DATA_FILE_MAX_BYTES, &contents, &cause)) {
            stamp.size = contents.size();
            stamp.hash = Fnv1a(contents.data(), contents.size());
        }
        // Added even when the read failed, so the file still takes part in the comparison.
        stamps.push_back(stamp);
    }
    return stamps;
}

void PutStamps(const std::vector<DataFileStamp>& stamps, std::string* out) {
    bytes::PutVarint(stamps.size(), out);
    for (const DataFileStamp& stamp : stamps) {
        bytes::PutString(stamp.name, out);
        bytes::PutLittle<uint64_t>(stamp.size, out);
        bytes::PutLittle<uint64_t>(stamp.hash, out);
    }
}

bool ReadStamps(bytes::Reader& in, uint64_t maxCount, size_t maxName,
                std::vector<DataFileStamp>* stamps) {
    stamps->clear();
    const uint64_t count = in.Varint();
    if (!in.Failed() && count > maxCount) in.Fail("too many data files");
    // The first failed read ends the loop, but its half-read stamp is still appended: use the list
    // only when the result is true.
    for (uint64_t i = 0; i < count && !in.Failed(); ++i) {
        DataFileStamp stamp;
        stamp.name = in.Text(maxName, "a data file's name");
        stamp.size = in.Little<uint64_t>();
        stamp.hash = in.Little<uint64_t>();
        stamps->push_back(stamp);
    }
    return !in.Failed();
}

// The result points into both lists, so they must outlive it.
StampDifference CompareStamps(const std::vector<DataFileStamp>& ours,
                              const std::vector<DataFileStamp>& theirs) {
    for (const DataFileStamp& mine : ours) {
        const DataFileStamp* other = nullptr;
        for (const DataFileStamp& stamp : theirs) {
            if (stamp.name == mine.name) other = &stamp;
        }
        if (!other) return {StampDifference::Missing, &mine, nullptr};
        if (!(*other == mine)) return {StampDifference::Differs, &mine, other};
    }
    // Each of our files has matched by now, so with unique names a different size means theirs
    // holds more.
    if (theirs.size() != ours.size()) return {StampDifference::Extra, nullptr, nullptr};
    return {};
}

std::string ShownName(const DataFileStamp& stamp) {
    return platform::HostPath(stamp.name.c_str());
}

std::string HashText(uint64_t hash) {
    static const char digits[] = "0123456789abcdef";
    std::string text(16, '0');
    // Fills from the right, four bits at a time: 0x2F puts f at index 15, 2 at index 14 and leaves
    // zeros before them.
    for (int i = 15; i >= 0; --i, hash >>= 4) text[static_cast<size_t>(i)] = digits[hash & 15];
    return text;
}
