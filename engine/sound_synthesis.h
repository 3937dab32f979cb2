// The means of making sounds from nothing: a signal in floating point, oscillators, filtered
// noise, envelopes, and the finish that brings a signal to a loudness and a peak and turns it
// into 16-bit samples. What the sounds are (the recipes) is the game's.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "sound_mixer.h"

namespace synth {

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
double Strike(double t, double t0, double attack, double decay);
// A raised-cosine window from t0 to t1 with fades of `edge` seconds at both ends.
double Window(double t, double t0, double t1, double edge);
// A tone with a few harmonics (1/n^k), phase kept by the caller through `phase`.
double Tone(double& phase, double freq, int rate, int harmonics, double rolloff);

// A note of a simple instrument, added into the track: start, length, frequency, harmonics.
void AddNote(Track& track, double start, double length, double freq, double level, int harmonics,
             double rolloff, double attack = 0.008, double vibrato = 0);
// A sine sweeping from f0 to f1 (exponentially) between start and start + length.
void AddSweep(Track& track, double start, double length, double f0, double f1, double level,
              double attack, double decay);
// A metallic ring: inharmonic partials decaying at different speeds.
void AddRing(Track& track, double start, double base, double level, double decay);

enum FilterOutput { LOW = 0, BAND = 1, HIGH = 2 };
// Noise through a filter whose cutoff and level follow functions of time, added in.
void AddNoise(Track& track, uint32_t seed, double start, double end, double q, int output,
              const std::function<double(double)>& cutoff,
              const std::function<double(double)>& level);

// The track brought to rmsDb (RMS over what sounds) with its peak held at -1 dBFS at most, as
// 16-bit samples. A one-shot begins and ends at rest (2 ms fades); a loop keeps its ends.
SoundClip Finish(const Track& track, double rmsDb, bool loop);

}  // namespace synth

// Peak and RMS in dBFS (0 is full scale); RMS over the part of the clip that sounds (its
// samples above -60 dBFS), so that a short click and a long tail compare by what is heard.
struct SoundLevels {
    double peakDb = -120;
    double rmsDb = -120;
    double seconds = 0;
};
SoundLevels MeasureSoundLevels(const std::vector<int16_t>& samples, int rate);
