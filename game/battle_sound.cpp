/*
 * Turns the events of each game step into sound effects. CuesOfStep picks the effects from the
 * state change, the cursor and menu events and the exchange phases, without touching the mixer.
 * MatchSound attaches to the device on the first frame, then for each frame plays those cues,
 * times the footfalls and switches the ambient loop. States are compared without their side, so
 * one set of rules serves both players.
 */
#include "battle_sound.h"

#include "battle_map.h"
#include "board.h"
#include "game_state.h"
#include "notice.h"
#include "step_events.h"
#include "turn_states.h"
#include "windx.h"

namespace {

// Either side's state by the Friendly side's number; the help screen keeps its own.
int32_t Sideless(int32_t state) {
    // ENEMY_STATES + n becomes n. Numbers from STATE_HELP up are left alone, since they are not
    // offset by side.
    return state >= ENEMY_STATES && state < STATE_HELP ? state - ENEMY_STATES : state;
}

bool In(int32_t state, std::initializer_list<int32_t> states) {
    for (int32_t s : states) {
        if (s == state) return true;
    }
    return false;
}

// Indexed by spell number minus one, so the order must follow the spell numbers.
const SoundEffect kSpells[] = {SoundEffect::Incinerate, SoundEffect::Disrupt, SoundEffect::Dissolve,
                               SoundEffect::Shockblade, SoundEffect::Pierce};

// What leaving one state for another sounds like: nothing where another sound takes over (the
// walk, the exchange) or nothing was asked for (the walk's end), Cancel for a step back,
// Choose for the rest.
void AddTransition(int32_t from, int32_t to, const StepEvents& events, SoundCues* cues) {
    // Tested before the tables, so the banner sounds the same whichever state led to it.
    if (to == STATE_END_OF_TURN) return cues->Add(SoundEffect::TurnBanner);
    // Only an exchange that ends the match earns Victory; the result screen reached from elsewhere
    // goes on to the tables, where closing its menu is a Cancel.
    if (to == STATE_RESULT && In(from, {STATE_ATTACK_PLAYING, STATE_SPELL_PLAYING})) {
        return cues->Add(SoundEffect::Victory);
    }
    struct Pair {
        int32_t from, to;
    };
    static const Pair kSilent[] = {
        {STATE_WALKING, STATE_AFTER_MOVE_MENU},
        {STATE_CHOOSE_ATTACK_TARGET, STATE_ATTACK_PLAYING},
        {STATE_CHOOSE_SPELL_TARGET, STATE_SPELL_PLAYING},
        {STATE_ATTACK_PLAYING, STATE_IDLE},
        {STATE_SPELL_PLAYING, STATE_IDLE},
    };
    static const Pair kBack[] = {
        {STATE_CHOOSE_DESTINATION, STATE_IDLE},
        {STATE_FRIENDLY_PANEL, STATE_IDLE},
        {STATE_ENEMY_PANEL, STATE_IDLE},
        {STATE_CHOOSE_ATTACK_TARGET, STATE_AFTER_MOVE_MENU},
        {STATE_CHOOSE_SPELL_TARGET, STATE_AFTER_MOVE_MENU},
        {STATE_OWN_PANEL, STATE_AFTER_MOVE_MENU},
        {STATE_RESULT_MENU, STATE_RESULT},
    };
    for (const Pair& p : kSilent) {
        if (p.from == from && p.to == to) return;
    }
    bool back = false;
    for (const Pair& p : kBack) back = back || (p.from == from && p.to == to);
    // Escape in the after-move menu puts the character back; Rest leaves it done.
    if (from == STATE_AFTER_MOVE_MENU && to == STATE_IDLE) {
        // Both ways out make the same state change, so only the Rested event tells them apart:
        // with it Choose sounds, without it Cancel.
        back = !events.HasRule(rules::EventKind::Rested);
    }
    // The Escape menu closed, unless Next Map loaded a scenario.
    if (from == STATE_ESCAPE_MENU && to == STATE_IDLE) {
        back = !events.Has(StepEventKind::ScenarioLoaded);
    }
    cues->Add(back ? SoundEffect::Cancel : SoundEffect::Choose);
}

void AddExchange(const StepEvents& events, int32_t state, SoundCues* cues) {
    // The state is the one after the step, so phase events in a step that has already left the
    // exchange make no sound.
    if (!In(state, {STATE_ATTACK_PLAYING, STATE_SPELL_PLAYING})) return;
    for (const StepEvent& e : events) {
        if (e.kind != StepEventKind::ExchangePhase) continue;
        switch (e.a) {
            case 1:
                // In phase 1, e.b selects the spell: 1 gives kSpells[0], Incinerate, and 5 gives
                // kSpells[4], Pierce. Any other value, 0 included, is a plain Slash and never
                // reaches the table.
                cues->Add(e.b >= 1 && e.b <= 5 ? kSpells[e.b - 1] : SoundEffect::Slash);
                break;
            case 5:
                cues->Add(SoundEffect::Counter);
                break;
            case 2:
            case 6:
                cues->Add(SoundEffect::DamageFigure);
                break;
            case 4:
            case 8:
                cues->Add(SoundEffect::Fall);
                break;
            default:
                break;
        }
    }
}

bool MenuMoved(const StepEvents& events, int32_t which) {
    for (const StepEvent& e : events) {
        if (e.kind == StepEventKind::MenuMoved && e.a == which) return true;
    }
    return false;
}

// The footfall of the terrain under a tile; none where nobody walks.
bool FootfallOf(int32_t column, int32_t row, SoundEffect* effect) {
    // Must come before the grid is read, as it keeps Cell from indexing with a position off the
    // map, such as the walker's initial -1, -1.
    if (!OnMap(column, row)) return false;
    switch (TerrainGrid[Cell(column, row)]) {
        case GRASS:
            *effect = SoundEffect::StepGrass;
            return true;
        case DIRT:
        case SHORE:
            *effect = SoundEffect::StepDirt;
            return true;
        case ROAD:
            *effect = SoundEffect::StepRoad;
            return true;
        default:
            return false;
    }
}

// Half of a step's 30 frames of sliding.
constexpr int kHalfStep = 15;
// How long the mute notice shows: two seconds.

}  // namespace

