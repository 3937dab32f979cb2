#include "file.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "debug_log.h"
#include "platform/host_files.h"

namespace {

// Misuse of the open flags is a programming error, not a condition to recover from.
[[noreturn]] void Fatal(const char* message) {
    DebugLog.Write(message, "");
    std::exit(-1);
}

int Missing(const char* message) {
    DebugLog.Write(message, "");
    return FILE_NOTFOUND;
}

bool FitsNameField(const char* name) {
    return strnlen(name, FILE_NAME_SIZE) < FILE_NAME_SIZE;
}

constexpr const char* kMissingForAppend =
    "File::Open: File does not exist for append. (Use FILE_AUTOCREATE if desired)\n";
constexpr const char* kMissingForReadWrite =
    "File::Open: File does not exist for read/write. (Use FILE_AUTOCREATE if desired)\n";
constexpr const char* kMissingForRead = "File::Open: File does not exist for read.\n";
constexpr const char* kMissingForWrite =
    "File::Open: File does not exist for write (Use FILE_AUTOCREATE is desired).\n";

// What each direction of the open flags opens a file with. A direction that needs the file to
// exist (unless FILE_AUTOCREATE) reports its missing-file line when it does not; the creating
// modes report the same line for a name too long for the record.
struct Direction {
    int32_t flags;           // FILE_APPEND, FILE_READ, FILE_WRITE or FILE_READ | FILE_WRITE
    const char* mode;        // without FILE_AUTOCREATE
    const char* createMode;  // with FILE_AUTOCREATE
    const char* missingLine;
    bool mustExist;  // even with FILE_AUTOCREATE
};
constexpr int32_t kDirections = FILE_APPEND | FILE_READ | FILE_WRITE;
constexpr Direction kDirectionTable[] = {
    {FILE_APPEND, "a", "a", kMissingForAppend, false},
    {FILE_READ | FILE_WRITE, "r+", "w+", kMissingForReadWrite, false},
    {FILE_READ, "r", "r", kMissingForRead, true},
    {FILE_WRITE, "w", "w", kMissingForWrite, false},
};

// The direction flags: one of them, or read and write together; append alone. Misuse ends the
// program; flags that mean nothing in the chosen direction are warned about in the log.
const Direction& CheckDirection(int32_t flags) {
    if (flags & FILE_APPEND) {
        if (flags & FILE_READ) {
            Fatal("File::Open: Cannot open file in both APPEND and READ modes.\n");
        }
        if (flags & FILE_WRITE) {
            Fatal("File::Open: Cannot open file in both APPEND and WRITE modes.\n");
        }
    } else if (flags & FILE_LEAVEEOF) {
        DebugLog.Write(
            "File::Open: (Warning only) FILE_LEAVEEOF only has meaning with FILE_APPEND.\n", "");
    }
    for (const Direction& direction : kDirectionTable) {
        if ((flags & kDirections) != direction.flags) continue;
        if (direction.flags == FILE_READ && (flags & FILE_AUTOCREATE)) {
            DebugLog.Write(
                "File::Open: (Warning only) FILE_AUTOCREATE has no meaning when using "
                "FILE_READ without FILE_APPEND or FILE_WRITE.\n",
                "");
        }
        return direction;
    }
    Fatal("File::Open: Must open file using FILE_APPEND, FILE_READ, or FILE_WRITE.\n");
}

// The access flags, checked after the file was found (a missing file is reported as missing
// whatever they say): random (binary) or sequential (text), exactly one.
const char* CheckAccess(int32_t flags) {
    if (flags & FILE_NOTOPEN) {
        Fatal("File::Open: Cannot open a file using FILE_NOTOPEN command!!\n");
    }
    if (flags & FILE_RANDOM) {
        if (flags & FILE_SEQUENTIAL) {
            Fatal("File::Open: Cannot open in SEQUENTIAL and RANDOM access modes.\n");
        }
        return "b";
    }
    if (flags & FILE_SEQUENTIAL) return "t";
    Fatal("File::Open: Must open in SEQUENTIAL or RANDOM access mode.\n");
}

}  // namespace

int File::Exists(const char* name) {
    // A name the record cannot hold counts as missing, so every mode refuses it the way it
    // refuses an absent file instead of opening something under a cut-down name.
    if (!FitsNameField(name)) return FILE_NOTFOUND;
    FILE* probe = platform::OpenHostFile(name, "r");
    if (!probe) return FILE_NOTFOUND;
    std::fclose(probe);
    return FILE_FOUND;
}

