#include "match_record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "byte_io.h"
#include "scenario_bytes.h"

namespace {

using bytes::PutLittle;
using bytes::PutString;
using bytes::PutVarint;

uint32_t Crc(std::string_view body) {
    return static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
}

void PutBlock(const std::string& body, std::string* out) {
    PutVarint(body.size(), out);
    out->append(body);
    PutLittle<uint32_t>(Crc(body), out);
}

enum class BlockResult { Good, Cut, Damaged };

// One block: its body when the length is sane, the bytes are all there and (unless the bytes
// were checked before) the checksum holds.
BlockResult ReadBlock(bytes::Reader* in, std::string_view* body, bool check = true) {
    const uint64_t length = in->Varint();
    if (in->Failed()) return BlockResult::Cut;
    if (length == 0 || length > RECORD_MAX_BLOCK) return BlockResult::Damaged;
    *body = in->Bytes(length);
    const uint32_t crc = in->Little<uint32_t>();
    if (in->Failed()) return BlockResult::Cut;
    return !check || Crc(*body) == crc ? BlockResult::Good : BlockResult::Damaged;
}

// The most bytes one entry takes: its length, its body and its checksum.
constexpr size_t kMaxEntryBytes = 10 + RECORD_MAX_BLOCK + 4;

// True when the bad entry at `start` can be the one being written when the game stopped: the
// file ends inside it (zeros after it aside), and no whole entry follows it. A length damaged
// so that the entry seems to run past the end of the file is told from a cut this way.
bool EndsInsideLastEntry(std::string_view bytes, size_t start) {
    const size_t end = bytes.find_last_not_of('\0');
    if (end == std::string_view::npos || end < start) return true;  // zeros only
    const size_t tail = end + 1 - start;
    if (tail > kMaxEntryBytes) return false;
    for (size_t at = start + 1; at <= end; ++at) {
        bytes::Reader in(bytes.substr(at, end + 1 - at));
        std::string_view body;
        if (ReadBlock(&in, &body) == BlockResult::Good) return false;
    }
    return true;
}

bool ParseHeader(std::string_view body, RecordHeader* header) {
    bytes::Reader in(body);
    header->gameVersion = in.Text(64, "the game version");
    header->startTime = in.Little<uint64_t>();
    return ReadStamps(in, 32, 256, &header->files) && in.Done();
}

// The levels are kept in records by their numbers.
static_assert(static_cast<int>(ComputerLevel::Random) == 0 &&
                  static_cast<int>(ComputerLevel::Hard) == 4,
              "ComputerLevel's numbers are in match records: add new levels after Hard");
constexpr uint8_t kLastLevel = static_cast<uint8_t>(ComputerLevel::Corner);

// What one entry holds.
struct EntryBody {
    uint64_t delta = 0;
    bool hasOps = false;       // changes of the input, applied to the input given
    bool hasComputer = false;  // the computer's part
    RecordedComputer computer;
    bool hasScenario = false;  // a scenario's part
    bool scenarioStart = false;
    int builtInPlace = -1;  // a built-in scenario's place; -1 for a held one
};

// A scenario's part after its op, checked; a held scenario is kept in *keep when given.
bool DecodeScenarioPart(bytes::Reader& in, EntryBody* entry, Scenario* keep) {
    const uint8_t role = in.U8(), kind = in.U8();
    if (in.Failed() || role > 1 || kind > 1) return false;
    entry->hasScenario = true;
    entry->scenarioStart = role == 0;
    if (kind == 0) {
        entry->builtInPlace = in.U8();
        return in.Done() && entry->builtInPlace < 2;
    }
    Scenario read;
    if (!ReadScenarioBytes(in, keep ? keep : &read)) return false;
    return in.Done();
}

// An entry's body, its changes applied to *input (left as it was when there are none); false
// when it breaks the format's rules.
bool DecodeEntry(std::string_view body, uint16_t format, FrameInput* input, EntryBody* entry,
                 Scenario* keepScenario = nullptr) {
    bytes::Reader in(body);
    entry->delta = in.Varint();
    if (in.Failed() || entry->delta > static_cast<uint64_t>(RECORD_MAX_FRAMES)) return false;
    if (in.AtEnd()) return true;  // a mark
    if (format >= 2 && static_cast<uint8_t>(body[in.Position()]) == RECORD_OP_COMPUTER) {
        in.U8();
        const uint8_t sides = in.U8(), friendly = in.U8(), enemy = in.U8();
        entry->computer.seed = in.Little<uint64_t>();
        if (!in.Done() || sides > 3 || friendly > kLastLevel || enemy > kLastLevel) return false;
        entry->hasComputer = true;
        entry->computer.plays[FRIENDLY] = (sides & 1) != 0;
        entry->computer.plays[ENEMY] = (sides & 2) != 0;
        entry->computer.level[FRIENDLY] = static_cast<ComputerLevel>(friendly);
        entry->computer.level[ENEMY] = static_cast<ComputerLevel>(enemy);
        return true;
    }
    if (format >= 3 && static_cast<uint8_t>(body[in.Position()]) == RECORD_OP_SCENARIO) {
        in.U8();
        return DecodeScenarioPart(in, entry, keepScenario);
    }
    ReadInputChanges(in, input, &entry->hasOps);
    return in.Ok();
}

}  // namespace