SoundCues CuesOfStep(const StepEvents& events, int32_t stateAfter) {
    SoundCues cues;
    const int32_t state = Sideless(stateAfter);
    int32_t from = 0, to = 0;
    // A change from one side's state to the same state of the other side counts as no transition,
    // so the cursor and menu checks below still get their chance. A real transition silences those
    // checks, which keeps one key press from making two sounds.
    if (events.StateChange(&from, &to) && Sideless(from) != Sideless(to)) {
        AddTransition(Sideless(from), Sideless(to), events, &cues);
    } else if (In(state, {STATE_IDLE, STATE_CHOOSE_DESTINATION, STATE_CHOOSE_ATTACK_TARGET,
                          STATE_CHOOSE_SPELL_TARGET}) &&
               events.Has(StepEventKind::CursorMoved)) {
        cues.Add(SoundEffect::CursorStep);
    } else if (state == STATE_AFTER_MOVE_MENU && MenuMoved(events, 0)) {
        cues.Add(SoundEffect::MenuMove);
    } else if (In(state, {STATE_ESCAPE_MENU, STATE_RESULT_MENU}) && MenuMoved(events, 1)) {
        cues.Add(SoundEffect::MenuMove);
    }
    // Added whatever the branches above chose, so a step that enters an exchange can still sound
    // its first phase. SoundCues drops anything past four effects.
    AddExchange(events, state, &cues);
    return cues;
}

bool AmbientBelongs(int32_t state) {
    const int32_t s = Sideless(state);
    // Relies on the battlefield states being numbered without gaps from STATE_IDLE to
    // STATE_ESCAPE_MENU; a new state placed between them gets the loop too.
    return s >= STATE_IDLE && s <= STATE_ESCAPE_MENU;
}

MatchSound::MatchSound(const SoundSettings& settings) : settings_(settings) {
    mixer_.SetVolume(settings.volume);
    mixer_.SetMuted(settings.muted);
}

MatchSound::~MatchSound() {
    // The device's thread must stop asking this mixer before it goes.
    if (device_) device_->Play(nullptr);
}

