/*
 * Synthesises the game's sounds by arithmetic: one function per effect builds a track at the given
 * sample rate, layering sweeps, notes, noise and rings at times in seconds. The kRecipes table
 * ties each function to its effect, a name and a loudness. SynthesiseSoundEffects runs through the
 * table, passes each track to Finish and stores the clip under the effect's number.
 * SoundEffectName uses that number as the row instead, so the rows have to stay in the enum's
 * order.
 */
#include "sound_effects.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "sound_synthesis.h"

namespace {

using namespace synth;

// --- the effects --------------------------------------------------------------------------

Track CursorStep(int rate) {
    Track t(rate, 0.05);
    AddSweep(t, 0, 0.05, 1900, 1700, 1.0, 0.001, 0.012);
    return t;
}

Track MenuMove(int rate) {
    Track t(rate, 0.07);
    AddNote(t, 0, 0.07, 880, 1.0, 3, 2.0, 0.003);
    return t;
}

// Two notes rising by a fifth (988 is about 1.5 times 659); the second starts at 0.06, before the
// first ends at 0.07, so there is no gap.
Track Choose(int rate) {
    Track t(rate, 0.16);
    AddNote(t, 0.0, 0.07, 659, 0.8, 3, 2.0, 0.003);
    AddNote(t, 0.06, 0.10, 988, 0.8, 3, 2.0, 0.003);
    return t;
}

// The same timing as Choose with the fifth falling, 523 to 349.
Track Cancel(int rate) {
    Track t(rate, 0.16);
    AddNote(t, 0.0, 0.07, 523, 0.8, 3, 1.6, 0.003);
    AddNote(t, 0.06, 0.10, 349, 0.8, 3, 1.6, 0.003);
    return t;
}

Track StepGrass(int rate) {
    Track t(rate, 0.11);
    AddNoise(
        t, 11, 0, 0.11, 0.8, BAND, [](double) { return 2600.0; },
        [](double x) { return Strike(x, 0, 0.015, 0.025); });
    return t;
}

Track StepDirt(int rate) {
    Track t(rate, 0.12);
    AddNoise(
        t, 12, 0, 0.12, 0.7, LOW, [](double) { return 700.0; },
        [](double x) { return 1.6 * Strike(x, 0, 0.004, 0.02); });
    AddSweep(t, 0, 0.12, 120, 70, 0.5, 0.002, 0.03);
    return t;
}

Track StepRoad(int rate) {
    Track t(rate, 0.09);
    AddNoise(
        t, 13, 0, 0.09, 2.0, BAND, [](double) { return 3200.0; },
        [](double x) { return Strike(x, 0, 0.001, 0.008); });
    AddSweep(t, 0, 0.09, 1150, 1100, 0.25, 0.001, 0.02);
    AddSweep(t, 0, 0.09, 160, 110, 0.4, 0.001, 0.015);
    return t;
}

Track Slash(int rate) {
    // The noise's pitch climbs from 600 at the start to 4800 at 0.18 s; the ring enters at 0.17,
    // before the noise ends at 0.2, so the two join.
    Track t(rate, 0.45);
    // The swoosh of the blade, rising, then the bite.
    AddNoise(
        t, 21, 0, 0.2, 2.5, BAND, [](double x) { return 600 * std::pow(8.0, x / 0.18); },
        [](double x) { return 1.4 * Window(x, 0, 0.2, 0.09); });
    AddRing(t, 0.17, 1250, 0.35, 0.12);
    AddNoise(
        t, 22, 0.17, 0.3, 0.8, HIGH, [](double) { return 2500.0; },
        [](double x) { return 0.5 * Strike(x, 0, 0.001, 0.02); });
    return t;
}

Track DamageFigure(int rate) {
    Track t(rate, 0.22);
    AddSweep(t, 0, 0.22, 330, 140, 1.0, 0.003, 0.07);
    AddNoise(
        t, 31, 0, 0.05, 0.7, LOW, [](double) { return 1500.0; },
        [](double x) { return 0.8 * Strike(x, 0, 0.001, 0.01); });
    return t;
}

Track Counter(int rate) {
    Track t(rate, 0.5);
    // Blade meets blade, then the answer swings back, falling.
    AddRing(t, 0.0, 1600, 0.5, 0.15);
    // The functions' x counts from the layer's own start: the window of 0.22 s is the span from
    // 0.12 to 0.34. The pitch falls from 4500 to 675 at x = 0.2.
    AddNoise(
        t, 41, 0.12, 0.34, 2.5, BAND, [](double x) { return 4500 * std::pow(0.15, x / 0.2); },
        [](double x) { return 1.3 * Window(x, 0, 0.22, 0.08); });
    AddSweep(t, 0.3, 0.2, 200, 90, 0.6, 0.002, 0.05);
    return t;
}

Track Incinerate(int rate) {
    Track t(rate, 1.0);
    // A roar of flame that swells and dies, with crackles in it.
    AddNoise(
        t, 51, 0, 1.0, 0.9, LOW, [](double x) { return 300 + 2200 * Window(x, 0, 1.0, 0.35); },
        [](double x) { return 1.6 * Window(x, 0, 1.0, 0.3) * (0.6 + 0.4 * std::exp(-x * 2)); });
    // The crackles draw one number per sample from their own generator, so a higher rate means
    // more of them per second.
    Noise pops(52);
    for (size_t i = 0; i < t.s.size(); ++i) {
        const double x = t.Time(i);
        if (pops.Next() > 0.9985) {
            const double level = 0.35 * Window(x, 0, 1.0, 0.25);
            // A click whose sign flips each sample and which fades by a factor of e every 15
            // samples, to about 0.003 at the last; the second condition stops it at the track's
            // end.
            for (size_t k = 0; k < 90 && i + k < t.s.size(); ++k) {
                t.s[i + k] += level * std::exp(-static_cast<double>(k) / 15) * (k % 2 ? 1 : -1);
            }
        }
    }
    AddSweep(t, 0, 1.0, 80, 55, 0.35, 0.1, 0.5);
    return t;
}

Track Disrupt(int rate) {
    Track t(rate, 0.8);
    // A warbling, ring-modulated wave that falls apart.
    double phase = 0;
    for (size_t i = 0; i < t.s.size(); ++i) {
        const double x = t.Time(i);
        const double f = 520 * std::pow(0.45, x / 0.8) * (1 + 0.25 * std::sin(2 * kPi * 9 * x));
        // The pitch changes with each sample, so the phase is summed step by step. It is not
        // wrapped at a full turn, because the 2.01 multiple below would then jump.
        phase += 2 * kPi * f / rate;
        const double ring = std::sin(2 * kPi * 37 * x);
        // Assigned, not added, so this has to stay the first layer.
        t.s[i] = Window(x, 0, 0.8, 0.12) * std::exp(-x * 1.2) *
                 (0.6 * std::sin(phase) * ring + 0.3 * std::sin(2.01 * phase));
    }
    return t;
}

Track Dissolve(int rate) {
    Track t(rate, 0.9);
    // Acid: a hiss with bubbles rising out of it.
    AddNoise(
        t, 61, 0, 0.9, 0.7, HIGH, [](double) { return 4000.0; },
        [](double x) { return 0.35 * Window(x, 0, 0.9, 0.2); });
    Noise pick(62);
    for (int b = 0; b < 14; ++b) {
        // Before jitter the bubbles start 0.055 s apart; the last, at 0.755, ends at 0.815, inside
        // the 0.9 s track.
        const double start = 0.04 + 0.055 * b + 0.02 * pick.Next();
        const double f0 = 500 + 300 * (pick.Next() + 1);
        AddSweep(t, start, 0.06, f0, f0 * 2.2, 0.45 * (1 - b / 18.0), 0.004, 0.03);
    }
    return t;
}

Track Shockblade(int rate) {
    Track t(rate, 0.7);
    // A buzzing charge with sparks, then the charged blade rings.
    Noise jitter(71);
    double phase = 0;
    for (size_t i = 0; i < t.s.size(); ++i) {
        const double x = t.Time(i);
        phase += 2 * kPi * (110 + 25 * jitter.Next()) / rate;
        // Keeping only the sine's sign makes a square wave, harsher than a plain tone; the jitter
        // above roughens its 110 Hz.
        const double buzz = std::sin(phase) > 0 ? 1.0 : -1.0;
        t.s[i] += 0.3 * buzz * Window(x, 0, 0.45, 0.03);
    }
    AddNoise(
        t, 72, 0, 0.45, 1.0, HIGH, [](double) { return 5000.0; },
        [](double x) {
            // The noise is at full strength for about 40% of each of 23 cycles a second and at
            // 0.15 between, which separates the sparks.
            return 0.9 * Window(x, 0, 0.45, 0.03) * (std::sin(2 * kPi * 23 * x) > 0.3 ? 1 : 0.15);
        });
    AddRing(t, 0.4, 2100, 0.4, 0.1);
    return t;
}

Track Pierce(int rate) {
    Track t(rate, 0.32);
    // A thin whistle that dives, then a quick stab.
    AddSweep(t, 0, 0.14, 2400, 700, 0.7, 0.01, 0.2);
    AddNoise(
        t, 81, 0.13, 0.25, 1.5, BAND, [](double) { return 1800.0; },
        [](double x) { return 1.2 * Strike(x, 0, 0.001, 0.015); });
    AddSweep(t, 0.13, 0.18, 180, 90, 0.6, 0.001, 0.04);
    return t;
}

// The spin (70 frames, 1.17 s) then the explosion: a falling groan, then the blast in time
// with the picture.
Track Fall(int rate) {
    Track t(rate, 1.75);
    double phase = 0;
    Filter soft;
    soft.Set(900, 0.7, rate);
    // 1.17 is both the groan's end and the start of the two blast layers, so a change to it must
    // reach them all, and the 0.58 s window left for the blast (1.75 - 1.17).
    for (size_t i = 0; i < static_cast<size_t>(t.Index(1.17)); ++i) {
        const double x = t.Time(i);
        const double f = 240 * std::pow(0.3, x / 1.17) * (1 + 0.03 * std::sin(2 * kPi * 6 * x));
        // The filter carries its state from sample to sample, so it is run in order, and before
        // Low is read.
        soft.Run(Tone(phase, f, rate, 6, 1.0));
        t.s[i] += 0.8 * Window(x, 0, 1.17, 0.1) * soft.Low();
    }
    AddNoise(
        t, 91, 1.17, 1.75, 0.6, LOW, [](double x) { return 200 + 1800 * std::exp(-x * 8); },
        [](double x) { return 2.2 * Strike(x, 0, 0.004, 0.16) * Window(x, 0, 0.58, 0.005); });
    AddSweep(t, 1.17, 0.55, 70, 40, 0.7, 0.003, 0.18);
    return t;
}

Track TurnBanner(int rate) {
    Track t(rate, 0.75);
    // A short horn call: a fourth up.
    AddNote(t, 0.0, 0.22, 392, 0.55, 8, 1.2, 0.02, 0.004);
    AddNote(t, 0.2, 0.55, 523, 0.55, 8, 1.2, 0.02, 0.006);
    AddNote(t, 0.2, 0.55, 262, 0.25, 6, 1.4, 0.03);
    return t;
}

Track Victory(int rate) {
    Track t(rate, 1.2);
    // An arpeggio up to the octave, held, with its chord beneath.
    const double notes[] = {523.25, 659.25, 783.99, 1046.5};
    // Notes start 0.12 apart and the first three last 0.16, so each runs 0.04 into the next; the
    // fourth starts at 0.36 with the chord and ends at 1.11, inside the 1.2 s track.
    for (int n = 0; n < 4; ++n) {
        const double start = 0.12 * n;
        AddNote(t, start, n < 3 ? 0.16 : 0.75, notes[n], 0.45, 5, 1.5, 0.006, n == 3 ? 0.005 : 0);
    }
    AddNote(t, 0.36, 0.8, 261.63, 0.22, 5, 1.5, 0.03);
    AddNote(t, 0.36, 0.8, 392.0, 0.18, 5, 1.5, 0.03);
    return t;
}

// Wind over the field, rising and falling, with a distant bird now and then; its end runs
// into its start, so that it loops without a seam.
Track Ambient(int rate) {
    const double length = 8.0, overlap = 0.5;
    Track t(rate, length + overlap);
    AddNoise(
        t, 101, 0, length + overlap, 0.6, LOW,
        [](double x) { return 380 + 180 * std::sin(2 * kPi * x / 4.0); },
        [](double x) { return 1.0 + 0.45 * std::sin(2 * kPi * x / 8.0 + 1.0); });
    // The chirps lie clear of the first half second and the extra tail, which are blended below.
    for (double start : {1.3, 1.45, 5.2}) AddSweep(t, start, 0.09, 2900, 3600, 0.05, 0.01, 0.05);
    const size_t loop = static_cast<size_t>(length * rate), tail = t.s.size() - loop;
    // Blends the extra half second into the beginning. At i = 0 the weight w is 0, so the first
    // sample is the one that followed the loop's last; by the end w nears 1 and the start's own
    // sound is back. The wind's 4 s and 8 s cycles both fit the 8 s loop, so pitch and loudness
    // agree too.
    for (size_t i = 0; i < tail; ++i) {
        const double w = 0.5 - 0.5 * std::cos(kPi * static_cast<double>(i) / tail);
        t.s[i] = t.s[i] * w + t.s[loop + i] * (1 - w);
    }
    t.s.resize(loop);
    return t;
}

struct Recipe {
    SoundEffect effect;
    const char* name;
    Track (*make)(int rate);
    double rmsDb;  // loudness of what sounds, in dBFS
};

// Interface sounds sit well under the fight; the spells and the fall lead; the ambient loop
// stays far below everything.
const Recipe kRecipes[] = {
    {SoundEffect::CursorStep, "cursor", CursorStep, -30},
    {SoundEffect::MenuMove, "menu", MenuMove, -27},
    {SoundEffect::Choose, "choose", Choose, -24},
    {SoundEffect::Cancel, "cancel", Cancel, -25},
    {SoundEffect::StepGrass, "step-grass", StepGrass, -28},
    {SoundEffect::StepDirt, "step-dirt", StepDirt, -26},
    {SoundEffect::StepRoad, "step-road", StepRoad, -26},
    {SoundEffect::Slash, "slash", Slash, -18},
    {SoundEffect::DamageFigure, "damage", DamageFigure, -21},
    {SoundEffect::Counter, "counter", Counter, -18},
    {SoundEffect::Incinerate, "incinerate", Incinerate, -17},
    {SoundEffect::Disrupt, "disrupt", Disrupt, -18},
    {SoundEffect::Dissolve, "dissolve", Dissolve, -18},
    {SoundEffect::Shockblade, "shockblade", Shockblade, -18},
    {SoundEffect::Pierce, "pierce", Pierce, -18},
    {SoundEffect::Fall, "fall", Fall, -17},
    {SoundEffect::TurnBanner, "turn", TurnBanner, -19},
    {SoundEffect::Victory, "victory", Victory, -18},
    {SoundEffect::Ambient, "ambient", Ambient, -38},
};
// Catches a missing row but not a wrong order.
static_assert(std::size(kRecipes) == kSoundEffectCount);

}  // namespace

const char* SoundEffectName(SoundEffect effect) {
    const int i = static_cast<int>(effect);
    return i >= 0 && i < kSoundEffectCount ? kRecipes[i].name : "?";
}

std::vector<SoundClip> SynthesiseSoundEffects(int rate) {
    std::vector<SoundClip> clips(kSoundEffectCount);
    for (const Recipe& recipe : kRecipes) {
        // Stored by effect number, so this step does not depend on row order; Ambient alone passes
        // true.
        clips[static_cast<int>(recipe.effect)] =
            Finish(recipe.make(rate), recipe.rmsDb, recipe.effect == SoundEffect::Ambient);
    }
    return clips;
}