// --- RecordEncoder ---------------------------------------------------------------------------

std::string RecordEncoder::EncodeHeader(const RecordHeader& header) {
    std::string out(RECORD_MAGIC);
    PutLittle<uint16_t>(header.format, &out);
    std::string body;
    PutString(header.gameVersion, &body);
    PutLittle<uint64_t>(header.startTime, &body);
    PutStamps(header.files, &body);
    PutBlock(body, &out);
    return out;
}

void RecordEncoder::Resume(const FrameInput& last, int64_t framesPlayed, int64_t lastEntryFrame) {
    last_ = last;
    frames_ = framesPlayed;
    lastEntryFrame_ = lastEntryFrame;
    covered_ = framesPlayed;
}

void RecordEncoder::AddFrame(const FrameInput& input, std::string* out) {
    std::string ops;
    if (PutInputChanges(last_, input, &ops)) {
        AppendEntry(frames_, ops, out);
        covered_ = frames_ + 1;
        last_ = input;
    }
    ++frames_;
}

void RecordEncoder::MarkPlayed(std::string* out) {
    if (frames_ <= covered_) return;
    AppendEntry(frames_, std::string(), out);
    covered_ = frames_;
}

void RecordEncoder::AddComputer(const RecordedComputer& computer, std::string* out) {
    std::string part;
    bytes::PutU8(RECORD_OP_COMPUTER, &part);
    bytes::PutU8(
        static_cast<uint8_t>((computer.plays[FRIENDLY] ? 1 : 0) | (computer.plays[ENEMY] ? 2 : 0)),
        &part);
    bytes::PutU8(static_cast<uint8_t>(computer.level[FRIENDLY]), &part);
    bytes::PutU8(static_cast<uint8_t>(computer.level[ENEMY]), &part);
    PutLittle<uint64_t>(computer.seed, &part);
    AppendEntry(frames_, part, out);
}

void RecordEncoder::AddScenario(bool start, const Scenario& scenario, int builtInPlace,
                                std::string* out) {
    std::string part;
    bytes::PutU8(RECORD_OP_SCENARIO, &part);
    bytes::PutU8(start ? 0 : 1, &part);
    bytes::PutU8(builtInPlace >= 0 ? 0 : 1, &part);
    if (builtInPlace >= 0)
        bytes::PutU8(static_cast<uint8_t>(builtInPlace), &part);
    else
        PutScenario(scenario, &part);
    AppendEntry(frames_, part, out);
}

