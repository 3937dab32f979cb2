// The computer player at the keyboard: one more frame source, in front of the source that
// would otherwise feed the match (live play, or a record continued). On the frames of a side it
// plays it presses the keys a player would: the cursor moved tile by tile, Enter on the
// character, on the tile, the menu's item, the target; End Turn from the Escape menu. Since the
// keys are the frame's input, records, --continue, --replay and the state hash see a match
// against the computer as any other.
//
// F2 hands the side whose frame it is to the computer and back; the key reaches the frame's
// input and so the record, and a record continued replays the hand-overs it holds. Space or a
// click while the computer plays runs the rest of its turn eight times as fast.
#pragma once

#include <cstdint>
#include <functional>
#include <future>
#include <string>

#include "computer_player.h"
#include "frame_driver.h"

// How fast the computer plays its turns in the window: watch (a player's pace, every cursor
// step seen), fast (the same keys, five frames of the match to a frame shown) or instant (its
// whole turn, without pauses, within one frame shown).
enum class Pace : uint8_t { Watch, Fast, Instant };
const char* PaceName(Pace pace);
bool ParsePace(const std::string& name, Pace* pace);

struct ComputerSettings {
    bool plays[2] = {false, false};  // by Side
    ComputerLevel level[2] = {ComputerLevel::Normal, ComputerLevel::Normal};
    uint64_t seed = 0;
    // No pauses: one frame down, one frame up for each key, and decisions taken on the frame
    // (the headless tournament and tests).
    bool instant = false;
    // The program's default is fast (its settings); a source made without a word watches.
    Pace pace = Pace::Watch;
    // Decide on a worker thread while frames go on (the window); else on the frame itself. A
    // browser page has no threads: there the decision is taken on the frame (hard's takes a
    // couple of frames' time).
#ifdef __EMSCRIPTEN__
    bool worker = false;
#else
    bool worker = true;
#endif
};

// The keys of one computer side, frame by frame. Reads the game's state (main thread only).
class ComputerHand {
  public:
    static constexpr int kCursorFrames = 10;  // 6 tiles a second at 60 frames a second
    static constexpr int kChoicePause = 24;   // before each Enter or Escape
    static constexpr int kFast = 8;
    // Frames of the match stepped for each frame shown while the computer plays at fast pace;
    // at instant, as many as its turn takes, up to kInstantFrames.
    static constexpr int kFastFrames = 5;
    static constexpr int kInstantFrames = 20000;

    explicit ComputerHand(const ComputerSettings* settings) : settings_(settings) {}
    ~ComputerHand();
    // The keys of the next frame for the side that owns it.
    void Produce(FrameInput* input);
    void SetFast(bool fast) { fast_ = fast; }
    bool Fast() const { return fast_; }
    bool Thinking() const { return thinking_.valid(); }
    // How often a plan was given up because the game did not take its keys (never, unless
    // the decisions and the game disagree on a rule).
    int GaveUp() const { return gaveUp_; }
    // Forget the plan (the side was handed back, or a new match began).
    void Forget();

  private:
    // No pause before a choice and no wait between keys: the tournament, tests, instant pace.
    bool NoPauses() const { return settings_->instant || settings_->pace == Pace::Instant; }
    int NextKey();
    static int64_t TurnNow();
    int CursorToward(int x, int y);
    bool DecisionReady();
    void Wait(int frames);

    // The plan for `index` did not work: the character is left alone for the rest of the turn.
    void GiveUp(int index);
    uint8_t GivenUpNow();

    const ComputerSettings* settings_;
    rules::Order order_;
    bool haveOrder_ = false;
    int64_t orderTurn_ = -1;  // the turn the order was decided in
    // Enter was pressed on the order's character: back in the idle state with the character
    // still to act, the game took that Enter for something else (a tile held by an opponent
    // too opens the opponent's panel), and the same plan would fail again.
    bool selected_ = false;
    bool leftIdle_ = false;  // and the game left the idle state after it
    uint8_t givenUp_ = 0;  // by roster index, for givenUpTurn_
    int64_t givenUpTurn_ = -1;
    int64_t pressTurn_ = -1;
    int turnPresses_ = 0;  // keys pressed in this turn, against a loop through several states
    bool endingTurn_ = false;
    std::future<rules::Order> thinking_;
    int heldKey_ = 0;
    int wait_ = 0;
    bool paused_ = false;
    bool fast_ = false;
    int lastState_ = -1;
    int gaveUp_ = 0;
    int presses_ = 0;  // keys pressed in the current state, against getting stuck
};

class ComputerSource : public FrameSource {
  public:
    // recorded: true while the inner source hands out recorded frames (a continued match
    // catching up), which pass untouched.
    ComputerSource(FrameSource* inner, ComputerSettings settings,
                   std::function<bool()> recorded = {});
    void BeginShownFrame(const FrameInput& live) override;
    bool NextFrame(FrameInput* input) override;
    void FrameStepped(const FrameInput& input, const TurnChange& change) override;
    bool Finished() const override { return inner_->Finished(); }
    std::string FinishMessage() const override { return inner_->FinishMessage(); }
    bool Watched() const override { return inner_->Watched(); }

    const ComputerSettings& Settings() const { return settings_; }
    // The sides, levels and seed from now on (a continued record's, or the command line's over
    // it); any plan under way is dropped.
    void Adopt(const ComputerSettings& settings);
    bool Plays(Side side) const { return settings_.plays[side]; }

  private:
    void ShowNotices(Side owner);
    // Whether the computer may step another frame of its own in this shown frame.
    bool MoreComputerFrames();

    FrameSource* inner_;
    ComputerSettings settings_;
    std::function<bool()> recorded_;
    ComputerHand hands_[2];
    bool f2WasDown_ = false;
    int framesThisShown_ = 0;
    Side shownOwner_ = FRIENDLY;  // whose frame the shown frame began with
    bool fastKeyWasDown_ = false;
    bool everActive_ = false;
    int handOverNoticeFrames_ = 0;
};