void MatchSound::Attach() {
    // Set before anything can fail, so a missing device is looked for once and not on every frame.
    attachTried_ = true;
    platform::SoundDevice* device = Tavrik.soundReady ? Tavrik.directSound : nullptr;
    if (!device || device->SampleRate() <= 0) return;
    // The clips are made at the device's own sample rate and must be in the mixer before the
    // device starts pulling from it.
    mixer_.SetClips(SynthesiseSoundEffects(device->SampleRate()));
    // device_ is set only when playback has started, so everywhere else a non-null device_ means
    // the mixer is being heard.
    if (device->Play(&mixer_)) device_ = device;
}

void MatchSound::Play(SoundEffect effect) {
    if (!device_) return;
    mixer_.Start(static_cast<int>(effect), 1.0f);
    device_->NoteEffect(SoundEffectName(effect));
}

void MatchSound::FrameStepped(const FrameInput&, const TurnChange& change) {
    if (!attachTried_) Attach();
    const bool quiet = quiet_ && quiet_();
    static const StepEvents kNone;
    const StepEvents& events = change.events ? *change.events : kNone;
    if (!quiet) {
        const SoundCues cues = CuesOfStep(events, GameState);
        for (int i = 0; i < cues.count; ++i) Play(cues.effects[i]);
    }
    // Footfalls and Ambient run even when quiet, so that the step countdown keeps pace and the
    // loop can be stopped.
    Footfalls(events, GameState, quiet);
    Ambient(GameState, quiet);
}

// A footfall as the walker leaves a tile (the terrain it steps off) and one half way to the
// next (the terrain it steps onto).
void MatchSound::Footfalls(const StepEvents& events, int32_t state, bool quiet) {
    SoundEffect effect{};
    if (Sideless(state) != STATE_WALKING) {
        // Drops a half-step still pending when the walk ends, so it cannot sound in a later walk.
        halfStepIn_ = 0;
        return;
    }
    bool stepped = false;
    for (const StepEvent& e : events) {
        if (e.kind != StepEventKind::WalkedOffTile) continue;
        stepped = true;
        // The countdown starts on the frame the walker leaves a tile and is first lowered on the
        // next one, so the second footfall comes 15 frames after the first. The target tile is
        // remembered because later frames carry no event naming it.
        halfStepIn_ = kHalfStep;
        walkerColumn_ = e.c;
        walkerRow_ = e.d;
        if (!quiet && FootfallOf(e.a, e.b, &effect)) Play(effect);
    }
    // The decrement sits in the outer condition, so the count runs down while quiet and only the
    // sound is skipped.
    if (!stepped && halfStepIn_ > 0 && --halfStepIn_ == 0) {
        if (!quiet && FootfallOf(walkerColumn_, walkerRow_, &effect)) Play(effect);
    }
}

void MatchSound::Ambient(int32_t state, bool quiet) {
    // Muting is left out on purpose of this test: the loop keeps running in a muted mixer and is
    // there again on unmuting. Without a device, wanted is false and matches the initial
    // ambientOn_, so the lines below never use a null device_.
    const bool wanted = device_ && settings_.ambient && !quiet && AmbientBelongs(state);
    // Acts only on a change; otherwise the loop would be started anew on every frame.
    if (wanted == ambientOn_) return;
    ambientOn_ = wanted;
    const int clip = static_cast<int>(SoundEffect::Ambient);
    if (wanted) {
        mixer_.Start(clip, 1.0f, true);
        device_->NoteEffect(SoundEffectName(SoundEffect::Ambient));
    } else {
        mixer_.Stop(clip);
    }
}

void MatchSound::ToggleMute() {
    // The setting flips even without a device, though the notice then reports only that there is
    // none.
    settings_.muted = !settings_.muted;
    mixer_.SetMuted(settings_.muted);
    TheTimedNotice().Show(!device_          ? "No sound device"
                          : settings_.muted ? "Sound off. M turns it on"
                                            : "Sound on. M turns it off");
}

void MatchSound::AfterShownFrame() {
    TheTimedNotice().AfterShownFrame();
}
