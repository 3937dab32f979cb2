// Writes a match's record as it is played: an observer of the frames stepped, composed by the
// program's entry. Nothing it does reaches the game: a record that cannot be written is
// reported once (standard error, and a notice in the window) and the match plays on unrecorded.
// Before any message box waits (a lost connection, an error), everything played is written.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "frame_driver.h"
#include "match_record.h"
#include "platform/platform.h"
#include "turn_states.h"

// The header a new record of this game gets: version, start time, data files.
RecordHeader NewRecordHeader(const std::string& gameVersion, int64_t startTime);

// Makes written bytes durable (fdatasync) on a thread of its own, so that a slow disk never
// stalls a frame. A process that crashes loses nothing written; only a power cut can take what
// was not synced yet, as before, and the sync follows the write at once.
class SyncWorker {
  public:
    SyncWorker() = default;
    SyncWorker(const SyncWorker&) = delete;
    SyncWorker& operator=(const SyncWorker&) = delete;
    ~SyncWorker() { Stop(); }

    // Syncs fd (a duplicate the worker owns) soon; one outstanding request is enough.
    void Request(int fd);
    // Waits for the requested sync; false when one failed since the last call, errno-like code
    // in *error.
    bool Wait(int* error);
    // Finishes the outstanding sync and ends the thread.
    void Stop();

  private:
    void Run();

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::thread thread_;
    int fd_ = -1;
    bool requested_ = false, busy_ = false, stopping_ = false;
    int error_ = 0;
};

class MatchRecorder : public FrameObserver, private platform::MessageBoxWatcher {
  public:
    MatchRecorder() = default;
    MatchRecorder(const MatchRecorder&) = delete;
    MatchRecorder& operator=(const MatchRecorder&) = delete;
    ~MatchRecorder() { Finish(); }

    // Records a new match into a file made in folder once the match has changed (the first
    // input on a frame past the help screen), removing the oldest records beyond RECORDS_KEPT.
    void Start(const std::string& folder, const std::string& gameVersion);
    // The match starts on this place of MatchScenarios() after all: a network match learns its
    // scenario in the handshake, after Start and before the first frame.
    void StartsOn(int32_t place);
    // Goes on after the frames of an existing record, in the same file. Its first
    // record.frames stepped frames are the record's own, played again: they are on disk. A
    // cut or damaged last entry is cut off first, after a copy of the file is kept beside it.
    void Resume(const std::string& path, const Record& record);

    // The computer player's part from the next frame on: a new match's at its start, a
    // continued one's where the command line changed it. A record of format 1 has no place for
    // it: false, and nothing is written.
    bool RecordComputer(const RecordedComputer& computer);

    void FrameStepped(const FrameInput& input, const TurnChange& change) override;

    // Writes and syncs what is pending and closes the file (at the end of the program).
    void Finish();

    bool Recording() const { return active_; }
    const std::string& Path() const { return path_; }
    // Set once when the record could not be written; the entry shows it to the player.
    const std::string& Failure() const { return failure_; }

  private:
    using Clock = std::chrono::steady_clock;

    void BeforeMessageBox() override;
    void Flush(bool sync);
    bool Create();
    void Fail(const std::string& why);
    // The scenario at this place of MatchScenarios() into the record (format 3).
    void RecordScenario(int32_t place, bool start);

    bool active_ = false;
    std::string folder_, path_, gameVersion_, failure_;
    int fd_ = -1;
    int64_t startTime_ = 0;
    uint16_t format_ = RECORD_FORMAT_VERSION;  // of the file written (a resumed one keeps its own)
    int64_t replayed_ = 0;  // frames of a resumed record still to be seen again
    // The last place of MatchScenarios() the record holds: the built-in two need no part, and
    // Next Map only walks forward, so each scenario is recorded once.
    int32_t scenariosRecorded_ = 1;
    bool matchChanged_ = false;
    FrameInput previous_;
    int32_t stateBefore_ = STATE_HELP;  // the state the next frame begins in
    RecordEncoder encoder_;
    std::string pending_;
    bool inputPending_ = false;
    Clock::time_point firstInput_{};
    Clock::time_point lastWrite_ = Clock::now();
    SyncWorker sync_;
};

// "This match cannot be recorded" on the top line of the picture, from the shown frame on which
// the record failed until the next End Turn; it holds the line over the computer player's own
// line there, and then leaves the line to it.
class RecordFailureNotice {
  public:
    static constexpr const char* kText = "This match cannot be recorded";
    // After every shown frame, with the turn the match is in.
    void AfterShownFrame(const MatchRecorder& recorder, int32_t turn);

  private:
    enum class Phase { Recording, Shown, Over };
    Phase phase_ = Phase::Recording;
    int32_t turn_ = 0;
};
