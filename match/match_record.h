// Match records: the input of every frame of a match, kept compactly so that the match can be
// played again (resumed, replayed, or followed by a network peer). The game is deterministic,
// so the record needs nothing but the data files it was made with and the frames' input; it
// also keeps what the computer player was asked to do, so that a continued match goes on
// against the same opponent.
//
// Layout of a record file (all numbers little-endian; "varint" is LEB128, 7 bits a byte):
//
//   magic      "Valdren match record\n" (21 bytes)
//   format     u16, RECORD_FORMAT_VERSION; read before anything else, so that a record of
//              another format is named as such instead of as damage
//   header     block: game version (string), start time (u64, seconds since 1970), data files
//              (varint count, then for each: name as the game opens it (string), size (u64),
//              FNV-1a 64 hash of the contents (u64)); a file that could not be read has size
//              and hash UINT64_MAX
//   entries    blocks, until the end of the file
//
// A block is: varint length n (1..RECORD_MAX_BLOCK), n bytes of body, u32 CRC-32 of the body.
// A string is a varint length followed by that many bytes.
//
// An entry's body: varint frame delta (from the previous entry's frame, 0 for the first), then
// either the changes of that frame's input from the previous frame's (input_changes.h), or
// nothing, or (format 2) the computer player's part:
//
//   RECORD_OP_COMPUTER  u8 sides (bit 0 Friendly, bit 1 Enemy: the sides it plays), u8 level
//                       of Friendly, u8 level of Enemy (ComputerLevel: the level it plays that
//                       side at, and the one F2 hands that side to), u64 tie-break seed
//
// or (format 3) a scenario the match plays:
//
//   RECORD_OP_SCENARIO  u8 role (0: the match starts on it, 1: Next Map reached it), u8 kind,
//                       then for kind 0 (built in) u8 its place (0 or 1), for kind 1 the
//                       scenario's values (scenario_bytes.h)
//
// A match that starts on the first built-in scenario records no start; the scenarios Next Map
// walks to are recorded as they are loaded, each once, so that a replay walks the same list:
// the built-in two, then the recorded ones in order.
//
// The input of frame F is the input of frame F-1 with the changes of the entry at frame F
// applied. The first frame starts from an empty FrameInput (no key held, the pointer nowhere).
// An entry with changes is at a frame after every earlier entry's with changes; it says that
// frames 0..F have been played. An entry without changes is a mark that frames 0..F-1 have been
// played (written when the record is flushed long after the last input), and may share its
// frame with the next entry. The computer's part is such a mark too, and holds from frame F on
// (before F2 pressed in frame F hands a side over); a match records it when it starts, and
// again where it is continued with other options.
//
// Format 1 (Valdren 1.1.0 and 1.2.0) is format 2 without the computer's part, and format 2 is
// format 3 without the scenarios' parts; both are still read. A record is appended to in the format
// it was made in.
//
// A file that ends inside an entry (a crash while it was written, perhaps followed by zeros from
// a power cut) keeps the entries before it; damage anywhere else refuses the whole record.
//
// What a record costs to read is bounded by its size: the entries are kept as the bytes they
// were read from (a mark costs nothing more) and decoded again as they are played.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "computer_player.h"
#include "data_file_stamps.h"
#include "frame_input.h"
#include "game_state_hash.h"
#include "input_changes.h"
#include "scenario.h"

constexpr uint16_t RECORD_FORMAT_VERSION = 3;
// The oldest format this game reads (and continues, appending in that format).
constexpr uint16_t RECORD_OLDEST_FORMAT = 1;
constexpr uint8_t RECORD_OP_COMPUTER = 0x10;
constexpr uint8_t RECORD_OP_SCENARIO = 0x11;
constexpr std::string_view RECORD_MAGIC = "Valdren match record\n";
constexpr size_t RECORD_MAX_BLOCK = 4096;
// Far above any real match (an hour of play takes some tens of kilobytes), so that a huge or
// endless file is refused before it is read.
constexpr size_t RECORD_MAX_BYTES = size_t{64} << 20;
// A day of play at 60 frames a second; a record claiming more is refused rather than run.
constexpr int64_t RECORD_MAX_FRAMES = int64_t{60} * 60 * 60 * 24;

// The computer player's part in a match, from a frame on.
struct RecordedComputer {
    bool plays[2] = {false, false};  // by Side
    ComputerLevel level[2] = {ComputerLevel::Normal, ComputerLevel::Normal};
    uint64_t seed = 0;
    bool operator==(const RecordedComputer&) const = default;
};

struct RecordHeader {
    uint16_t format = RECORD_FORMAT_VERSION;
    std::string gameVersion;
    uint64_t startTime = 0;
    std::vector<DataFileStamp> files;
};

