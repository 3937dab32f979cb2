// The game's sounds, synthesised by the game itself at start (nothing recorded, nothing read
// from files): a few oscillators, filtered noise and envelopes per effect, each brought to a
// loudness of its own so that the set is balanced, with clean ends so that nothing clicks.
#pragma once

#include <cstdint>
#include <vector>

#include "sound_mixer.h"

enum class SoundEffect : int {
    CursorStep,
    MenuMove,
    Choose,
    Cancel,
    StepGrass,
    StepDirt,
    StepRoad,
    Slash,
    DamageFigure,
    Counter,
    Incinerate,
    Disrupt,
    Dissolve,
    Shockblade,
    Pierce,
    Fall,
    TurnBanner,
    Victory,
    Ambient,  // the battlefield's quiet loop
    Count,
};

constexpr int kSoundEffectCount = static_cast<int>(SoundEffect::Count);

// "cursor", "menu", "choose", ... as the record of a headless run and the README name them.
const char* SoundEffectName(SoundEffect effect);

// Every effect's samples, mono 16-bit at rate, indexed by SoundEffect. Deterministic.
std::vector<SoundClip> SynthesiseSoundEffects(int rate);

// Peak and RMS in dBFS (0 is full scale); RMS over the part of the clip that sounds (its
// samples above -60 dBFS), so that a short click and a long tail compare by what is heard.
struct SoundLevels {
    double peakDb = -120;
    double rmsDb = -120;
    double seconds = 0;
};
SoundLevels MeasureSoundLevels(const std::vector<int16_t>& samples, int rate);
