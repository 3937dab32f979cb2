// Binary file access for the engine's readers: a File wraps one stdio stream opened with
// strictly validated mode flags, and ByteOrder converts raw values of either byte order
// through slots filled once, so a reader never tests the order again.
#pragma once

#include <cstdint>
#include <cstdio>

// Mode flags.
constexpr int32_t FILE_NOTOPEN = 0x01;
constexpr int32_t FILE_RANDOM = 0x02;
constexpr int32_t FILE_SEQUENTIAL = 0x04;
constexpr int32_t FILE_READ = 0x08;
constexpr int32_t FILE_WRITE = 0x10;
constexpr int32_t FILE_APPEND = 0x20;
constexpr int32_t FILE_AUTOCREATE = 0x40;
constexpr int32_t FILE_LEAVEEOF = 0x80;

// Result codes (3 and 5 are reserved).
constexpr int FILE_OK = 0;
constexpr int FILE_EOF = 1;
constexpr int FILE_READERROR = 2;
constexpr int FILE_NOTREADABLE = 4;
constexpr int FILE_NOTFOUND = 6;
constexpr int FILE_FOUND = 7;

constexpr int FILE_NAME_SIZE = 100;

class File {
  public:
    File() = default;
    ~File() { Close(); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    int Open(const char* name, int32_t flags);
    void Close();
    static int Exists(const char* name);
    int Read(int size, void* buffer);
    int Read16(void* buffer) { return Read(2, buffer); }
    int Read32(void* buffer) { return Read(4, buffer); }
    int Seek(long position);
    long Tell();

    int32_t mode = FILE_NOTOPEN;
    char name[FILE_NAME_SIZE] = {};
    FILE* stream = nullptr;
    // The stdio mode string of the last successful open ("rb", "a+t", ...), kept so the
    // choice made from the flags can be seen; "t" is dropped only when the host opens it.
    char streamMode[4] = {};
};

// Conversion slots: each takes one raw value and returns it in the machine's order.
struct ByteOrder {
    ByteOrder() { SetOrder(0); }

    void SetOrder(int32_t newOrder);
    uint16_t ReadUShort(uint16_t raw) const { return readUShort(raw); }
    uint32_t ReadULong(uint32_t raw) const { return readULong(raw); }
    // Each source byte becomes 8 bytes of 0 or 1, most significant bit first; returns count * 8.
    static int UnpackBits(const uint8_t* source, uint8_t* destination, int count);

    int32_t order = 0;  // 0 Intel (least significant byte first), else Motorola
    uint8_t (*readUChar)(uint8_t) = nullptr;
    int8_t (*readChar)(int8_t) = nullptr;
    uint16_t (*readUShort)(uint16_t) = nullptr;
    int16_t (*readShort)(int16_t) = nullptr;
    uint32_t (*readULong)(uint32_t) = nullptr;
    int32_t (*readLong)(int32_t) = nullptr;
    float (*readFloat)(float) = nullptr;
    double (*readDouble)(double) = nullptr;
    uint8_t (*writeUChar)(uint8_t) = nullptr;
    int8_t (*writeChar)(int8_t) = nullptr;
    uint16_t (*writeUShort)(uint16_t) = nullptr;
    int16_t (*writeShort)(int16_t) = nullptr;
    uint32_t (*writeULong)(uint32_t) = nullptr;
    int32_t (*writeLong)(int32_t) = nullptr;
    float (*writeFloat)(float) = nullptr;
    double (*writeDouble)(double) = nullptr;
};

// Every byte b becomes 255 - b.
void InvertBytes(uint8_t* buffer, int count);
// Every byte b becomes (b * factor) modulo 256.
void ScaleBytes(uint8_t* buffer, int count, int factor);
