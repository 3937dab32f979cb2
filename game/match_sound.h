// The sound of a match. An observer of the frames stepped: after each step it reads the game
// state, compares it with what it saw after the step before, and turns what changed into
// effects (the cursor's steps, menus, choices, the walker's footfalls on the terrain it
// crosses, the exchange's phases, the turn banner, the result), plus the battlefield's quiet
// ambient loop. It never writes game state, so a match plays the same with sound, without it,
// and without a device.
//
// It plays on the device the engine's start-up opened, once the engine is up; when there is
// none (no sound card, a failed start-up) it stays silent and the game plays as without it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "frame_driver.h"
#include "sound_effects.h"
#include "sound_mixer.h"

namespace platform {
class SoundDevice;
}

struct SoundSettings {
    int volume = 100;  // 0..100
    bool muted = false;
    bool ambient = true;  // the battlefield's loop
};

// What the match looked like after a step, as far as its sound is concerned.
struct SoundView {
    int32_t state = 0;  // the Friendly side's number for either side's state
    int32_t cursorColumn = 0, cursorRow = 0;
    int32_t menuSelection = 0, escapeSelection = 0;
    int32_t phase = 0;
    int32_t walkerColumn = -1, walkerRow = -1;  // the acting character's tile
    int32_t walkerSpell = 0;
    bool walkerDone = false;
    int32_t scenarioLoads = 0;

    static SoundView Now();
};

// The effects one step caused, from the views before and after it (footfalls excepted: they
// need the walk's timing, which MatchSound keeps). At most a few per step.
struct SoundCues {
    SoundEffect effects[4];
    int count = 0;
    void Add(SoundEffect effect) {
        if (count < 4) effects[count++] = effect;
    }
};
SoundCues CuesOfStep(const SoundView& before, const SoundView& after);
// Whether the ambient loop belongs to the view: the battlefield in play, not the help or the
// result screen.
bool AmbientBelongs(const SoundView& view);

class MatchSound : public FrameObserver {
  public:
    explicit MatchSound(const SoundSettings& settings);
    ~MatchSound();
    MatchSound(const MatchSound&) = delete;
    MatchSound& operator=(const MatchSound&) = delete;

    void FrameStepped(const FrameInput& input, const TurnChange& change) override;

    // While quiet() holds, steps are followed but nothing starts and the loop fades out: a
    // replay running fast, a resumed match catching up.
    void SetQuiet(std::function<bool()> quiet) { quiet_ = std::move(quiet); }

    // M: mute or unmute, with a short notice at the bottom of the picture.
    void ToggleMute();
    bool Muted() const { return settings_.muted; }
    const SoundSettings& Settings() const { return settings_; }
    // After every shown frame: the mute notice's time runs out.
    void AfterShownFrame();

    SoundMixer& Mixer() { return mixer_; }
    // True once the device plays the mixer.
    bool Playing() const { return device_ != nullptr; }

  private:
    void Attach();
    void Play(SoundEffect effect);
    void Footfalls(const SoundView& before, const SoundView& now, bool quiet);
    void Ambient(const SoundView& now, bool quiet);

    SoundSettings settings_;
    SoundMixer mixer_;
    platform::SoundDevice* device_ = nullptr;
    bool attachTried_ = false;
    std::function<bool()> quiet_;
    SoundView seen_;
    bool seenAny_ = false;
    int halfStepIn_ = 0;  // frames to the footfall in the middle of a step
    bool ambientOn_ = false;
    int noticeFrames_ = 0;
    std::string noticeText_, noticeBefore_;
};
