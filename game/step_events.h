// What one step of the game did, told by the code that did it as it did it: the rules' events
// of an order carried out, and the interface's own (a state entered, the cursor or a menu's
// highlight moved, a walker stepping off a tile, an exchange's phase, a turn handed over, a
// scenario loaded, a match decided). The observers of the frames (the sound, the turn's watch
// for the recorder and the network) hear these instead of comparing the game before and after.
#pragma once

#include <cstdint>

#include "battle.h"

enum class StepEventKind : uint8_t {
    StateChanged,   // a: the state left, b: the state entered
    CursorMoved,    // the map cursor ends the step on another tile
    MenuMoved,      // a: 0 the after-move menu's highlight, 1 the Escape menu's
    WalkedOffTile,  // the walker left (a, b) for (c, d)
    ExchangePhase,  // a: the phase begun; b: for a spell's first phase, the spell's code
    Rules,          // `rule`: what an order did
    EndTurnChosen,  // the banner shows
    TurnBegan,      // the banner was confirmed: the other side's turn begins
    ScenarioLoaded,
    MatchDecided,  // a: the outcome
};

struct StepEvent {
    StepEvent() = default;
    explicit StepEvent(StepEventKind k, int32_t a_ = 0, int32_t b_ = 0, int32_t c_ = 0,
                       int32_t d_ = 0)
        : kind(k), a(a_), b(b_), c(c_), d(d_) {}
    explicit StepEvent(const rules::Event& r) : kind(StepEventKind::Rules), rule(r) {}

    StepEventKind kind = StepEventKind::StateChanged;
    int32_t a = 0, b = 0, c = 0, d = 0;
    rules::Event rule;
};

class StepEvents {
  public:
    // Far more than one step does: a walk's step, a cursor, a few of an order's.
    static constexpr int kMax = 32;
    void Add(const StepEvent& e) {
        if (count_ < kMax) items_[count_++] = e;
    }
    void Clear() { count_ = 0; }
    const StepEvent* begin() const { return items_; }
    const StepEvent* end() const { return items_ + count_; }
    int size() const { return count_; }
    bool Has(StepEventKind kind) const;
    bool HasRule(rules::EventKind kind) const;
    // The state before the step's first change and after its last; false when none changed.
    bool StateChange(int32_t* from, int32_t* to) const;

  private:
    StepEvent items_[kMax];
    int count_ = 0;
};

// The events of the step running now: cleared as a step begins, read by its observers.
StepEvents& CurrentStepEvents();
void TellStep(StepEventKind kind, int32_t a = 0, int32_t b = 0, int32_t c = 0, int32_t d = 0);
void TellRules(const rules::Events& events);
