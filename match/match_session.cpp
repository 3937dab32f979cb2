/*
 * Ties a match to its record through the frame hook: one hook plays and records live input, one
 * catches up a record and hands over to recording, one replays a record in the window. The start
 * functions only fill file-level state and install a hook; the playing happens when that hook is
 * called. A recorded frame is added to the recorder, stepped, counted in the shared progress, then
 * shown to the recorder again, which decides whether to write. Encoded bytes wait in memory until
 * then.
 */
#include "match_session.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "game_state.h"
#include "game_state_hash.h"
#include "match_files.h"
#include "roster.h"
#include "turn_states.h"
#include "windx.h"

using Clock = std::chrono::steady_clock;

namespace {

// Input is on disk at most this long after it was given, so that a crash or a power cut loses
// less than a second of play; half a second leaves room for a slow frame.
constexpr auto kInputFlushDelay = std::chrono::milliseconds(500);
// Frames played without input are marked this often (written, not synced): a long walk or an
// idle wait resumes close to where it was left.
constexpr auto kMarkInterval = std::chrono::seconds(1);

MatchProgress g_progress;

// A write may take only part of the bytes, so each round goes on where the last stopped: with 60
// of 100 taken, the next offers 40. A result of 0 counts as failure, since retrying it could loop
// forever.
bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        done += static_cast<size_t>(wrote);
    }
    return true;
}

// Writes a match's record as it is played. Nothing it does reaches the game: a record that
// cannot be written is reported on standard error once and the match plays on unrecorded.
class Recorder {
  public:
    ~Recorder() { Finish(); }

    // Closes the file without writing pending_, then takes on the fields of a fresh recorder. The
    // temporary is inactive, so its destructor writes nothing.
    void Abandon() {
        if (fd_ >= 0) close(fd_);
        *this = Recorder();
    }

    void Start(const std::string& folder, const std::string& gameVersion) {
        folder_ = folder;
        gameVersion_ = gameVersion;
        startTime_ = static_cast<int64_t>(std::time(nullptr));
        active_ = true;
    }

    // Goes on after the frames of an existing record, in the same file: anything after its
    // last good entry (a cut or damaged entry) is cut off first.
    void Resume(const std::string& path, const Record& record, const FrameInput& last) {
        path_ = path;
        fd_ = open(path.c_str(), O_WRONLY | O_CLOEXEC);
        // The lock comes before the truncation: another process holding it may be appending, and
        // cutting the file would destroy its entries.
        if (fd_ >= 0 && !LockRecord(fd_)) {
            Fail("the match is being played in another window");
            return;
        }
        // The file is opened without O_APPEND, so its position starts at 0; without the seek the
        // next entry would overwrite the header.
        if (fd_ < 0 || ftruncate(fd_, static_cast<off_t>(record.validBytes)) != 0 ||
            lseek(fd_, 0, SEEK_END) < 0) {
            Fail(std::strerror(errno));
            return;
        }
        encoder_.Resume(last, record.frames);
        active_ = true;
    }

    void Add(const FrameInput& input) {
        if (!active_) return;
        if (encoder_.FramesPlayed() >= RECORD_MAX_FRAMES) {
            Fail("the match has gone on longer than a record holds");
            return;
        }
        // Growth of pending_ shows that this frame produced bytes. Only the first such frame after
        // a write sets firstInput_, so later input does not push the deadline back: with input at
        // 0 ms and 300 ms, the flush is due at 500 ms.
        const size_t before = pending_.size();
        encoder_.AddFrame(input, &pending_);
        if (pending_.size() != before && !inputPending_) {
            inputPending_ = true;
            firstInput_ = Clock::now();
        }
    }