// --- writing -------------------------------------------------------------------------------

// Turns a match's frames into record bytes: the header once, then one entry for each frame
// whose input differs from the frame before. Appends to a byte buffer that the owner writes
// out when it chooses (a file, a network connection, a test).
class RecordEncoder {
  public:
    static std::string EncodeHeader(const RecordHeader& header);

    // Starts where a record ends (a resumed match appends): the input its frames reached, the
    // frames it covers and the frame of its last entry, which the next entry counts from.
    void Resume(const FrameInput& last, int64_t framesPlayed, int64_t lastEntryFrame);
    // The input of the next frame; appends an entry to *out when it changed anything.
    void AddFrame(const FrameInput& input, std::string* out);
    // Appends a mark that all frames added so far have been played, when no entry says so yet.
    void MarkPlayed(std::string* out);
    // Appends the computer's part from the next frame on (format 2).
    void AddComputer(const RecordedComputer& computer, std::string* out);
    // Appends a scenario's part (format 3): the one the match starts on, or one Next Map
    // loaded; a built-in one by its place in the list.
    void AddScenario(bool start, const Scenario& scenario, int builtInPlace, std::string* out);

    int64_t FramesPlayed() const { return frames_; }

  private:
    void AppendEntry(int64_t frame, const std::string& ops, std::string* out);

    FrameInput last_;
    int64_t frames_ = 0;          // frames added
    int64_t lastEntryFrame_ = 0;  // frame of the last entry written
    int64_t covered_ = 0;         // frames the written entries say were played
};

// --- reading -------------------------------------------------------------------------------

struct Record {
    RecordHeader header;
    std::string entryBytes;      // the entries kept, as read: RecordPlayer decodes them
    size_t entryCount = 0;       // entries kept
    int64_t frames = 0;          // frames the record covers
    int64_t lastEntryFrame = 0;  // the frame of the last entry kept
    size_t validBytes = 0;       // bytes up to the end of the last good entry
    size_t fileBytes = 0;        // bytes read; more than validBytes when a cut entry was dropped
    std::string warning;         // set when a damaged or cut last entry was dropped
};

// Reads record bytes. False with a one-line reason in *error (no trailing newline) when the
// bytes are not a record this game can play. A last entry that is cut short or damaged, with
// nothing after it but zeros, is dropped with a warning and the rest is kept; damage with
// entries after it refuses the record ("the record is damaged at byte N").
bool ParseRecord(std::string_view bytes, Record* out, std::string* error);

// Checks a parsed header against this game: its version and the data files in the working
// directory. False with a reason naming what differs.
bool CheckRecordFitsGame(const RecordHeader& header, const std::string& gameVersion,
                         const std::vector<DataFileStamp>& files, std::string* error);

// Reads a record file of at most RECORD_MAX_BYTES: only a regular file, opened without
// waiting. False with the cause in *error.
bool ReadRecordFile(const std::string& path, std::string* bytes, std::string* error);

// The scenarios a record's match walks beyond the built-in two, in order, and the place in the
// whole list (built-in two first) it starts on.
struct RecordedScenarios {
    std::vector<Scenario> added;
    int32_t start = 0;
};
RecordedScenarios ScenariosOfRecord(const Record& record);

// Hands out a record's frames in order, as the input the game read on each, and the computer's
// part where an entry gives it.
class RecordPlayer {
  public:
    explicit RecordPlayer(const Record& record);
    bool AtEnd() const { return frame_ >= record_->frames; }
    int64_t Frame() const { return frame_; }
    // The input of the next frame; valid until the next call.
    const FrameInput& Next();
    const FrameInput& Last() const { return input_; }
    // Reads the entries after the last frame (the computer's part from the frame after the
    // record on, a mark). Call once AtEnd().
    void ReadRest();
    // The computer's part that holds from the frame Next() last handed out (from the frame
    // after the record, after ReadRest()) when an entry gives it there; else null.
    const RecordedComputer* ComputerFromHere() const {
        return computerHere_ ? &computer_ : nullptr;
    }

  private:
    struct Pending {
        int64_t frame = 0;
        bool hasOps = false;
        bool hasComputer = false;
        FrameInput input;  // with the entry's changes applied
        RecordedComputer computer;
    };
    bool Peek();
    void Take(int64_t upTo);

    const Record* record_;
    bytes::Reader in_;
    FrameInput input_;
    int64_t frame_ = 0;
    int64_t entryFrame_ = 0;  // frame of the last entry decoded
    Pending pending_;
    bool havePending_ = false;
    RecordedComputer computer_;
    bool computerHere_ = false;
};
