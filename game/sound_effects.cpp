#include "sound_effects.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

constexpr double kPi = 3.14159265358979323846;

// A signal under construction, in floating point, -1..1 being full scale.
struct Track {
    int rate;
    std::vector<double> s;

    Track(int r, double seconds) : rate(r), s(static_cast<size_t>(seconds * r), 0.0) {}
    int Index(double t) const { return static_cast<int>(t * rate); }
    double Time(size_t i) const { return static_cast<double>(i) / rate; }
};

// The same noise on every machine.
class Noise {
  public:
    explicit Noise(uint32_t seed) : state_(seed ? seed : 1) {}
    double Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<double>(state_) / 2147483648.0 - 1.0;
    }

  private:
    uint32_t state_;
};

// A state-variable filter: low, band and high pass outputs of one resonant section.
class Filter {
  public:
    // cutoff in Hz, q about 0.5 (soft) to 10 (ringing).
    void Set(double cutoff, double q, int rate) {
        f_ = 2.0 * std::sin(kPi * std::min(cutoff, rate / 6.0) / rate);
        damp_ = 1.0 / q;
    }
    void Run(double in) {
        low_ += f_ * band_;
        high_ = in - low_ - damp_ * band_;
        band_ += f_ * high_;
    }
    double Low() const { return low_; }
    double Band() const { return band_; }
    double High() const { return high_; }

  private:
    double f_ = 0.1, damp_ = 1, low_ = 0, band_ = 0, high_ = 0;
};

// Attack (linear) then exponential decay with time constant `decay`, from t0.
double Strike(double t, double t0, double attack, double decay) {
    if (t < t0) return 0;
    const double u = t - t0;
    if (u < attack) return u / attack;
    return std::exp(-(u - attack) / decay);
}

// A raised-cosine window from t0 to t1 with fades of `edge` seconds at both ends.
double Window(double t, double t0, double t1, double edge) {
    if (t <= t0 || t >= t1) return 0;
    const double in = std::min(1.0, (t - t0) / edge), out = std::min(1.0, (t1 - t) / edge);
    const double w = std::min(in, out);
    return 0.5 - 0.5 * std::cos(kPi * w);
}

// A tone with a few harmonics (1/n^k), phase kept by the caller through `phase`.
double Tone(double& phase, double freq, int rate, int harmonics, double rolloff) {
    phase += 2 * kPi * freq / rate;
    if (phase > 2 * kPi) phase -= 2 * kPi;
    double v = 0, norm = 0;
    for (int n = 1; n <= harmonics; ++n) {
        const double a = 1.0 / std::pow(n, rolloff);
        v += a * std::sin(n * phase);
        norm += a;
    }
    return v / norm;
}

// A note of a simple instrument, added into the track: start, length, frequency, harmonics.
void AddNote(Track& track, double start, double length, double freq, double level, int harmonics,
             double rolloff, double attack = 0.008, double vibrato = 0) {
    double phase = 0;
    const size_t first = static_cast<size_t>(std::max(0, track.Index(start)));
    const size_t last = std::min(track.s.size(), static_cast<size_t>(track.Index(start + length)));
    for (size_t i = first; i < last; ++i) {
        const double t = track.Time(i) - start;
        const double f =
            freq * (1 + vibrato * std::sin(2 * kPi * 5.5 * t) * std::min(1.0, t / 0.15));
        const double env =
            std::min(1.0, t / attack) * Window(t, 0, length, std::min(0.04, length / 3));
        track.s[i] += level * env * Tone(phase, f, track.rate, harmonics, rolloff);
    }
}

// A sine sweeping from f0 to f1 (exponentially) between start and start + length.
void AddSweep(Track& track, double start, double length, double f0, double f1, double level,
              double attack, double decay) {
    double phase = 0;
    const size_t first = static_cast<size_t>(std::max(0, track.Index(start)));
    const size_t last = std::min(track.s.size(), static_cast<size_t>(track.Index(start + length)));
    for (size_t i = first; i < last; ++i) {
        const double t = track.Time(i) - start;
        const double f = f0 * std::pow(f1 / f0, t / length);
        phase += 2 * kPi * f / track.rate;
        track.s[i] +=
            level * Strike(t, 0, attack, decay) * Window(t, 0, length, 0.01) * std::sin(phase);
    }
}

// A metallic ring: inharmonic partials decaying at different speeds.
void AddRing(Track& track, double start, double base, double level, double decay) {
    static const double kRatios[] = {1.0, 2.32, 3.17, 4.55};
    static const double kLevels[] = {1.0, 0.6, 0.45, 0.25};
    for (int p = 0; p < 4; ++p) {
        const double f = base * kRatios[p];
        for (size_t i = static_cast<size_t>(track.Index(start)); i < track.s.size(); ++i) {
            const double t = track.Time(i) - start;
            track.s[i] += level * kLevels[p] * Strike(t, 0, 0.002, decay / (1 + 0.5 * p)) *
                          std::sin(2 * kPi * f * t);
        }
    }
}