void RecordEncoder::AppendEntry(int64_t frame, const std::string& ops, std::string* out) {
    std::string body;
    PutVarint(static_cast<uint64_t>(frame - lastEntryFrame_), &body);
    body += ops;
    PutBlock(body, out);
    lastEntryFrame_ = frame;
}

// --- reading ---------------------------------------------------------------------------------

bool ParseRecord(std::string_view bytes, Record* out, std::string* error) {
    *out = Record{};
    if (bytes.empty()) {
        *error = "the file is empty, not a match record";
        return false;
    }
    if (bytes.substr(0, RECORD_MAGIC.size()) != RECORD_MAGIC.substr(0, bytes.size())) {
        *error = "not a Valdren match record";
        return false;
    }
    bytes::Reader in(bytes);
    std::string_view body;
    in.Bytes(RECORD_MAGIC.size());
    const auto format = in.Little<uint16_t>();
    if (in.Failed()) {
        *error = "the record is cut short in its header";
        return false;
    }
    if (format < RECORD_OLDEST_FORMAT || format > RECORD_FORMAT_VERSION) {
        *error = "the record is of format " + std::to_string(format) +
                 "; this game reads formats " + std::to_string(RECORD_OLDEST_FORMAT) + " to " +
                 std::to_string(RECORD_FORMAT_VERSION) +
                 " (records are for the version that made them)";
        return false;
    }
    switch (ReadBlock(&in, &body)) {
        case BlockResult::Cut: *error = "the record is cut short in its header"; return false;
        case BlockResult::Damaged: *error = "the record's header is damaged"; return false;
        case BlockResult::Good: break;
    }
    out->header.format = format;
    if (!ParseHeader(body, &out->header)) {
        *error = "the record's header is damaged";
        return false;
    }
    const size_t entriesStart = in.Position();
    out->validBytes = entriesStart;
    out->fileBytes = bytes.size();

    // Nothing is kept for an entry but its bytes, so that what a record costs is bounded by its
    // size whatever its entries are (11 million marks once took gigabytes).
    int64_t frame = 0;
    int64_t lastInputFrame = -1;
    FrameInput input;  // the input the entries so far leave
    while (!in.AtEnd()) {
        const size_t start = in.Position();
        const BlockResult block = ReadBlock(&in, &body);
        EntryBody entry;
        bool good = block == BlockResult::Good && DecodeEntry(body, format, &input, &entry);
        const int64_t at = frame + static_cast<int64_t>(entry.delta);
        if (good) good = (!entry.hasOps || at > lastInputFrame) && at + 1 <= RECORD_MAX_FRAMES;
        if (!good) {
            // Only the entry being written when the game stopped can be cut or damaged by the
            // stop; anything else means the file was changed, and nothing of it is trusted.
            if (!EndsInsideLastEntry(bytes, start)) {
                *error = "the record is damaged at byte " + std::to_string(start);
                return false;
            }
            out->warning = "the last entry of the record (at byte " + std::to_string(start) +
                           ") is " + (block == BlockResult::Cut ? "cut short" : "damaged") +
                           " and was left out";
            break;
        }
        frame = at;
        out->lastEntryFrame = at;
        if (entry.hasOps) lastInputFrame = at;
        const int64_t covered = entry.hasOps ? at + 1 : at;
        if (covered > out->frames) out->frames = covered;
        ++out->entryCount;
        out->validBytes = in.Position();
    }
    out->entryBytes.assign(bytes.substr(entriesStart, out->validBytes - entriesStart));
    return true;
}

