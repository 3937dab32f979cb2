// The sound of a match. An observer of the frames stepped: it hears what each step did (the
// cursor's steps, menus, choices, the walker leaving a tile, the exchange's phases, the turn
// banner, the result) and turns it into effects, with the walker's footfalls on the terrain it
// crosses and the battlefield's quiet ambient loop. It never writes game state, so a match
// plays the same with sound, without it, and without a device.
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

// The effects one step caused, from what it told of itself and the state it left the game in
// (footfalls excepted: they need the walk's timing, which MatchSound keeps). At most a few per
// step.
struct SoundCues {
    SoundEffect effects[4];
    int count = 0;
    void Add(SoundEffect effect) {
        if (count < 4) effects[count++] = effect;
    }
};
SoundCues CuesOfStep(const StepEvents& events, int32_t stateAfter);
// Whether the ambient loop belongs to the state: the battlefield in play, not the help or the
// result screen.
bool AmbientBelongs(int32_t state);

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
    void Footfalls(const StepEvents& events, int32_t state, bool quiet);
    void Ambient(int32_t state, bool quiet);

    SoundSettings settings_;
    SoundMixer mixer_;
    platform::SoundDevice* device_ = nullptr;
    bool attachTried_ = false;
    std::function<bool()> quiet_;
    int halfStepIn_ = 0;                          // frames to the footfall in the middle of a step
    int32_t walkerColumn_ = -1, walkerRow_ = -1;  // the tile the walker is stepping onto
    bool ambientOn_ = false;
};
