/*
 * Names, lists, locks and prunes the match records in a folder. LatestRecord and PruneRecords both
 * rest on the oldest-first order of ListRecords: one takes the back, the other removes from the
 * front. The lock is advisory and tied to an open descriptor, so the writer must keep its
 * descriptor open for as long as the record is in use.
 */
#include "match_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>

namespace fs = std::filesystem;

std::string RecordFileName(int64_t unixTime, int processId) {
    const std::time_t when = static_cast<std::time_t>(unixTime);
    std::tm local{};
    localtime_r(&when, &local);
    char name[64];
    std::snprintf(name, sizeof name, "match-%04d%02d%02d-%02d%02d%02d-%d%s", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  processId, RECORD_EXTENSION);
    return name;
}

std::vector<std::string> ListRecords(const std::string& folder) {
    struct Found {
        struct timespec written;
        std::string path;
    };
    std::vector<Found> found;
    std::error_code error;
    // With the error code a missing folder gives an empty list instead of an exception.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string path = it->path().string();
        struct stat info {};
        if (it->path().extension() != RECORD_EXTENSION || stat(path.c_str(), &info) != 0 ||
            !S_ISREG(info.st_mode)) {
            continue;
        }
        found.push_back({info.st_mtim, path});
    }
    // Seconds first, then nanoseconds, then the path, so that records written at the same instant
    // keep a fixed order.
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        if (a.written.tv_sec != b.written.tv_sec) return a.written.tv_sec < b.written.tv_sec;
        if (a.written.tv_nsec != b.written.tv_nsec) return a.written.tv_nsec < b.written.tv_nsec;
        return a.path < b.path;
    });
    std::vector<std::string> paths;
    for (Found& f : found) paths.push_back(std::move(f.path));
    return paths;
}

std::string LatestRecord(const std::string& folder) {
    const std::vector<std::string> records = ListRecords(folder);
    return records.empty() ? std::string() : records.back();
}

bool LockRecord(int fd) { return flock(fd, LOCK_EX | LOCK_NB) == 0; }

bool RecordInUse(const std::string& path) {
    // O_NONBLOCK keeps the open from waiting when the path is a pipe.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    const bool taken = !LockRecord(fd);
    // Closing also drops the lock if this probe has just obtained it.
    close(fd);
    return taken;
}

void PruneRecords(const std::string& folder, int keep) {
    const std::vector<std::string> records = ListRecords(folder);
    // The comparison guards the unsigned subtraction: 53 records with keep 50 give 3, while 20
    // give 0 instead of wrapping round.
    const size_t extra = records.size() > static_cast<size_t>(keep) ? records.size() - keep : 0;
    for (size_t i = 0; i < extra; ++i) {
        std::error_code error;
        // A file that is already gone returns false without an error and passes silently.
        if (!fs::remove(records[i], error) && error) {
            std::fprintf(stderr, "valdren: cannot remove the old match record %s: %s\n",
                         records[i].c_str(), error.message().c_str());
        }
    }
}