    void AfterStep(bool turnEnded) {
        if (!active_) return;
        const Clock::time_point now = Clock::now();
        // Deadlines are tested only after a step, so a write comes with the first frame past them.
        // Turn ends and overdue input are synced; marks are not.
        if (turnEnded || (inputPending_ && now - firstInput_ >= kInputFlushDelay)) {
            Flush(true);
        } else if (fd_ >= 0 && now - lastWrite_ >= kMarkInterval) {
            Flush(false);
        }
    }

    void Finish() {
        if (!active_) return;
        Flush(true);
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
        active_ = false;
    }

  private:
    // Without a file it goes on only when there is input to save, so idle frames and turn ends
    // before the first input leave nothing on disk. Once a file is open, a mark is written even if
    // no input came.
    void Flush(bool sync) {
        if (fd_ < 0 && !(inputPending_ && Create())) return;
        encoder_.MarkPlayed(&pending_);
        lastWrite_ = Clock::now();
        inputPending_ = false;
        if (pending_.empty()) return;
        if (!WriteAll(fd_, pending_) || (sync && fdatasync(fd_) != 0)) {
            Fail(std::strerror(errno));
            return;
        }
        pending_.clear();
    }

    // The file is made when the match gets its first input, so that starting the game and
    // closing it at once leaves no record to crowd out real matches.
    bool Create() {
        path_ = folder_ + "/" + RecordFileName(startTime_, getpid());
        fd_ = open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd_ < 0) {
            Fail(std::strerror(errno));
            return false;
        }
        LockRecord(fd_);
        // The first input was encoded before the file existed, so the header has to go in front of
        // bytes already waiting.
        pending_.insert(0, RecordEncoder::EncodeHeader(NewRecordHeader(gameVersion_, startTime_)));
        PruneRecords(folder_, RECORDS_KEPT);
        return true;
    }

    void Fail(const char* why) {
        std::fprintf(stderr, "valdren: cannot record this match%s%s: %s; it plays on unrecorded\n",
                     path_.empty() ? "" : " in ", path_.c_str(), why);
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
        active_ = false;
        pending_.clear();
    }

    bool active_ = false;
    std::string folder_, path_, gameVersion_;
    int fd_ = -1;
    int64_t startTime_ = 0;
    RecordEncoder encoder_;
    std::string pending_;
    bool inputPending_ = false;
    Clock::time_point firstInput_{};
    Clock::time_point lastWrite_ = Clock::now();
};

Recorder g_recorder;

// True only on the frame that enters the state, so a turn's end causes one sync however long the
// state lasts. The remainder folds the enemy's states onto the friendly ones.
bool EnteredEndOfTurn(int32_t before) {
    return GameState != before && GameState % ENEMY_STATES == STATE_END_OF_TURN;
}

void RecordingHook(const FrameInput& live) {
    g_recorder.Add(live);
    const int32_t before = GameState;
    StepGame(live);
    g_progress.AfterStep(before);
    g_recorder.AfterStep(EnteredEndOfTurn(before));
}

// --- resuming --------------------------------------------------------------------------------

struct Continuing {
    std::string path;
    std::unique_ptr<Record> record;
};
Continuing g_continuing;

void ContinueHook(const FrameInput& live) {
    // What was typed before this first frame waits in the key buffer; the recorded frames
    // came before it, so it goes back on top of what they leave.
    Tavrik.keyCount -= live.typedCount > Tavrik.keyCount ? Tavrik.keyCount : live.typedCount;
    const Record& record = *g_continuing.record;
    RecordPlayer player(record);
    while (!player.AtEnd()) PlayFrameWithoutDrawing(player.Next(), &g_progress);
    FeedTypedCharacters(live);
    // Recording takes over only after the last recorded frame has been played, so the live frame
    // passed to RecordingHook below becomes the record's next frame.
    g_recorder.Resume(g_continuing.path, record, player.Last());
    std::fprintf(stderr, "valdren: resumed the match of %s at frame %lld (turn %d)\n",
                 g_continuing.path.c_str(), static_cast<long long>(g_progress.frames),
                 g_progress.turn);
    g_continuing.record.reset();
    SetFrameHook(RecordingHook);
    RecordingHook(live);
}

