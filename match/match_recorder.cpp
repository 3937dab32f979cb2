#include "match_recorder.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "game_state.h"
#include "match_files.h"
#include "notice.h"
#include "scenario_play.h"
#include "turn_states.h"

namespace {

// Input is on disk at most this long after it was given, so that a crash or a power cut loses
// less than a second of play; half a second leaves room for a slow frame.
constexpr auto kInputFlushDelay = std::chrono::milliseconds(500);
// Frames played without input are marked this often (written, synced later): a long walk or an
// idle wait resumes close to where it was left.
constexpr auto kMarkInterval = std::chrono::seconds(1);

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

// Keeps the file as it was beside it ("NAME.orig", or "NAME.orig-2" ... when that is taken)
// before anything of it is cut. False with errno set when no copy could be made.
bool KeepCopy(const std::string& path, std::string* copy) {
    namespace fs = std::filesystem;
    for (int n = 1; n < 100; ++n) {
        *copy = path + ".orig" + (n == 1 ? std::string() : "-" + std::to_string(n));
        std::error_code error;
        if (fs::exists(*copy, error)) continue;
        if (fs::copy_file(path, *copy, fs::copy_options::none, error)) return true;
        errno = error.value();
        return false;
    }
    errno = EEXIST;
    return false;
}

}  // namespace

RecordHeader NewRecordHeader(const std::string& gameVersion, int64_t startTime) {
    RecordHeader header;
    header.gameVersion = gameVersion;
    header.startTime = static_cast<uint64_t>(startTime);
    header.files = StampDataFiles();
    return header;
}

// --- SyncWorker ------------------------------------------------------------------------------

void SyncWorker::Request(int fd) {
    std::unique_lock lock(mutex_);
#ifdef __EMSCRIPTEN__
    // A browser page has no thread for this and nothing to wait for: its files are in memory,
    // and the page copies them into the browser's storage (web/valdren_storage.js).
    if (fdatasync(fd) != 0) error_ = errno;
    return;
#endif
    if (!thread_.joinable()) thread_ = std::thread(&SyncWorker::Run, this);
    if (fd_ < 0) fd_ = dup(fd);
    if (fd_ < 0) {
        error_ = errno;
        return;
    }
    requested_ = true;
    wake_.notify_one();
}

bool SyncWorker::Wait(int* error) {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return !requested_ && !busy_; });
    *error = error_;
    error_ = 0;
    return *error == 0;
}

void SyncWorker::Stop() {
    {
        std::unique_lock lock(mutex_);
        stopping_ = true;
        wake_.notify_one();
    }
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    stopping_ = false;
}

void SyncWorker::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return requested_ || stopping_; });
        if (requested_) {
            requested_ = false;
            busy_ = true;
            const int fd = fd_;
            lock.unlock();
            const int result = fdatasync(fd) == 0 ? 0 : errno;
            lock.lock();
            busy_ = false;
            if (result != 0) error_ = result;
            done_.notify_all();
        } else if (stopping_) {
            return;
        }
    }
}

// --- MatchRecorder ---------------------------------------------------------------------------

void MatchRecorder::Start(const std::string& folder, const std::string& gameVersion) {
    folder_ = folder;
    gameVersion_ = gameVersion;
    startTime_ = static_cast<int64_t>(std::time(nullptr));
    active_ = true;
    platform::WatchMessageBoxes(this);
    // The first built-in scenario is where a record without a start begins.
    if (StartScenarioIndex() != 0) RecordScenario(StartScenarioIndex(), true);
}

void MatchRecorder::StartsOn(int32_t place) {
    if (active_ && place != 0) RecordScenario(place, true);
}

void MatchRecorder::RecordScenario(int32_t place, bool start) {
    const std::vector<Scenario>& list = MatchScenarios();
    if (format_ < 3 || place < 0 || place >= static_cast<int32_t>(list.size())) return;
    const Scenario& scenario = list[static_cast<size_t>(place)];
    encoder_.AddScenario(start, scenario, scenario.builtIn ? place : -1, &pending_);
    scenariosRecorded_ = std::max(scenariosRecorded_, place);
}

void MatchRecorder::Resume(const std::string& path, const Record& record) {
    path_ = path;
    fd_ = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd_ >= 0 && !LockRecord(fd_)) {
        Fail("the match is being played in another window");
        return;
    }
    if (fd_ < 0) {
        Fail(std::strerror(errno));
        return;
    }
    if (record.fileBytes > record.validBytes) {
        std::string copy;
        if (!KeepCopy(path, &copy)) {
            Fail(std::string("cannot keep a copy before cutting its damaged last entry: ") +
                 std::strerror(errno));
            return;
        }
        std::fprintf(stderr, "valdren: the damaged last entry of %s is cut off; the file as it was is kept in %s\n",
                     path.c_str(), copy.c_str());
    }
    if (ftruncate(fd_, static_cast<off_t>(record.validBytes)) != 0 || lseek(fd_, 0, SEEK_END) < 0) {
        Fail(std::strerror(errno));
        return;
    }
    RecordPlayer player(record);
    while (!player.AtEnd()) player.Next();
    encoder_.Resume(player.Last(), record.frames, record.lastEntryFrame);
    format_ = record.header.format;
    // The continued match walks the record's scenarios, all of them in it already.
    scenariosRecorded_ = static_cast<int32_t>(MatchScenarios().size()) - 1;
    previous_ = player.Last();
    replayed_ = record.frames;
    matchChanged_ = true;
    active_ = true;
    platform::WatchMessageBoxes(this);
}

