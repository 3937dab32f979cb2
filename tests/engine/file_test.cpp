// The engine's file class: the open-flag table with its log lines, the fatal misuses, long
// names, reads, seeks, and the byte-order slots and byte helpers.
#include "file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "engine/engine_fixture.h"

namespace {

// Tests here work on real files in the working directory; those that check records take the log's
// size first and compare the text past it after the call.
class FileTest : public EngineTest {
  protected:
    // The log's header is written unflushed; flush it so that records can be told apart
    // from it and a forked death test does not write it a second time.
    void SetUp() override {
        EngineTest::SetUp();
        std::fflush(DebugLog.stream);
    }
    // fputs stops at a zero byte, so the content must be text; "wb" writes it without newline
    // translation and replaces a file of the same name.
    static void MakeFile(const std::string& path, const std::string& content) {
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fputs(content.c_str(), f);
        std::fclose(f);
    }
    // Asks the system directly, so the tests do not rely on File::Exists, which is itself under
    // test.
    static bool Present(const std::string& path) {
        struct stat st;
        return stat(path.c_str(), &st) == 0;
    }
};

// Log records are the text followed by two blanks.
std::string Record(const char* text) {
    return std::string(text) + "  ";
}

struct OpenCase {
    const char* what;
    int32_t flags;
    bool exists;
    int result;
    const char* streamMode;  // "" when refused
    // Unused entries are null, as an initializer of {} leaves them, and the test skips nulls.
    const char* logged[2];   // the records logged, in order
};

constexpr const char* kForRead = "File::Open: File does not exist for read.\n";
constexpr const char* kAutoCreateWarning =
    "File::Open: (Warning only) FILE_AUTOCREATE has no meaning when using FILE_READ without "
    "FILE_APPEND or FILE_WRITE.\n";

// FILE_RANDOM gives the b modes and FILE_SEQUENTIAL the t modes. Warnings do not stop the opening,
// so a missing file opened for reading with FILE_AUTOCREATE logs two records, warning first.
// FILE_READ with FILE_WRITE opens as r+ and keeps the content, while adding FILE_AUTOCREATE turns
// it into w+, which empties an existing file.
const OpenCase kOpenCases[] = {
    {"read", FILE_READ | FILE_RANDOM, true, FILE_OK, "rb", {}},
    {"read missing", FILE_READ | FILE_RANDOM, false, FILE_NOTFOUND, "", {kForRead}},
    {"read autocreate",
     FILE_READ | FILE_AUTOCREATE | FILE_RANDOM,
     true,
     FILE_OK,
     "rb",
     {kAutoCreateWarning}},
    {"read autocreate missing",
     FILE_READ | FILE_AUTOCREATE | FILE_RANDOM,
     false,
     FILE_NOTFOUND,
     "",
     {kAutoCreateWarning, kForRead}},
    {"read leaveeof",
     FILE_READ | FILE_LEAVEEOF | FILE_SEQUENTIAL,
     true,
     FILE_OK,
     "rt",
     {"File::Open: (Warning only) FILE_LEAVEEOF only has meaning with FILE_APPEND.\n"}},
    // A missing file is reported before the access bits are looked at.
    {"read without access mode, missing", FILE_READ, false, FILE_NOTFOUND, "", {kForRead}},
    {"append leaveeof", FILE_APPEND | FILE_LEAVEEOF | FILE_SEQUENTIAL, true, FILE_OK, "at", {}},
    {"append", FILE_APPEND | FILE_SEQUENTIAL, true, FILE_OK, "a+t", {}},
    {"append missing",
     FILE_APPEND | FILE_RANDOM,
     false,
     FILE_NOTFOUND,
     "",
     {"File::Open: File does not exist for append. (Use FILE_AUTOCREATE if desired)\n"}},
    {"append autocreate", FILE_APPEND | FILE_AUTOCREATE | FILE_RANDOM, false, FILE_OK, "a+b", {}},
    {"read write", FILE_READ | FILE_WRITE | FILE_RANDOM, true, FILE_OK, "r+b", {}},
    {"read write missing",
     FILE_READ | FILE_WRITE | FILE_RANDOM,
     false,
     FILE_NOTFOUND,
     "",
     {"File::Open: File does not exist for read/write. (Use FILE_AUTOCREATE if desired)\n"}},
    {"read write autocreate",
     FILE_READ | FILE_WRITE | FILE_AUTOCREATE | FILE_SEQUENTIAL,
     true,
     FILE_OK,
     "w+t",
     {}},
    {"write", FILE_WRITE | FILE_RANDOM, true, FILE_OK, "wb", {}},
    {"write missing",
     FILE_WRITE | FILE_RANDOM,
     false,
     FILE_NOTFOUND,
     "",
     {"File::Open: File does not exist for write (Use FILE_AUTOCREATE is desired).\n"}},
    {"write autocreate", FILE_WRITE | FILE_AUTOCREATE | FILE_SEQUENTIAL, false, FILE_OK, "wt", {}},
};

TEST_F(FileTest, OpenFollowsTheFlagTable) {
    int index = 0;
    for (const OpenCase& c : kOpenCases) {
        SCOPED_TRACE(c.what);
        // Each case has a name of its own, so that a file created by one cannot be found by a
        // later case that needs it missing.
        const std::string path = "case" + std::to_string(index++) + ".bin";
        if (c.exists) MakeFile(path, "content");
        const size_t logBefore = Log().size();
        File file;
        const int result = file.Open(path.c_str(), c.flags);
        EXPECT_EQ(result, c.result);
        std::string logged;
        for (const char* line : c.logged) {
            if (line) logged += Record(line);
        }
        EXPECT_EQ(Log().substr(logBefore), logged);
        if (c.result == FILE_OK) {
            EXPECT_STREQ(file.streamMode, c.streamMode);
            EXPECT_EQ(file.mode, c.flags);
            EXPECT_STREQ(file.name, path.c_str());
            EXPECT_NE(file.stream, nullptr);
            EXPECT_TRUE(Present(path));
        } else {
            // A refused Open must leave the object as if never opened and must not create the
            // file; each refused case starts without one.
            EXPECT_EQ(file.mode, FILE_NOTOPEN);
            EXPECT_EQ(file.stream, nullptr);
            EXPECT_FALSE(Present(path));
        }
        file.Close();
        EXPECT_EQ(file.mode, FILE_NOTOPEN);
        file.Close();  // closing twice is harmless
    }
}

TEST_F(FileTest, AutocreateWithReadAndWriteEmptiesAnExistingFile) {
    MakeFile("full.txt", "twelve bytes");
    File file;
    ASSERT_EQ(file.Open("full.txt", FILE_READ | FILE_WRITE | FILE_AUTOCREATE | FILE_RANDOM),
              FILE_OK);
    // Seek(-2) goes to the end, so Tell gives the file's size: 0 instead of 12 shows that the old
    // content is gone.
    EXPECT_EQ(file.Seek(-2), 0);
    EXPECT_EQ(file.Tell(), 0);
}

struct FatalCase {
    const char* what;
    int32_t flags;
    const char* message;
    const char* path = "there.txt";
};

const FatalCase kFatalCases[] = {
    {"append and read", FILE_APPEND | FILE_READ | FILE_RANDOM,
     "File::Open: Cannot open file in both APPEND and READ modes.\n"},
    // The append checks come before the existence test.
    {"append and read, missing file", FILE_APPEND | FILE_READ | FILE_RANDOM,
     "File::Open: Cannot open file in both APPEND and READ modes.\n", "absent.txt"},
    {"append and write", FILE_APPEND | FILE_WRITE | FILE_RANDOM,
     "File::Open: Cannot open file in both APPEND and WRITE modes.\n"},
    {"no direction", FILE_RANDOM,
     "File::Open: Must open file using FILE_APPEND, FILE_READ, or FILE_WRITE.\n"},
    {"notopen", FILE_READ | FILE_NOTOPEN | FILE_RANDOM,
     "File::Open: Cannot open a file using FILE_NOTOPEN command!!\n"},
    {"both access modes", FILE_READ | FILE_RANDOM | FILE_SEQUENTIAL,
     "File::Open: Cannot open in SEQUENTIAL and RANDOM access modes.\n"},
    {"no access mode", FILE_READ, "File::Open: Must open in SEQUENTIAL or RANDOM access mode.\n"},
};

TEST_F(FileTest, MisusedFlagsEndTheProcessWithTheirLogLine) {
    MakeFile("there.txt", "x");
    for (const FatalCase& c : kFatalCases) {
        SCOPED_TRACE(c.what);
        const size_t logBefore = Log().size();
        // The block runs in a child process, since Open does not return here; the parent goes on
        // to the next case. The empty pattern accepts any output on stderr.
        EXPECT_EXIT(
            {
                File file;
                file.Open(c.path, c.flags);
            },
            testing::ExitedWithCode(255), "");
        // The child shares this directory, so its last record is in the log.
        EXPECT_EQ(Log().substr(logBefore), Record(c.message));
    }
}

TEST_F(FileTest, AStreamThatWillNotOpenEndsTheProcess) {
    // A folder can be opened for reading but not for writing.
    ASSERT_EQ(mkdir("folder", 0755), 0);
    const size_t logBefore = Log().size();
    // The folder passes the existence test, so Open goes on to r+b, which the system refuses for a
    // folder. The line logged is therefore the general failure, not the one for a missing file.
    EXPECT_EXIT(
        {
            File file;
            file.Open("folder", FILE_READ | FILE_WRITE | FILE_RANDOM);
        },
        testing::ExitedWithCode(255), "");
    EXPECT_EQ(Log().substr(logBefore),
              Record("File::Open: Unable to open file (reason unknown)\n"));
}

// Names the 100-character field cannot hold are refused as missing files, with the missing
// line of the mode, and nothing is created under any name.
TEST_F(FileTest, NamesOfAHundredCharactersAreRefusedAsMissing) {
    // The field's 100 characters include the ending zero, so 99 is the longest name that fits.
    const std::string longest(99, 'n');
    const std::string tooLong(100, 'n');
    // A file of that name is really there, so FILE_NOTFOUND can come from the length alone.
    MakeFile(tooLong, "x");
    const struct {
        int32_t flags;
        const char* logged;
    } cases[] = {
        {FILE_READ | FILE_RANDOM, kForRead},
        {FILE_WRITE | FILE_AUTOCREATE | FILE_RANDOM,
         "File::Open: File does not exist for write (Use FILE_AUTOCREATE is desired).\n"},
        {FILE_APPEND | FILE_AUTOCREATE | FILE_RANDOM,
         "File::Open: File does not exist for append. (Use FILE_AUTOCREATE if desired)\n"},
        {FILE_READ | FILE_WRITE | FILE_AUTOCREATE | FILE_RANDOM,
         "File::Open: File does not exist for read/write. (Use FILE_AUTOCREATE if desired)\n"},
    };
    for (const auto& c : cases) {
        const size_t logBefore = Log().size();
        File file;
        EXPECT_EQ(file.Open(tooLong.c_str(), c.flags), FILE_NOTFOUND);
        EXPECT_EQ(file.mode, FILE_NOTOPEN);
        EXPECT_EQ(file.name[0], '\0');
        EXPECT_EQ(Log().substr(logBefore), Record(c.logged));
    }
    EXPECT_EQ(File::Exists(tooLong.c_str()), FILE_NOTFOUND);
    // Looks for the name cut to 99 characters, which a truncating copy would have created in the
    // autocreate cases. It must come before the Open below, as that creates this very name.
    EXPECT_FALSE(Present(tooLong.substr(0, 99)));

    File file;
    ASSERT_EQ(file.Open(longest.c_str(), FILE_WRITE | FILE_AUTOCREATE | FILE_RANDOM), FILE_OK);
    EXPECT_EQ(std::string(file.name), longest);
    EXPECT_EQ(File::Exists(longest.c_str()), FILE_FOUND);
}

TEST_F(FileTest, ExistsNeedsNoOpenFile) {
    MakeFile("here.txt", "");
    EXPECT_EQ(File::Exists("here.txt"), FILE_FOUND);
    EXPECT_EQ(File::Exists("nowhere.txt"), FILE_NOTFOUND);
}

TEST_F(FileTest, ReadsSeeksAndTells) {
    MakeFile("six.bin", "ABCDEF");
    File file;
    ASSERT_EQ(file.Open("six.bin", FILE_READ | FILE_RANDOM), FILE_OK);
    // Two negative positions have a meaning: -2 is the end, where Tell gives 6 for six bytes, and
    // -1 is the start. Positions from 0 up count from the start of the file, and the result is 0
    // on success.
    EXPECT_EQ(file.Seek(-2), 0);
    EXPECT_EQ(file.Tell(), 6);
    EXPECT_EQ(file.Seek(-1), 0);
    EXPECT_EQ(file.Tell(), 0);

    uint8_t two[2] = {};
    uint8_t four[4] = {};
    EXPECT_EQ(file.Read16(two), FILE_OK);
    EXPECT_EQ(std::string(two, two + 2), "AB");  // raw file bytes, no conversion
    EXPECT_EQ(file.Seek(2), 0);
    EXPECT_EQ(file.Read32(four), FILE_OK);
    EXPECT_EQ(std::string(four, four + 4), "CDEF");

    // Only the bytes at 4 and 5 are left, so a request for four is a short read and gives FILE_EOF
    // rather than FILE_OK.
    EXPECT_EQ(file.Seek(4), 0);
    EXPECT_EQ(file.Read(4, four), FILE_EOF);  // two bytes left
    EXPECT_NE(file.Seek(-5), 0);              // other negative positions fail

    // Reading is refused both for a stream opened only for writing and for an object never opened;
    // neither ends the process.
    File writer;
    ASSERT_EQ(writer.Open("out.bin", FILE_WRITE | FILE_AUTOCREATE | FILE_RANDOM), FILE_OK);
    EXPECT_EQ(writer.Read(1, two), FILE_NOTREADABLE);
    File closed;
    EXPECT_EQ(closed.Read(1, two), FILE_NOTREADABLE);
}

// Order 0 passes values through; order 1 reverses their bytes. The file bytes named below suppose
// a little-endian machine, where 0x2A, 0x00 load as 0x002A and 0x00, 0x2A as 0x2A00.
TEST(ByteOrderTest, SlotsConvertByOrder) {
    ByteOrder order;
    EXPECT_EQ(order.order, 0);
    EXPECT_EQ(order.ReadUShort(0x002A), 42);  // file bytes 0x2A, 0x00
    EXPECT_EQ(order.ReadULong(0x0000002Au), 42u);
    EXPECT_EQ(order.readShort(-2), -2);

    order.SetOrder(1);
    EXPECT_EQ(order.ReadUShort(0x2A00), 42);  // file bytes 0x00, 0x2A
    EXPECT_EQ(order.ReadULong(0x2A000000u), 42u);
    EXPECT_EQ(order.ReadULong(0x04030201u), 0x01020304u);
    EXPECT_EQ(order.readShort(static_cast<int16_t>(0xFEFF)), static_cast<int16_t>(0xFFFE));
    EXPECT_EQ(order.readLong(0x01000000), 1);
    EXPECT_EQ(order.readUChar(0xAB), 0xAB);
    EXPECT_EQ(order.writeUShort(42), 0x2A00);
    EXPECT_EQ(order.writeULong(42), 0x2A000000u);
    // Floating point values are byte-reversed like integers of their size.
    const float one = 1.0f;
    EXPECT_EQ(order.readFloat(order.writeFloat(one)), one);
    uint32_t bits;
    const float swapped = order.writeFloat(one);
    // 1.0f is 0x3F800000, so its bytes reversed are 0x0000803F. memcpy reads the bits as they are,
    // where a cast to an integer would convert the number.
    std::memcpy(&bits, &swapped, 4);
    EXPECT_EQ(bits, 0x0000803Fu);
    EXPECT_EQ(order.readDouble(order.writeDouble(2.5)), 2.5);

    order.SetOrder(0);  // replaces all sixteen
    EXPECT_EQ(order.ReadUShort(0x2A00), 0x2A00);
    EXPECT_EQ(order.writeDouble(2.5), 2.5);
}

TEST(ByteOrderTest, ByteHelpers) {
    const uint8_t packed[2] = {0xA0, 0x01};
    uint8_t bits[16];
    // The last argument counts packed bytes and the result counts bits, one output byte each, so
    // the output needs eight times the room of the input. The highest bit comes first: 0xA0 is
    // 1010 0000.
    EXPECT_EQ(ByteOrder::UnpackBits(packed, bits, 2), 16);
    const uint8_t expected[16] = {1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(std::memcmp(bits, expected, 16), 0);

    uint8_t bytes[4] = {0, 1, 2, 200};
    // Products are kept modulo 256, not limited to 255: 2 * 255 = 510 becomes 254 and 200 * 255 =
    // 51000 becomes 56.
    ScaleBytes(bytes, 4, 255);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[1], 255);
    EXPECT_EQ(bytes[2], (2 * 255) % 256);
    EXPECT_EQ(bytes[3], (200 * 255) % 256);
    // Works in place on the scaled values, so 0, 255, 254 become 255, 0, 1.
    InvertBytes(bytes, 4);
    EXPECT_EQ(bytes[0], 255);
    EXPECT_EQ(bytes[1], 0);
    EXPECT_EQ(bytes[2], 255 - (2 * 255) % 256);
}

}  // namespace