int File::Open(const char* fileName, int32_t flags) {
    const Direction& direction = CheckDirection(flags);
    const bool create = (flags & FILE_AUTOCREATE) && !direction.mustExist;
    if (!create && Exists(fileName) == FILE_NOTFOUND) return Missing(direction.missingLine);
    std::string built = create ? direction.createMode : direction.mode;
    if (direction.flags == FILE_APPEND && !(flags & FILE_LEAVEEOF)) built += "+";
    built += CheckAccess(flags);
    // Only the creating modes get here with a name too long for the record (the others
    // refused it above as missing); they refuse it the same way rather than cut it short.
    if (!FitsNameField(fileName)) return Missing(direction.missingLine);
    std::strcpy(name, fileName);
    mode = flags;
    std::memcpy(streamMode, built.c_str(), built.size() + 1);
    stream = platform::OpenHostFile(name, streamMode);
    if (!stream) Fatal("File::Open: Unable to open file (reason unknown)\n");
    return FILE_OK;
}

void File::Close() {
    if (!(mode & FILE_NOTOPEN)) {
        std::fflush(stream);
        std::fclose(stream);
    }
    stream = nullptr;
    mode = FILE_NOTOPEN;
}

int File::Read(int size, void* buffer) {
    if (!(mode & FILE_READ) || (mode & FILE_NOTOPEN)) return FILE_NOTREADABLE;
    if (size <= 0) return size == 0 ? FILE_OK : FILE_READERROR;
    if (std::fread(buffer, static_cast<size_t>(size), 1, stream) == 1) return FILE_OK;
    return std::feof(stream) ? FILE_EOF : FILE_READERROR;
}

int File::Seek(long position) {
    if (mode & FILE_NOTOPEN) return -1;
    if (position == -1) return std::fseek(stream, 0, SEEK_SET);
    if (position == -2) return std::fseek(stream, 0, SEEK_END);
    return std::fseek(stream, position, SEEK_SET);
}

long File::Tell() {
    if (mode & FILE_NOTOPEN) return -1;
    return std::ftell(stream);
}

namespace {

template <typename T>
T Same(T value) {
    return value;
}

// Reverses the bytes of any value; the float and double slots swap their representation's
// bytes the same way as the integers of their size.
template <typename T>
T Reversed(T value) {
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    for (size_t i = 0; i < sizeof(T) / 2; ++i) {
        const unsigned char t = bytes[i];
        bytes[i] = bytes[sizeof(T) - 1 - i];
        bytes[sizeof(T) - 1 - i] = t;
    }
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}

}  // namespace

void ByteOrder::SetOrder(int32_t newOrder) {
    order = newOrder;
    // 8-bit values need no conversion in either order.
    readUChar = writeUChar = Same<uint8_t>;
    readChar = writeChar = Same<int8_t>;
    if (order == 0) {
        readUShort = writeUShort = Same<uint16_t>;
        readShort = writeShort = Same<int16_t>;
        readULong = writeULong = Same<uint32_t>;
        readLong = writeLong = Same<int32_t>;
        readFloat = writeFloat = Same<float>;
        readDouble = writeDouble = Same<double>;
    } else {
        readUShort = writeUShort = Reversed<uint16_t>;
        readShort = writeShort = Reversed<int16_t>;
        readULong = writeULong = Reversed<uint32_t>;
        readLong = writeLong = Reversed<int32_t>;
        readFloat = writeFloat = Reversed<float>;
        readDouble = writeDouble = Reversed<double>;
    }
}

int ByteOrder::UnpackBits(const uint8_t* source, uint8_t* destination, int count) {
    for (int i = 0; i < count; ++i) {
        const uint8_t byte = source[i];
        for (int bit = 0; bit < 8; ++bit) destination[i * 8 + bit] = (byte >> (7 - bit)) & 1;
    }
    return count * 8;
}

void InvertBytes(uint8_t* buffer, int count) {
    for (int i = 0; i < count; ++i) buffer[i] = static_cast<uint8_t>(255 - buffer[i]);
}

void ScaleBytes(uint8_t* buffer, int count, int factor) {
    for (int i = 0; i < count; ++i)
        buffer[i] = static_cast<uint8_t>(buffer[i] * static_cast<unsigned>(factor));
}