bool MatchRecorder::RecordComputer(const RecordedComputer& computer) {
    if (!active_ || format_ < 2) return false;
    encoder_.AddComputer(computer, &pending_);
    return true;
}

void MatchRecorder::FrameStepped(const FrameInput& input, const TurnChange& change) {
    if (!active_) return;
    if (replayed_ > 0) {
        --replayed_;
        stateBefore_ = GameState;
        return;
    }
    if (encoder_.FramesPlayed() >= RECORD_MAX_FRAMES) {
        Fail("the match has gone on longer than a record holds");
        return;
    }
    // A key or button going down, or the pointer moving, on a frame that began past the help
    // screen: a player acting on the match.
    bool acted = input.pointer.moved || (input.pointer.left && !previous_.pointer.left) ||
                 (input.pointer.right && !previous_.pointer.right);
    for (int k = 0; k < 256 && !acted; ++k) acted = input.keys[k] && !previous_.keys[k];
    acted = acted && stateBefore_ != STATE_HELP;
    previous_ = input;
    stateBefore_ = GameState;
    const size_t before = pending_.size();
    encoder_.AddFrame(input, &pending_);
    if (change.scenarioLoaded && CurrentScenario > scenariosRecorded_) {
        RecordScenario(CurrentScenario, false);
    }
    if (pending_.size() != before && !inputPending_) {
        inputPending_ = true;
        firstInput_ = Clock::now();
    }
    // Leaving the help screen alone makes no record: a match is worth continuing once a player
    // has done something on the map.
    const bool firstAction = !matchChanged_ && acted;
    if (firstAction) matchChanged_ = true;
    const Clock::time_point now = Clock::now();
    if (firstAction || change.enteredEndOfTurn ||
        (inputPending_ && now - firstInput_ >= kInputFlushDelay)) {
        Flush(true);
    } else if (fd_ >= 0 && now - lastWrite_ >= kMarkInterval) {
        Flush(false);
    }
}

void MatchRecorder::Finish() {
    platform::UnwatchMessageBoxes(this);
    if (!active_) {
        sync_.Stop();
        return;
    }
    Flush(true);
    int error = 0;
    if (fd_ >= 0 && !sync_.Wait(&error)) Fail(std::strerror(error));
    sync_.Stop();
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    active_ = false;
}

// A box may wait for the player as long as they like: what was played is not left in memory
// meanwhile (a crash or a killed program would lose it).
void MatchRecorder::BeforeMessageBox() {
    if (active_) Flush(true);
}

void MatchRecorder::Flush(bool sync) {
    if (fd_ < 0 && !(matchChanged_ && Create())) return;
    encoder_.MarkPlayed(&pending_);
    lastWrite_ = Clock::now();
    inputPending_ = false;
    if (pending_.empty()) return;
    if (!WriteAll(fd_, pending_)) {
        Fail(std::strerror(errno));
        return;
    }
    pending_.clear();
    if (sync) sync_.Request(fd_);
}

bool MatchRecorder::Create() {
    path_ = folder_ + "/" + RecordFileName(startTime_, getpid());
    fd_ = open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        Fail(std::strerror(errno));
        return false;
    }
    LockRecord(fd_);
    pending_.insert(0, RecordEncoder::EncodeHeader(NewRecordHeader(gameVersion_, startTime_)));
    PruneRecords(folder_, RECORDS_KEPT);
    return true;
}

void MatchRecorder::Fail(const std::string& why) {
    const std::string where = path_.empty() ? std::string() : " in " + path_;
    std::fprintf(stderr, "valdren: cannot record this match%s: %s; it plays on unrecorded\n",
                 where.c_str(), why.c_str());
    if (failure_.empty()) failure_ = "cannot record this match: " + why;
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    active_ = false;
    pending_.clear();
}

// --- RecordFailureNotice ---------------------------------------------------------------------

void RecordFailureNotice::AfterShownFrame(const MatchRecorder& recorder, int32_t turn) {
    switch (phase_) {
        case Phase::Recording:
            if (recorder.Failure().empty()) return;
            phase_ = Phase::Shown;
            turn_ = turn;
            [[fallthrough]];
        case Phase::Shown:
            // Said again on every frame: the computer's line is set while its frames are stepped.
            if (turn == turn_) {
                SetNotice(NoticePlace::Top, kText);
                return;
            }
            if (NoticeText(NoticePlace::Top) == kText) SetNotice(NoticePlace::Top, "");
            phase_ = Phase::Over;
            return;
        case Phase::Over:
            return;
    }
}
