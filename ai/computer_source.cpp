#include "computer_source.h"

#include <chrono>

#include "after_move_menu.h"
#include "battle_now.h"
#include "escape_menu.h"
#include "game_state.h"
#include "map_cursor.h"
#include "battle_result.h"
#include "notice.h"
#include "roster.h"
#include "turn_states.h"

namespace {

// Keys pressed in one state without leaving it before the hand gives up its plan: a plan the
// game does not accept (which the decisions never make) must not hold the match up.
constexpr int kStuckPresses = 40;
// Far more keys than a whole turn of eight characters takes (about 100 a character at most):
// past it the hand ends the turn, whatever loop of states it is caught in.
constexpr int kTurnPresses = 2000;

int RelativeState(int state) {
    return state >= ENEMY_STATES && state < STATE_HELP ? state - ENEMY_STATES : state;
}

bool IsChoiceKey(int key) {
    return key == win::VK_RETURN || key == win::VK_ESCAPE;
}

int DoneCount(Side side) {
    int n = 0;
    for (const Character& c : RosterOf(side)) n += c.done ? 1 : 0;
    return n;
}

}  // namespace

const char* PaceName(Pace pace) {
    switch (pace) {
        case Pace::Watch:
            return "watch";
        case Pace::Instant:
            return "instant";
        default:
            return "fast";
    }
}

bool ParsePace(const std::string& name, Pace* pace) {
    for (Pace p : {Pace::Watch, Pace::Fast, Pace::Instant}) {
        if (name == PaceName(p)) {
            *pace = p;
            return true;
        }
    }
    return false;
}

ComputerHand::~ComputerHand() {
    if (thinking_.valid()) thinking_.wait();
}

void ComputerHand::Forget() {
    if (thinking_.valid()) thinking_.wait();
    thinking_ = {};
    haveOrder_ = false;
    endingTurn_ = false;
    paused_ = false;
    wait_ = 0;
    fast_ = false;
    presses_ = 0;
    selected_ = false;
    givenUp_ = 0;
    givenUpTurn_ = -1;
}

uint8_t ComputerHand::GivenUpNow() {
    if (givenUpTurn_ != TurnNow()) {
        givenUp_ = 0;
        givenUpTurn_ = TurnNow();
    }
    return givenUp_;
}

void ComputerHand::GiveUp(int index) {
    givenUp_ = static_cast<uint8_t>(GivenUpNow() | (1u << index));
    haveOrder_ = false;
    selected_ = false;
    ++gaveUp_;
}

void ComputerHand::Wait(int frames) {
    if (NoPauses()) return;
    wait_ = fast_ ? frames / kFast : frames;
}

int ComputerHand::CursorToward(int x, int y) {
    const int cx = MapCursor.GetColumn(), cy = MapCursor.GetRow();
    if (cx < x) return win::VK_RIGHT;
    if (cx > x) return win::VK_LEFT;
    if (cy < y) return win::VK_DOWN;
    if (cy > y) return win::VK_UP;
    return win::VK_RETURN;
}

// The next decision of the side whose frame it is: started on a worker thread (or taken at
// once), and true once it is there.
int64_t ComputerHand::TurnNow() {
    return int64_t{ScenarioLoads} * 100000 + MatchTurnCount();
}

