// The one door for a frame's input. Once per shown frame the driver asks its source for the
// input of the frames to step now (none while the network is waiting or a replay is paused,
// one in live play, many while a resumed match catches up or a replay runs fast), steps the
// game with each, and tells its observers (the recorder, the network's hash check) of every
// frame stepped. A new way to play is a new source; nothing else changes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "frame_input.h"
#include "turn_structure.h"

// Where the input of the game's frames comes from.
class FrameSource {
  public:
    virtual ~FrameSource() = default;
    // Called once at the start of every shown frame with this machine's live input.
    virtual void BeginShownFrame(const FrameInput& live) = 0;
    // The input of the next frame to step in this shown frame, asked for again after each
    // step (so that a source can read the state the previous frame left); false when no more
    // frames are due in this shown frame.
    virtual bool NextFrame(FrameInput* input) = 0;
    // Called after every frame stepped with this source's input.
    virtual void FrameStepped(const FrameInput& input, const TurnChange& change) {
        (void)input;
        (void)change;
    }
    // Set when the source has nothing more to play and the program should end: the entry
    // decides what that means (close the window, show the message first).
    virtual bool Finished() const { return false; }
    // Why it finished, for the player; empty when it finished as it should (the player asked).
    virtual std::string FinishMessage() const { return {}; }
    // True while the frames stepped are not the player's own live play (a replay, a network
    // opponent's frames, catching up): lets the window present while not in front.
    virtual bool Watched() const { return false; }
};

// Watches the frames stepped; never changes the game's state.
class FrameObserver {
  public:
    virtual void FrameStepped(const FrameInput& input, const TurnChange& change) = 0;

  protected:
    ~FrameObserver() = default;
};

// Live play: this machine's input, one frame a shown frame.
class LiveSource : public FrameSource {
  public:
    void BeginShownFrame(const FrameInput& live) override {
        live_ = live;
        due_ = true;
    }
    bool NextFrame(FrameInput* input) override {
        if (!due_) return false;
        due_ = false;
        *input = live_;
        return true;
    }

  private:
    FrameInput live_;
    bool due_ = false;
};

// Steps the game with one frame's input and tells the observers. Returns what the step did to
// the turn.
TurnChange StepAndObserve(const FrameInput& input, FrameSource* source,
                          const std::vector<FrameObserver*>& observers);

// The driver of the running program. Without a source set, live play.
class FrameDriver {
  public:
    void SetSource(FrameSource* source) { source_ = source; }
    FrameSource* Source() { return source_ ? source_ : &live_; }
    void AddObserver(FrameObserver* observer) { observers_.push_back(observer); }
    void RemoveObserver(FrameObserver* observer);
    // What the entry wants done after every shown frame's steps: show the source's state,
    // and decide what its end means (close the window, show why first).
    void SetAfterShownFrame(std::function<void(FrameSource& source)> after) {
        after_ = std::move(after);
    }

    // The update of one shown frame, with this machine's live input.
    void RunShownFrame(const FrameInput& live);

    int64_t FramesStepped() const { return frames_; }
    // Back to live play, no observers, nothing stepped (a new program start, or a test).
    void Reset();

  private:
    FrameSource* source_ = nullptr;
    LiveSource live_;
    std::vector<FrameObserver*> observers_;
    std::function<void(FrameSource&)> after_;
    int64_t frames_ = 0;
};

FrameDriver& TheFrameDriver();
