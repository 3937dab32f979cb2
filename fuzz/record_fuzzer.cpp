// libFuzzer target for match records: any bytes read as a record. A record that is accepted
// must hold together (within the limits, nothing kept beyond the bytes read) and mean one thing:
// its frames and the computer's parts written anew and read again give the same input frame by
// frame and the same parts at the same frames. Its header is checked against a game as
// --continue and --replay check it. The scenarios it holds must be playable ones.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <zlib.h>

#include "fuzz_check.h"
#include "match_record.h"
#include "scenario_check.h"

namespace {

// Longer records are checked for order and limits but not played through, to keep each run
// short: the decoding of every entry is the same at any length.
constexpr int64_t kPlayedFrames = 200000;

// Every input a record yields is one the game could have captured.
void CheckInput(const FrameInput& input) {
    for (uint8_t k : input.keys) FUZZ_CHECK(k <= 1);
    const PointerInput& p = input.pointer;
    FUZZ_CHECK(p.moved <= 1 && p.left <= 1 && p.right <= 1);
    FUZZ_CHECK((p.x == -1 && p.y == -1) || (p.x >= 0 && p.x < 720 && p.y >= 0 && p.y < 720));
}

// The same bytes with every block's checksum made right, so that the fuzzer reaches the decoding
// of headers and entries instead of stopping at checksums it cannot guess.
std::string WithChecksumsMadeRight(std::string bytes) {
    size_t at = RECORD_MAGIC.size() + 2;
    while (at < bytes.size()) {
        uint64_t length = 0;
        int shift = 0;
        size_t body = at;
        while (body < bytes.size() && shift < 64) {
            const uint8_t byte = static_cast<uint8_t>(bytes[body++]);
            length |= static_cast<uint64_t>(byte & 0x7F) << shift;
            shift += 7;
            if (!(byte & 0x80)) break;
        }
        if (length == 0 || length > RECORD_MAX_BLOCK || body + length + 4 > bytes.size()) break;
        const uint32_t crc = static_cast<uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(bytes.data() + body), static_cast<uInt>(length)));
        for (int i = 0; i < 4; ++i) bytes[body + length + i] = static_cast<char>(crc >> (8 * i));
        at = body + length + 4;
    }
    return bytes;
}

void CheckOne(std::string_view bytes) {
    const size_t size = bytes.size();
    Record record;
    std::string error;
    if (!ParseRecord(bytes, &record, &error)) {
        FUZZ_CHECK(!error.empty() && error.find('\n') == std::string::npos);
        return;
    }
    FUZZ_CHECK(record.validBytes <= size);
    FUZZ_CHECK(record.entryBytes.size() <= record.validBytes);
    FUZZ_CHECK(record.entryCount <= record.entryBytes.size() / 6);  // the smallest entry
    FUZZ_CHECK(record.frames >= 0 && record.frames <= RECORD_MAX_FRAMES);
    FUZZ_CHECK(record.lastEntryFrame >= 0 && record.lastEntryFrame <= record.frames);
    FUZZ_CHECK(record.warning.empty() == (record.validBytes == size));
    const std::vector<DataFileStamp> files = {{"maps\\boommap.txt", 10, 20}};
    if (!CheckRecordFitsGame(record.header, "1.0", files, &error)) {
        FUZZ_CHECK(!error.empty() && error.find('\n') == std::string::npos);
    }
    // The scenarios it holds are ones a folder could hold, and the match starts on one of them.
    const RecordedScenarios held = ScenariosOfRecord(record);
    for (const Scenario& scenario : held.added) FUZZ_CHECK(CheckScenario(scenario).empty());
    FUZZ_CHECK(held.start >= 0 && held.start < 2 + static_cast<int32_t>(held.added.size()));
    if (record.frames > kPlayedFrames) return;

    // Written anew: every frame's input, and each computer's part where it holds from.
    RecordHeader header = record.header;
    header.format = RECORD_FORMAT_VERSION;
    std::string again = RecordEncoder::EncodeHeader(header);
    RecordEncoder encoder;
    RecordPlayer player(record);
    FrameInput previous;
    while (!player.AtEnd()) {
        const FrameInput& input = player.Next();
        if (!(input == previous)) CheckInput(input);
        previous = input;
        if (const RecordedComputer* part = player.ComputerFromHere())
            encoder.AddComputer(*part, &again);
        encoder.AddFrame(input, &again);
    }
    encoder.MarkPlayed(&again);
    player.ReadRest();
    if (const RecordedComputer* part = player.ComputerFromHere())
        encoder.AddComputer(*part, &again);
    Record reread;
    FUZZ_CHECK(ParseRecord(again, &reread, &error));
    FUZZ_CHECK(reread.warning.empty() && reread.frames == record.frames);
    FUZZ_CHECK(reread.header.gameVersion == record.header.gameVersion);
    FUZZ_CHECK(reread.header.files == record.header.files);
    RecordPlayer first(record), second(reread);
    while (!first.AtEnd()) {
        FUZZ_CHECK(first.Next() == second.Next());
        const RecordedComputer *a = first.ComputerFromHere(), *b = second.ComputerFromHere();
        FUZZ_CHECK((a == nullptr) == (b == nullptr) && (!a || *a == *b));
    }
    FUZZ_CHECK(second.AtEnd());
    first.ReadRest();
    second.ReadRest();
    const RecordedComputer *a = first.ComputerFromHere(), *b = second.ComputerFromHere();
    FUZZ_CHECK((a == nullptr) == (b == nullptr) && (!a || *a == *b));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    CheckOne(bytes);
    CheckOne(WithChecksumsMadeRight(bytes));
    return 0;
}