bool CheckRecordFitsGame(const RecordHeader& header, const std::string& gameVersion,
                         const std::vector<DataFileStamp>& files, std::string* error) {
    if (header.gameVersion != gameVersion) {
        *error = "the match was recorded by Valdren " + header.gameVersion + "; this is Valdren " +
                 gameVersion + " (records are for the version that made them)";
        return false;
    }
    const StampDifference difference = CompareStamps(files, header.files);
    switch (difference.kind) {
        case StampDifference::None:
            return true;
        case StampDifference::Missing:
            *error = "the record does not name " + ShownName(*difference.ours) +
                     ", which this game reads";
            break;
        case StampDifference::Differs:
            *error = ShownName(*difference.ours) +
                     " differs from the one the match was recorded with (" +
                     (difference.ours->size == UINT64_MAX
                          ? std::string("it cannot be read now")
                          : "hash " + HashText(difference.ours->hash) + ", recorded " +
                                HashText(difference.theirs->hash)) +
                     ")";
            break;
        case StampDifference::Extra:
            *error = "the record names data files this game does not read";
            break;
    }
    return false;
}

bool ReadRecordFile(const std::string& path, std::string* bytes, std::string* error) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *error = std::strerror(errno);
        return false;
    }
    struct stat info {};
    bool ok = fstat(fd, &info) == 0;
    if (!ok) {
        *error = std::strerror(errno);
    } else if (!S_ISREG(info.st_mode)) {
        *error = "not a regular file";
        ok = false;
    } else if (static_cast<uint64_t>(info.st_size) > RECORD_MAX_BYTES) {
        *error = "too large for a match record (" + std::to_string(info.st_size) +
                 " bytes; a record is at most " + std::to_string(RECORD_MAX_BYTES >> 20) + " MB)";
        ok = false;
    }
    size_t done = 0;
    if (ok) bytes->assign(static_cast<size_t>(info.st_size), '\0');
    while (ok && done < bytes->size()) {
        const ssize_t got = read(fd, bytes->data() + done, bytes->size() - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            *error = std::strerror(errno);
            ok = false;
        } else if (got == 0) {
            bytes->resize(done);  // the file shrank while it was read: keep what is there
        } else {
            done += static_cast<size_t>(got);
        }
    }
    close(fd);
    return ok;
}

// --- RecordPlayer ----------------------------------------------------------------------------

RecordPlayer::RecordPlayer(const Record& record) : record_(&record), in_(record.entryBytes) {}

// Decodes the next entry unless one is waiting; false when there is none. The bytes were
// checked when the record was read.
bool RecordPlayer::Peek() {
    if (havePending_) return true;
    if (in_.AtEnd()) return false;
    std::string_view body;
    ReadBlock(&in_, &body, false);
    pending_.input = input_;
    EntryBody entry;
    DecodeEntry(body, record_->header.format, &pending_.input, &entry);
    entryFrame_ += static_cast<int64_t>(entry.delta);
    pending_.frame = entryFrame_;
    pending_.hasOps = entry.hasOps;
    pending_.hasComputer = entry.hasComputer;
    pending_.computer = entry.computer;
    havePending_ = true;
    return true;
}

// Applies the entries up to the frame: an entry with changes is at the very frame it changes.
void RecordPlayer::Take(int64_t upTo) {
    computerHere_ = false;
    while (Peek() && pending_.frame <= upTo) {
        if (pending_.hasOps) input_ = pending_.input;
        if (pending_.hasComputer) {
            computer_ = pending_.computer;
            computerHere_ = true;
        }
        havePending_ = false;
    }
}

const FrameInput& RecordPlayer::Next() {
    Take(frame_);
    ++frame_;
    return input_;
}

void RecordPlayer::ReadRest() {
    Take(INT64_MAX);
}

RecordedScenarios ScenariosOfRecord(const Record& record) {
    RecordedScenarios found;
    bytes::Reader in(record.entryBytes);
    FrameInput input;
    while (!in.AtEnd()) {
        std::string_view body;
        if (ReadBlock(&in, &body, false) != BlockResult::Good) break;
        EntryBody entry;
        Scenario held;
        if (!DecodeEntry(body, record.header.format, &input, &entry, &held) || !entry.hasScenario) {
            continue;
        }
        int32_t place = entry.builtInPlace;
        if (place < 0) {
            place = static_cast<int32_t>(2 + found.added.size());
            found.added.push_back(held);
        }
        if (entry.scenarioStart) found.start = place;
    }
    return found;
}