// Noise through a filter whose cutoff and level follow functions of time, added in.
void AddNoise(Track& track, uint32_t seed, double start, double end, double q, int output,
              const std::function<double(double)>& cutoff,
              const std::function<double(double)>& level) {
    Noise noise(seed);
    Filter filter;
    const size_t first = static_cast<size_t>(std::max(0, track.Index(start)));
    const size_t last = std::min(track.s.size(), static_cast<size_t>(track.Index(end)));
    for (size_t i = first; i < last; ++i) {
        const double t = track.Time(i) - start;
        filter.Set(cutoff(t), q, track.rate);
        filter.Run(noise.Next());
        const double v = output == 0 ? filter.Low() : output == 1 ? filter.Band() : filter.High();
        track.s[i] += level(t) * v;
    }
}
enum { LOW = 0, BAND = 1, HIGH = 2 };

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

Track Choose(int rate) {
    Track t(rate, 0.16);
    AddNote(t, 0.0, 0.07, 659, 0.8, 3, 2.0, 0.003);
    AddNote(t, 0.06, 0.10, 988, 0.8, 3, 2.0, 0.003);
    return t;
}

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
    Noise pops(52);
    for (size_t i = 0; i < t.s.size(); ++i) {
        const double x = t.Time(i);
        if (pops.Next() > 0.9985) {
            const double level = 0.35 * Window(x, 0, 1.0, 0.25);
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
        phase += 2 * kPi * f / rate;
        const double ring = std::sin(2 * kPi * 37 * x);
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
        const double buzz = std::sin(phase) > 0 ? 1.0 : -1.0;
        t.s[i] += 0.3 * buzz * Window(x, 0, 0.45, 0.03);
    }
    AddNoise(
        t, 72, 0, 0.45, 1.0, HIGH, [](double) { return 5000.0; },
        [](double x) {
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
    for (size_t i = 0; i < static_cast<size_t>(t.Index(1.17)); ++i) {
        const double x = t.Time(i);
        const double f = 240 * std::pow(0.3, x / 1.17) * (1 + 0.03 * std::sin(2 * kPi * 6 * x));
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
    for (double start : {1.3, 1.45, 5.2}) AddSweep(t, start, 0.09, 2900, 3600, 0.05, 0.01, 0.05);
    const size_t loop = static_cast<size_t>(length * rate), tail = t.s.size() - loop;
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
static_assert(std::size(kRecipes) == kSoundEffectCount);

// RMS over 10 ms windows that are above -50 dBFS.
double SoundingRms(const std::vector<double>& s, int rate) {
    const size_t window = static_cast<size_t>(rate / 100);
    double sum = 0;
    size_t count = 0;
    for (size_t start = 0; start + window <= s.size(); start += window) {
        double w = 0;
        for (size_t i = start; i < start + window; ++i) w += s[i] * s[i];
        if (w / window > 1e-5) {
            sum += w;
            count += window;
        }
    }
    return count ? std::sqrt(sum / count) : 0;
}

}  // namespace

const char* SoundEffectName(SoundEffect effect) {
    const int i = static_cast<int>(effect);
    return i >= 0 && i < kSoundEffectCount ? kRecipes[i].name : "?";
}

std::vector<SoundClip> SynthesiseSoundEffects(int rate) {
    std::vector<SoundClip> clips(kSoundEffectCount);
    for (const Recipe& recipe : kRecipes) {
        Track track = recipe.make(rate);
        std::vector<double>& s = track.s;
        // Loudness first, then the peak held at -1 dBFS at most.
        const double rms = SoundingRms(s, rate);
        double gain = rms > 0 ? std::pow(10.0, recipe.rmsDb / 20) / rms : 0;
        double peak = 0;
        for (double v : s) peak = std::max(peak, std::fabs(v));
        gain = std::min(gain, peak > 0 ? 0.89 / peak : 0.0);
        // A one-shot begins and ends at rest whatever its recipe did: 2 ms fades at both ends.
        const size_t edge = static_cast<size_t>(rate / 500);
        const bool loop = recipe.effect == SoundEffect::Ambient;
        std::vector<int16_t>& out = clips[static_cast<int>(recipe.effect)].samples;
        out.resize(s.size());
        for (size_t i = 0; i < s.size(); ++i) {
            double v = s[i] * gain;
            if (!loop)
                v *= std::min({1.0, static_cast<double>(i) / edge,
                               static_cast<double>(s.size() - 1 - i) / edge});
            out[i] = static_cast<int16_t>(std::lrint(std::clamp(v, -1.0, 1.0) * 32767));
        }
    }
    return clips;
}

SoundLevels MeasureSoundLevels(const std::vector<int16_t>& samples, int rate) {
    std::vector<double> s(samples.size());
    double peak = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        s[i] = samples[i] / 32768.0;
        peak = std::max(peak, std::fabs(s[i]));
    }
    const double rms = SoundingRms(s, rate);
    SoundLevels levels;
    levels.peakDb = peak > 0 ? 20 * std::log10(peak) : -120;
    levels.rmsDb = rms > 0 ? 20 * std::log10(rms) : -120;
    levels.seconds = static_cast<double>(samples.size()) / rate;
    return levels;
}
