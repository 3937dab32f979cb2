/*
 * Derives sounds by comparing successive snapshots of the game's globals. FrameStepped takes a new
 * SoundView, has CuesOfStep compare it with the stored one, and passes both to Footfalls, which
 * keeps a countdown between steps; Ambient then switches the loop, and the new view is stored
 * last. The device is attached on the first step, and without one the comparisons go on but Play
 * does nothing. The mute notice has its own countdown, run by AfterShownFrame rather than by game
 * steps.
 */
#include "match_sound.h"

#include "after_move_menu.h"
#include "battle_map.h"
#include "board.h"
#include "combat.h"
#include "escape_menu.h"
#include "game_state.h"
#include "map_cursor.h"
#include "notice.h"
#include "roster.h"
#include "turn_states.h"
#include "windx.h"

namespace {

// Either side's state by the Friendly side's number; the help screen keeps its own.
int32_t Sideless(int32_t state) {
    // ENEMY_STATES + 3 becomes 3, so the tables below need only one row for both sides.
    return state >= ENEMY_STATES && state < STATE_HELP ? state - ENEMY_STATES : state;
}

bool In(int32_t state, std::initializer_list<int32_t> states) {
    for (int32_t s : states) {
        if (s == state) return true;
    }
    return false;
}

// Ordered by spell number, because AddExchange looks up spell n at index n - 1: spell 1 is
// Incinerate, spell 5 is Pierce.
const SoundEffect kSpells[] = {SoundEffect::Incinerate, SoundEffect::Disrupt, SoundEffect::Dissolve,
                               SoundEffect::Shockblade, SoundEffect::Pierce};

// What leaving one state for another sounds like: nothing where another sound takes over (the
// walk, the exchange) or nothing was asked for (the walk's end), Cancel for a step back,
// Choose for the rest.
void AddTransition(const SoundView& b, const SoundView& a, SoundCues* cues) {
    const int32_t from = b.state, to = a.state;
    if (to == STATE_END_OF_TURN) return cues->Add(SoundEffect::TurnBanner);
    // Only a result reached straight from an exchange is a victory; coming back from the result
    // menu is found in kBack and sounds as Cancel.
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
    // The two rules after the table decide pairs that kBack does not list, since the states alone
    // cannot tell a step back from a choice there.
    bool back = false;
    for (const Pair& p : kBack) back = back || (p.from == from && p.to == to);
    // Escape in the after-move menu puts the character back; Rest leaves it done.
    if (from == STATE_AFTER_MOVE_MENU && to == STATE_IDLE) back = !a.walkerDone;
    // The Escape menu closed, unless Next Map loaded a scenario.
    if (from == STATE_ESCAPE_MENU && to == STATE_IDLE) back = a.scenarioLoads == b.scenarioLoads;
    cues->Add(back ? SoundEffect::Cancel : SoundEffect::Choose);
}

void AddExchange(const SoundView& b, const SoundView& a, SoundCues* cues) {
    // Only a change of phase counts, so a phase lasting many frames sounds once.
    if (!In(a.state, {STATE_ATTACK_PLAYING, STATE_SPELL_PLAYING}) || a.phase == b.phase) return;
    switch (a.phase) {
        case 1:
            // The range check protects the table lookup; a spell number outside 1..5 falls back to
            // the Slash of a plain attack.
            if (a.state == STATE_SPELL_PLAYING && a.walkerSpell >= 1 && a.walkerSpell <= 5) {
                cues->Add(kSpells[a.walkerSpell - 1]);
            } else {
                cues->Add(SoundEffect::Slash);
            }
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

// The footfall of the terrain under a tile; none where nobody walks.
bool FootfallOf(int32_t column, int32_t row, SoundEffect* effect) {
    // Must precede the grid lookup: a view without a walker carries the tile (-1, -1).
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
constexpr int kNoticeFrames = 120;

}  // namespace

SoundView SoundView::Now() {
    SoundView view;
    view.state = Sideless(GameState);
    view.cursorColumn = MapCursor.GetColumn();
    view.cursorRow = MapCursor.GetRow();
    view.menuSelection = AfterMoveMenu.GetSelection();
    view.escapeSelection = EscapeMenu.GetSelection();
    view.phase = Combat.phase;
    view.scenarioLoads = ScenarioLoads;
    // Taken from GameState itself, because view.state no longer tells the sides apart.
    const bool enemy = GameState >= ENEMY_STATES && GameState < STATE_HELP;
    const int32_t index = enemy ? SelectedEnemy : SelectedFriendly;
    // With nobody validly selected the walker fields keep their defaults, and the roster is not
    // indexed.
    if (index >= 0 && index < ROSTER_SIZE) {
        const Character& walker = RosterOf(enemy ? ENEMY : FRIENDLY)[index];
        view.walkerColumn = walker.x;
        view.walkerRow = walker.y;
        view.walkerSpell = walker.spell;
        view.walkerDone = walker.done;
    }
    return view;
}

SoundCues CuesOfStep(const SoundView& b, const SoundView& a) {
    SoundCues cues;
    // A change of state hides cursor and menu movement in the same step, so this chain adds at
    // most one cue. AddExchange is asked separately: entering an attack is silent as a transition,
    // yet still gives Slash if the phase became 1 in that step.
    if (b.state != a.state) {
        AddTransition(b, a, &cues);
    } else if (In(a.state, {STATE_IDLE, STATE_CHOOSE_DESTINATION, STATE_CHOOSE_ATTACK_TARGET,
                            STATE_CHOOSE_SPELL_TARGET}) &&
               (a.cursorColumn != b.cursorColumn || a.cursorRow != b.cursorRow)) {
        cues.Add(SoundEffect::CursorStep);
    } else if (a.state == STATE_AFTER_MOVE_MENU && a.menuSelection != b.menuSelection) {
        cues.Add(SoundEffect::MenuMove);
    } else if (In(a.state, {STATE_ESCAPE_MENU, STATE_RESULT_MENU}) &&
               a.escapeSelection != b.escapeSelection) {
        cues.Add(SoundEffect::MenuMove);
    }
    AddExchange(b, a, &cues);
    return cues;
}

bool AmbientBelongs(const SoundView& view) {
    // A range test on the state numbers, so a state inserted between these two would get the loop
    // as well.
    return view.state >= STATE_IDLE && view.state <= STATE_ESCAPE_MENU;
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
    // Set before anything can fail, so that a missing device is not tried again on every step.
    attachTried_ = true;
    platform::SoundDevice* device = Tavrik.soundReady ? Tavrik.directSound : nullptr;
    if (!device || device->SampleRate() <= 0) return;
    // The clips are made for the device's own rate and must be in the mixer before Play hands it
    // to the device. device_ is set only on success, and the other methods take it as the sign
    // that sound works.
    mixer_.SetClips(SynthesiseSoundEffects(device->SampleRate()));
    if (device->Play(&mixer_)) device_ = device;
}

void MatchSound::Play(SoundEffect effect) {
    if (!device_) return;
    // The effect's enum value doubles as the clip number, so the order of the synthesised clips
    // has to match the enum.
    mixer_.Start(static_cast<int>(effect), 1.0f);
    device_->NoteEffect(SoundEffectName(effect));
}

void MatchSound::FrameStepped(const FrameInput&, const TurnChange&) {
    if (!attachTried_) Attach();
    const SoundView now = SoundView::Now();
    // Calling an empty std::function throws, so an unset quiet_ is tested first and counts as not
    // quiet.
    const bool quiet = quiet_ && quiet_();
    // The first step has no earlier view; comparing with the default one would invent changes.
    if (seenAny_) {
        const SoundCues cues = CuesOfStep(seen_, now);
        if (!quiet) {
            for (int i = 0; i < cues.count; ++i) Play(cues.effects[i]);
        }
        // Called even when quiet, so that the countdown stays in step with the walk and sound can
        // resume in the middle of it.
        Footfalls(seen_, now, quiet);
    }
    Ambient(now, quiet);
    seen_ = now;
    seenAny_ = true;
}

// A footfall as the walker leaves a tile (the terrain it steps off) and one half way to the
// next (the terrain it steps onto).
void MatchSound::Footfalls(const SoundView& before, const SoundView& now, bool quiet) {
    SoundEffect effect{};
    if (now.state != STATE_WALKING) {
        // A walk that ends drops any footfall still pending, so it cannot sound in the next walk.
        halfStepIn_ = 0;
        return;
    }
    // The step that changes the tile sets the countdown to 15 and does not lower it; the 15th
    // walking step after it on the same tile plays the second footfall.
    if (now.walkerColumn != before.walkerColumn || now.walkerRow != before.walkerRow) {
        halfStepIn_ = kHalfStep;
        if (!quiet && FootfallOf(before.walkerColumn, before.walkerRow, &effect)) Play(effect);
    } else if (halfStepIn_ > 0 && --halfStepIn_ == 0) {
        if (!quiet && FootfallOf(now.walkerColumn, now.walkerRow, &effect)) Play(effect);
    }
}

void MatchSound::Ambient(const SoundView& now, bool quiet) {
    // Muting is not part of this: the loop keeps its place in the mixer while muted. Since wanted
    // needs device_, the use of device_ below cannot meet a null pointer.
    const bool wanted = device_ && settings_.ambient && !quiet && AmbientBelongs(now);
    // Acts only on a change, so the loop is started once and not again on each step.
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
    settings_.muted = !settings_.muted;
    mixer_.SetMuted(settings_.muted);
    const std::string& showing = NoticeText(NoticePlace::Bottom);
    // Pressing M twice within the notice's time finds the first mute line still showing and keeps
    // the older text to restore. The copy must be made before SetNotice replaces the line that
    // showing refers to.
    if (noticeFrames_ == 0 || showing != noticeText_) noticeBefore_ = showing;
    noticeText_ = settings_.muted ? "Sound off. M turns it on" : "Sound on. M turns it off";
    if (!device_) noticeText_ = "No sound device";
    SetNotice(NoticePlace::Bottom, noticeText_);
    noticeFrames_ = kNoticeFrames;
}

void MatchSound::AfterShownFrame() {
    // From 120, the first 119 calls return here and the 120th goes on to restore the line.
    if (noticeFrames_ == 0 || --noticeFrames_ > 0) return;
    // Gives back what was shown before, unless something else has replaced the notice since.
    if (NoticeText(NoticePlace::Bottom) == noticeText_)
        SetNotice(NoticePlace::Bottom, noticeBefore_);
}
