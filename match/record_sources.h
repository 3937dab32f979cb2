// The frame sources that play a match from its record: continuing it (its frames caught up
// without drawing, then live play) and replaying it in the window.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "computer_source.h"
#include "frame_driver.h"
#include "match_record.h"

// Reads a record file and checks it against this game (version, data files in the working
// directory). Null with a one-line reason in *error; *warning is set when a damaged last entry
// was left out.
std::unique_ptr<Record> LoadRecordForGame(const std::string& path, const std::string& gameVersion,
                                          std::string* error, std::string* warning);

// The computer player's part as a record keeps it; and back, into settings whose other fields
// (pace, thread) stay as they are.
RecordedComputer RecordedPart(const ComputerSettings& settings);
void ApplyRecordedPart(const RecordedComputer& part, ComputerSettings* settings);

// Continue: every frame of the record in the first shown frame, then this machine's live input.
class ContinueSource : public FrameSource {
  public:
    explicit ContinueSource(const Record& record) : player_(record) {}
    // Tells of the computer's part where the record gives it, before the frame it holds from
    // is handed out (a part given after the record's last frame: before the first live frame).
    void OnRecordedComputer(std::function<void(const RecordedComputer&)> told) {
        computerTold_ = std::move(told);
    }
    // Called once, after the record's frames and before the first live frame.
    void OnCaughtUp(std::function<void()> then) { caughtUp_ = std::move(then); }
    void BeginShownFrame(const FrameInput& live) override;
    bool NextFrame(FrameInput* input) override;
    bool CaughtUp() const { return player_.AtEnd(); }

  private:
    void TellComputer() const;

    RecordPlayer player_;
    LiveSource live_;
    std::function<void(const RecordedComputer&)> computerTold_;
    std::function<void()> caughtUp_;
    bool liveBegun_ = false;
};

// Replay in the window: one recorded frame a shown frame; Space pauses and goes on, Right held
// runs eight frames a shown frame, Escape finishes (the entry closes the window). Records
// nothing: the entry composes no recorder with it.
class ReplaySource : public FrameSource {
  public:
    static constexpr int kFastForward = 8;

    explicit ReplaySource(const Record& record) : player_(record) {}
    void BeginShownFrame(const FrameInput& live) override;
    bool NextFrame(FrameInput* input) override;
    bool Finished() const override { return leaving_; }
    bool Watched() const override { return true; }

    bool Paused() const { return paused_; }
    bool AtEnd() const { return player_.AtEnd(); }
    // Set once, on the shown frame on which the record ran out.
    bool JustEnded() const { return justEnded_; }
    int64_t Frame() const { return player_.Frame(); }
    // True during a shown frame that runs several recorded frames (Right held).
    bool Fast() const { return fast_; }

  private:
    bool fast_ = false;
    RecordPlayer player_;
    bool paused_ = false;
    bool spaceWasDown_ = false;
    bool leaving_ = false;
    bool endNoted_ = false;
    bool justEnded_ = false;
    int due_ = 0;
};