bool ComputerHand::DecisionReady() {
    const Side side = FrameOwnerNow();
    orderTurn_ = TurnNow();
    if (!thinking_.valid()) {
        rules::Battle position = BattleNow();
        // Characters whose plan failed this turn are not chosen again.
        const uint8_t givenUp = GivenUpNow();
        for (int i = 0; i < ROSTER_SIZE; ++i) {
            if (givenUp & (1u << i)) position.units[side][i].done = true;
        }
        const uint64_t seed =
            computer::DecisionSeed(settings_->seed, MatchTurnCount(), side, DoneCount(side));
        const ComputerLevel level = settings_->level[side];
        // At instant pace the whole turn is played within one frame shown: nothing to wait for.
        if (!settings_->worker || NoPauses()) {
            order_ = computer::ChooseOrder(position, level, seed);
            haveOrder_ = true;
            selected_ = false;
            return true;
        }
        thinking_ = std::async(std::launch::async, [position, level, seed] {
            return computer::ChooseOrder(position, level, seed);
        });
    }
    if (thinking_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
    order_ = thinking_.get();
    haveOrder_ = true;
    selected_ = false;
    return true;
}

int ComputerHand::NextKey() {
    const int state = RelativeState(GameState);
    const Side side = FrameOwnerNow();
    switch (state) {
        case STATE_HELP:
        case STATE_END_OF_TURN:
            return win::VK_RETURN;
        case STATE_ESCAPE_MENU:
            if (!endingTurn_) return win::VK_ESCAPE;
            return EscapeMenu.GetSelection() == 0 ? win::VK_RETURN : win::VK_UP;
        case STATE_FRIENDLY_PANEL:
        case STATE_ENEMY_PANEL:
        case STATE_OWN_PANEL:
            return win::VK_ESCAPE;
        case STATE_IDLE: {
            // The character has acted, or the order is of an earlier turn: the next decision.
            if (haveOrder_ && (orderTurn_ != TurnNow() ||
                               (order_.index >= 0 && RosterOf(side)[order_.index].done))) {
                haveOrder_ = false;
            }
            if (haveOrder_ && selected_ && leftIdle_ && order_.index >= 0) GiveUp(order_.index);
            if (!haveOrder_ && !DecisionReady()) return 0;
            if (order_.index < 0) {
                endingTurn_ = true;
                return win::VK_ESCAPE;
            }
            const Character& c = RosterOf(side)[order_.index];
            return CursorToward(c.x, c.y);
        }
        case STATE_CHOOSE_DESTINATION:
            if (!haveOrder_) return win::VK_ESCAPE;
            return CursorToward(order_.destX, order_.destY);
        case STATE_AFTER_MOVE_MENU: {
            // Handed over in the middle of a player's move: put the character back and decide.
            if (!haveOrder_) return win::VK_ESCAPE;
            int wanted = order_.action == rules::Action::Attack  ? 0
                         : order_.action == rules::Action::Magic ? 1
                                                                    : 3;
            if (!AfterMoveMenu.Available(wanted)) wanted = 3;
            const int at = AfterMoveMenu.GetSelection();
            if (at == wanted) return win::VK_RETURN;
            return at < wanted ? win::VK_DOWN : win::VK_UP;
        }
        case STATE_CHOOSE_ATTACK_TARGET:
        case STATE_CHOOSE_SPELL_TARGET: {
            if (!haveOrder_ || order_.target < 0) return win::VK_ESCAPE;
            const Character& t = OpponentsOf(side)[order_.target];
            return CursorToward(t.x, t.y);
        }
        default:
            return 0;  // walking, an exchange playing, a result: nothing to press
    }
}

void ComputerHand::Produce(FrameInput* input) {
    *input = FrameInput{};
    if (GameState != lastState_) {
        lastState_ = GameState;
        presses_ = 0;
        leftIdle_ = selected_;
        if (RelativeState(GameState) == STATE_IDLE) endingTurn_ = false;
    }
    // Every press is followed by a frame with the key up, as the key readers need.
    if (heldKey_) {
        heldKey_ = 0;
        return;
    }
    if (wait_ > 0) {
        --wait_;
        return;
    }
    int key = NextKey();
    if (!key) return;
    if (pressTurn_ != TurnNow()) {
        pressTurn_ = TurnNow();
        turnPresses_ = 0;
    }
    if (presses_ >= kStuckPresses || turnPresses_ >= kTurnPresses) {
        // Give the plan up: back out to the idle state and end the turn from there.
        if (haveOrder_ && order_.index >= 0) ++gaveUp_;
        haveOrder_ = true;
        order_ = {};
        const int state = RelativeState(GameState);
        if (state == STATE_ESCAPE_MENU) {
            key = EscapeMenu.GetSelection() == 0 ? win::VK_RETURN : win::VK_UP;
        } else if (state != STATE_END_OF_TURN && state != STATE_HELP) {
            key = win::VK_ESCAPE;  // the banner and the help screen go on with Enter
        }
    }
    if (IsChoiceKey(key) && !paused_ && !NoPauses()) {
        paused_ = true;
        Wait(kChoicePause);
        return;
    }
    paused_ = false;
    input->keys[key] = 1;
    heldKey_ = key;
    ++presses_;
    ++turnPresses_;
    if (key == win::VK_RETURN && RelativeState(GameState) == STATE_IDLE && haveOrder_ &&
        order_.index >= 0) {
        // Until the state changes the Enter may simply not have been taken (the key reader
        // not yet armed), and is pressed again.
        selected_ = true;
        leftIdle_ = false;
    }
    Wait(IsChoiceKey(key) ? 0 : kCursorFrames - 1);
}

ComputerSource::ComputerSource(FrameSource* inner, ComputerSettings settings,
                               std::function<bool()> recorded)
    : inner_(inner),
      settings_(settings),
      recorded_(std::move(recorded)),
      hands_{ComputerHand(&settings_), ComputerHand(&settings_)} {}

void ComputerSource::Adopt(const ComputerSettings& settings) {
    for (Side side : {FRIENDLY, ENEMY}) {
        settings_.plays[side] = settings.plays[side];
        settings_.level[side] = settings.level[side];
        hands_[side].Forget();
    }
    settings_.seed = settings.seed;
}

void ComputerSource::BeginShownFrame(const FrameInput& live) {
    inner_->BeginShownFrame(live);
    framesThisShown_ = 0;
    const bool fastKey = live.keys[win::VK_SPACE] || live.pointer.left;
    const Side owner = FrameOwnerNow();
    if (fastKey && !fastKeyWasDown_ && settings_.plays[owner]) hands_[owner].SetFast(true);
    fastKeyWasDown_ = fastKey;
}

bool ComputerSource::MoreComputerFrames() {
    const int allowed = settings_.pace == Pace::Instant ? ComputerHand::kInstantFrames
                        : settings_.pace == Pace::Fast  ? ComputerHand::kFastFrames
                                                        : 1;
    // Only the computer's own turn runs ahead, and only until it hands the turn over: the
    // player's turn begins on a frame shown.
    return framesThisShown_ < allowed && settings_.plays[FrameOwnerNow()] &&
           FrameOwnerNow() == shownOwner_ && !MatchDecided();
}

bool ComputerSource::NextFrame(FrameInput* input) {
    const bool recorded = recorded_ && recorded_();
    if (inner_->NextFrame(input)) {
        framesThisShown_ = 1;
        shownOwner_ = FrameOwnerNow();
    } else if (recorded || framesThisShown_ == 0 || !MoreComputerFrames()) {
        return false;
    } else {
        // A frame of the computer's own: its keys come below; F2 stays as it was, so that a
        // key held across these frames is not taken for a new press.
        *input = FrameInput{};
        input->keys[win::VK_F2] = f2WasDown_ ? 1 : 0;
        ++framesThisShown_;
    }
    const Side owner = FrameOwnerNow();
    // F2 hands the owner's side over, whether pressed now or found in a record caught up.
    const bool f2 = input->keys[win::VK_F2] != 0;
    if (f2 && !f2WasDown_) {
        settings_.plays[owner] = !settings_.plays[owner];
        hands_[owner].Forget();
        // Said for a while on the frames played now; a record caught up says nothing.
        if (!recorded) {
            handOverNoticeFrames_ = 150;
            const std::string name = owner == FRIENDLY ? "Friendly" : "Enemy";
            SetNotice(NoticePlace::Bottom, settings_.plays[owner]
                                               ? "F2: the computer plays " + name
                                               : "F2: " + name + " is yours again");
        }
    }
    f2WasDown_ = f2;
    if (!recorded && settings_.plays[owner] && !MatchDecided()) {
        const uint8_t f2Key = input->keys[win::VK_F2];
        hands_[owner].Produce(input);
        input->keys[win::VK_F2] = f2Key;  // recorded like any key
        everActive_ = true;
    }
    if (!recorded) ShowNotices(owner);
    return true;
}

void ComputerSource::FrameStepped(const FrameInput& input, const TurnChange& change) {
    inner_->FrameStepped(input, change);
    // A new turn or match: the hand's plan and its speed-up are over.
    if (change.nextTurnBegan || change.scenarioLoaded) {
        for (ComputerHand& hand : hands_) hand.SetFast(false);
    }
    if (change.scenarioLoaded) {
        for (ComputerHand& hand : hands_) hand.Forget();
    }
}

void ComputerSource::ShowNotices(Side owner) {
    if (handOverNoticeFrames_ > 0 && --handOverNoticeFrames_ == 0)
        SetNotice(NoticePlace::Bottom, "");
    if (!everActive_ && handOverNoticeFrames_ == 0) return;
    if (settings_.plays[owner] && !MatchDecided()) {
        const ComputerHand& hand = hands_[owner];
        std::string line = std::string("Computer (") + LevelName(settings_.level[owner]) +
                           ") plays " + (owner == FRIENDLY ? "Friendly" : "Enemy");
        line += hand.Thinking() ? ": thinking" : hand.Fast() ? ": fast" : ". Space: faster";
        SetNotice(NoticePlace::Top, line);
    } else if (!NoticeText(NoticePlace::Top).empty() &&
               NoticeText(NoticePlace::Top).rfind("Computer", 0) == 0) {
        SetNotice(NoticePlace::Top, "");
    }
}
