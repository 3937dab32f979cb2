// The game's sounds, synthesised by the game itself at start (nothing recorded, nothing read
// from files): the recipes of its effects, each a few oscillators, filtered noise and envelopes
// of the engine's synthesis, brought to a loudness of its own so that the set is balanced.
#pragma once

#include <cstdint>
#include <vector>

#include "sound_mixer.h"
#include "sound_synthesis.h"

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