// --- replaying in the window -----------------------------------------------------------------

constexpr int kFastForward = 8;

struct Replaying {
    std::unique_ptr<Record> record;
    std::unique_ptr<RecordPlayer> player;
    bool started = false;
    bool paused = false;
    bool spaceWasDown = false;
    bool leaving = false;
    bool endNoted = false;
    // The replayed game's key buffer: what is typed at the keyboard during a replay is not the
    // match's, and a paused frame drains nothing.
    int32_t keyCount = 0;
    uint8_t keyBuffer[KEY_BUFFER_SIZE] = {};
};
Replaying g_replaying;

void ReplayHook(const FrameInput& live) {
    Replaying& r = g_replaying;
    if (live.keys[win::VK_ESCAPE] && !r.leaving) {
        r.leaving = true;
        platform::Host().DestroyWindow(Tavrik.window);
    }
    const bool spaceDown = live.keys[win::VK_SPACE] != 0;
    if (spaceDown && !r.spaceWasDown) r.paused = !r.paused;
    r.spaceWasDown = spaceDown;

    if (r.started) {
        // Puts back the replay's own key buffer, discarding what was typed or drained since the
        // last call of this hook.
        std::memcpy(Tavrik.keyBuffer, r.keyBuffer, sizeof r.keyBuffer);
        Tavrik.keyCount = r.keyCount;
    } else {
        // Nothing is saved yet on the first frame, so only this frame's typed characters are taken
        // off, never going below zero: with 5 buffered and 2 typed, 3 stay.
        Tavrik.keyCount -= live.typedCount > Tavrik.keyCount ? Tavrik.keyCount : live.typedCount;
        r.started = true;
    }
    // Pause wins over Right. The loop also stops at the record's end: with 3 frames left, holding
    // Right plays 3, not 8.
    const int steps = r.paused ? 0 : live.keys[win::VK_RIGHT] ? kFastForward : 1;
    for (int i = 0; i < steps && !r.player->AtEnd(); ++i) {
        PlayFrameWithoutDrawing(r.player->Next(), &g_progress);
    }
    std::memcpy(r.keyBuffer, Tavrik.keyBuffer, sizeof r.keyBuffer);
    r.keyCount = Tavrik.keyCount;
    if (r.player->AtEnd() && !r.endNoted) {
        r.endNoted = true;
        std::fprintf(stderr, "valdren: the replay reached the end of the record at frame %lld: %s\n",
                     static_cast<long long>(g_progress.frames), MatchSummary(g_progress).c_str());
    }
}

}  // namespace

void MatchProgress::AfterStep(int32_t stateBefore) {
    ++frames;
    // A load is tested first, so a step that loads a scenario gives turn 1 even if its states look
    // like a hand-over. Otherwise each side's end of turn adds one: friendly turn 1, enemy turn 2,
    // friendly turn 3.
    if (ScenarioLoads != scenarioLoads) {
        scenarioLoads = ScenarioLoads;
        turn = 1;
    } else if ((stateBefore == STATE_END_OF_TURN && GameState == ENEMY_STATES) ||
               (stateBefore == ENEMY_STATES + STATE_END_OF_TURN && GameState == STATE_IDLE)) {
        ++turn;
    }
}

void PlayFrameWithoutDrawing(const FrameInput& input, MatchProgress* progress) {
    FeedTypedCharacters(input);
    const int32_t before = GameState;
    StepGame(input);
    progress->AfterStep(before);
    Tavrik.NextKey();
    NoteKeyBufferDrained();
}

