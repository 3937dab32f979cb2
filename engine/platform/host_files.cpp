/*
 * Opens, reads, checks and syncs host files for a program that may spell names with backslashes.
 * HostPath puts such a name into slash form before it reaches a system call or the redirect table,
 * so the table's keys are in slash form too. Only OpenHostFile consults that table; the reading
 * and probing functions go to the named file itself. ReadRegularFile works on one descriptor from
 * open to close and explains a refusal through its cause argument.
 */
#include "platform/host_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>

namespace platform {

namespace {

// Built on first use: the program redirects before the global objects that open files exist.
std::map<std::string, std::string>& Redirects() {
    static std::map<std::string, std::string> redirects;
    return redirects;
}

constexpr size_t kMegabyte = size_t{1} << 20;

struct FileKind {
    mode_t type;
    const char* text;
};
constexpr FileKind kKinds[] = {
    {S_IFDIR, "not a regular file (a directory)"},
    {S_IFIFO, "not a regular file (a named pipe)"},
    {S_IFCHR, "not a regular file (a character device)"},
    {S_IFBLK, "not a regular file (a block device)"},
    {S_IFSOCK, "not a regular file (a socket)"},
};

std::string KindProblem(mode_t mode) {
    if (S_ISREG(mode)) return {};
    for (const FileKind& kind : kKinds) {
        // File types are values within the S_IFMT bits and can share bits with each other, so the
        // field is masked and compared whole rather than tested as a flag.
        if ((mode & S_IFMT) == kind.type) return kind.text;
    }
    return "not a regular file";
}

std::string LargerThan(size_t bytes) {
    if (bytes % kMegabyte == 0) return "larger than " + std::to_string(bytes / kMegabyte) + " MB";
    return "larger than " + std::to_string(bytes) + " bytes";
}

// Opens to read without waiting: a named pipe without a writer opens at once (and is then
// refused), and no terminal becomes the program's.
int OpenToRead(const char* name) {
    return open(HostPath(name).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

// Reads to the end of the file, but never more than maxBytes + 1 bytes, so that a file that
// grows after it was looked at is still caught as too large.
bool ReadAtMost(int fd, size_t maxBytes, std::string* contents, std::string* cause) {
    contents->clear();
    char buffer[65536];
    while (contents->size() <= maxBytes) {
        // Asks for one byte beyond the limit. With maxBytes 10 and 10 bytes read, one more is
        // requested: end of file means success, while a byte makes the size 11 and ends the loop
        // as too large.
        const size_t want = std::min(sizeof buffer, maxBytes + 1 - contents->size());
        const ssize_t got = read(fd, buffer, want);
        if (got == 0) return true;
        if (got < 0) {
            // A signal arrived before any data did, so the same read is simply repeated.
            if (errno == EINTR) continue;
            *cause = std::strerror(errno);
            return false;
        }
        contents->append(buffer, static_cast<size_t>(got));
    }
    *cause = LargerThan(maxBytes);
    return false;
}

}  // namespace

std::string HostPath(const char* name) {
    std::string path(name);
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    return path;
}

FILE* OpenHostFile(const char* name, const char* mode) {
    std::string hostMode;
    for (const char* m = mode; *m; ++m) {
        if (*m != 't') hostMode += *m;
    }
    std::string path = HostPath(name);
    const auto redirect = Redirects().find(path);
    // Matching is by exact spelling after translation: "a\b" and "a/b" share an entry, "./a/b"
    // does not. The replacement path is used as given.
    if (redirect != Redirects().end()) path = redirect->second;
    return std::fopen(path.c_str(), hostMode.c_str());
}

void RedirectHostFile(const char* name, const std::string& path) {
    Redirects()[HostPath(name)] = path;
}

// The type and size come from the open descriptor, not the name, so they describe the very file
// that is then read even if the name is replaced meanwhile. Use contents only on true: an early
// refusal leaves it untouched, but a failed read can leave part of the file in it.
bool ReadRegularFile(const char* name, size_t maxBytes, std::string* contents, std::string* cause) {
    const int fd = OpenToRead(name);
    if (fd < 0) {
        *cause = std::strerror(errno);
        return false;
    }
    struct stat info {};
    bool ok = false;
    if (fstat(fd, &info) != 0) {
        *cause = std::strerror(errno);
    } else if (!S_ISREG(info.st_mode)) {
        *cause = KindProblem(info.st_mode);
    } else if (static_cast<uint64_t>(info.st_size) > maxBytes) {
        *cause = LargerThan(maxBytes);
    } else {
        ok = ReadAtMost(fd, maxBytes, contents, cause);
    }
    close(fd);
    return ok;
}

std::string NotRegularFile(const char* name) {
    struct stat info {};
    if (stat(HostPath(name).c_str(), &info) != 0) return {};
    return KindProblem(info.st_mode);
}

std::string OpenProblem(const char* name) {
    const int fd = OpenToRead(name);
    if (fd < 0) return std::strerror(errno);
    close(fd);
    return {};
}

bool WriteAllAndSync(int fd, const std::string& text) {
    for (size_t done = 0; done < text.size();) {
        const ssize_t wrote = write(fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        // A write may accept only part of the text; the next turn continues after the bytes
        // already taken.
        done += static_cast<size_t>(wrote);
    }
    return fsync(fd) == 0;
}

bool SyncFolder(const std::string& folder) {
    // O_DIRECTORY makes the open fail when the path is not a folder.
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = fsync(fd) == 0;
    close(fd);
    return ok;
}

}  // namespace platform