// Repeats the steps of PlayFrameWithoutDrawing with the recorder's calls around them. Keep the
// order the same in both, or a match recorded here could replay differently.
void PlayRecordedFrame(const FrameInput& input) {
    g_recorder.Add(input);
    FeedTypedCharacters(input);
    const int32_t before = GameState;
    StepGame(input);
    g_progress.AfterStep(before);
    g_recorder.AfterStep(EnteredEndOfTurn(before));
    Tavrik.NextKey();
    NoteKeyBufferDrained();
}

// Only turn and frame come from the argument; state, characters and hash are read from the running
// game, so call it before the game moves on.
std::string MatchSummary(const MatchProgress& progress) {
    char text[128];
    std::snprintf(text, sizeof text, "state %d, turn %d, frame %lld", GameState, progress.turn,
                  static_cast<long long>(progress.frames));
    std::string summary = text;
    for (int side = 0; side < 2; ++side) {
        const Roster& roster = side == 0 ? FriendlyRoster : EnemyRoster;
        for (int i = 0; i < ROSTER_SIZE; ++i) {
            const Character& c = roster[i];
            std::snprintf(text, sizeof text, " | %c%d (%d,%d) hp %d mp %d", side ? 'E' : 'F', i,
                          c.x, c.y, c.hp, c.mp);
            summary += text;
        }
    }
    std::snprintf(text, sizeof text, " | hash %016llx",
                  static_cast<unsigned long long>(GameStateHash()));
    return summary + text;
}

RecordHeader NewRecordHeader(const std::string& gameVersion, int64_t startTime) {
    RecordHeader header;
    header.gameVersion = gameVersion;
    header.startTime = static_cast<uint64_t>(startTime);
    header.files = StampDataFiles();
    return header;
}

namespace matches {

// The checks stop at the first failure, which leaves its reason in *error, and the data files are
// stamped only once the record parses.
std::unique_ptr<Record> LoadRecordForGame(const std::string& path, const std::string& gameVersion,
                                          std::string* error, std::string* warning) {
    std::string bytes;
    auto record = std::make_unique<Record>();
    if (!ReadRecordFile(path, &bytes, error) || !ParseRecord(bytes, record.get(), error) ||
        !CheckRecordFitsGame(record->header, gameVersion, StampDataFiles(), error)) {
        return nullptr;
    }
    *warning = record->warning;
    return record;
}

void StartRecording(const std::string& folder, const std::string& gameVersion) {
    g_recorder.Start(folder, gameVersion);
    SetFrameHook(RecordingHook);
}

void StartContinue(const std::string& path, std::unique_ptr<Record> record) {
    g_continuing = {path, std::move(record)};
    SetFrameHook(ContinueHook);
}

void StartReplay(std::unique_ptr<Record> record) {
    // The player is built before the move, which leaves the parameter null. The Record itself
    // stays at the same address.
    g_replaying.player = std::make_unique<RecordPlayer>(*record);
    g_replaying.record = std::move(record);
    SetFrameHook(ReplayHook);
}

std::string ReplayWithoutWindow(const Record& record) {
    // Taking over the current load counter keeps loads done during setup from being mistaken for
    // one in the first replayed frame.
    g_progress = MatchProgress{};
    g_progress.scenarioLoads = ScenarioLoads;
    RecordPlayer player(record);
    while (!player.AtEnd()) PlayFrameWithoutDrawing(player.Next(), &g_progress);
    return MatchSummary(g_progress);
}

void FinishRecording() { g_recorder.Finish(); }

const MatchProgress& Progress() { return g_progress; }

void ResetMatchSession() {
    // Only the three hooks installed here are removed; a hook set by other code stays.
    if (CurrentFrameHook() == RecordingHook || CurrentFrameHook() == ContinueHook ||
        CurrentFrameHook() == ReplayHook) {
        SetFrameHook(nullptr);
    }
    g_recorder.Abandon();
    g_continuing = Continuing{};
    g_replaying.record.reset();
    g_replaying.player.reset();
    g_replaying = Replaying{};
    g_progress = MatchProgress{};
}

}  // namespace matches
