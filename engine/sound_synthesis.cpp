/*
 * Builds sounds by adding elements into a floating-point track and then converts the sum to 16-bit
 * samples. The Add functions each mix on top of what the track already holds, so elements layer
 * without any one clearing another. They shape oscillators or filtered noise with the envelopes
 * Strike and Window or with functions the caller passes. Finish runs last because its gain depends
 * on the loudness and peak of the whole sum. MeasureSoundLevels judges loudness with the same
 * gated RMS that Finish aims by.
 */
#include "sound_synthesis.h"

#include <algorithm>
#include <cmath>

namespace synth {

namespace {

// RMS over 10 ms windows that are above -50 dBFS.
double SoundingRms(const std::vector<double>& s, int rate) {
    // The rate must be at least 100, or the window would be 0 and the loop would never advance.
    const size_t window = static_cast<size_t>(rate / 100);
    double sum = 0;
    size_t count = 0;
    for (size_t start = 0; start + window <= s.size(); start += window) {
        double w = 0;
        for (size_t i = start; i < start + window; ++i) w += s[i] * s[i];
        // The mean square is compared, so no root is needed: 10 * log10(1e-5) is -50 dB.
        if (w / window > 1e-5) {
            sum += w;
            count += window;
        }
    }
    return count ? std::sqrt(sum / count) : 0;
}

}  // namespace

// Attack (linear) then exponential decay with time constant `decay`, from t0.
double Strike(double t, double t0, double attack, double decay) {
    if (t < t0) return 0;
    const double u = t - t0;
    // An attack of 0 never reaches this division, since u is not below 0 here.
    if (u < attack) return u / attack;
    return std::exp(-(u - attack) / decay);
}

// A raised-cosine window from t0 to t1 with fades of `edge` seconds at both ends.
double Window(double t, double t0, double t1, double edge) {
    if (t <= t0 || t >= t1) return 0;
    const double in = std::min(1.0, (t - t0) / edge), out = std::min(1.0, (t1 - t) / edge);
    // When the fades overlap the lower one wins, so a window shorter than two edges never reaches
    // 1.
    const double w = std::min(in, out);
    return 0.5 - 0.5 * std::cos(kPi * w);
}

// A tone with a few harmonics (1/n^k), phase kept by the caller through `phase`.
double Tone(double& phase, double freq, int rate, int harmonics, double rolloff) {
    phase += 2 * kPi * freq / rate;
    // Taking off a whole turn leaves every harmonic unchanged, because n is whole.
    if (phase > 2 * kPi) phase -= 2 * kPi;
    double v = 0, norm = 0;
    for (int n = 1; n <= harmonics; ++n) {
        const double a = 1.0 / std::pow(n, rolloff);
        v += a * std::sin(n * phase);
        norm += a;
    }
    // Dividing by the sum of the amplitudes keeps the tone within -1..1 for any number of
    // harmonics.
    return v / norm;
}

// A note of a simple instrument, added into the track: start, length, frequency, harmonics.
void AddNote(Track& track, double start, double length, double freq, double level, int harmonics,
             double rolloff, double attack, double vibrato) {
    double phase = 0;
    const size_t first = static_cast<size_t>(std::max(0, track.Index(start)));
    const size_t last = std::min(track.s.size(), static_cast<size_t>(track.Index(start + length)));
    for (size_t i = first; i < last; ++i) {
        const double t = track.Time(i) - start;
        // Vibrato is a fraction of the frequency and grows over the first 0.15 s: 0.01 at 440 Hz
        // ends up swinging 4.4 Hz either way.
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
        // Equal times give equal ratios: from 200 to 800 Hz, the midpoint is 400 Hz.
        const double f = f0 * std::pow(f1 / f0, t / length);
        // The phase is summed step by step because the frequency changes with every sample.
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
            // Higher partials die sooner: the last one decays 2.5 times as fast as the first.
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
        // The cutoff is renewed for each sample while the filter keeps its state, so sweeps stay
        // continuous.
        filter.Set(cutoff(t), q, track.rate);
        filter.Run(noise.Next());
        const double v = output == 0 ? filter.Low() : output == 1 ? filter.Band() : filter.High();
        track.s[i] += level(t) * v;
    }
}
SoundClip Finish(const Track& track, double rmsDb, bool loop) {
    const std::vector<double>& s = track.s;
    const int rate = track.rate;
    // Loudness first, then the peak held at -1 dBFS at most.
    const double rms = SoundingRms(s, rate);
    double gain = rms > 0 ? std::pow(10.0, rmsDb / 20) / rms : 0;
    double peak = 0;
    for (double v : s) peak = std::max(peak, std::fabs(v));
    // The peak limit wins over loudness: with rms 0.25, -20 dB asks for gain 0.4, but a peak of 3
    // allows only about 0.297.
    gain = std::min(gain, peak > 0 ? 0.89 / peak : 0.0);
    const size_t edge = static_cast<size_t>(rate / 500);
    SoundClip clip;
    std::vector<int16_t>& out = clip.samples;
    out.resize(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        double v = s[i] * gain;
        // A loop is not faded, as the fades would be heard as a dip at each repeat.
        if (!loop)
            v *= std::min({1.0, static_cast<double>(i) / edge,
                           static_cast<double>(s.size() - 1 - i) / edge});
        out[i] = static_cast<int16_t>(std::lrint(std::clamp(v, -1.0, 1.0) * 32767));
    }
    return clip;
}

}  // namespace synth

SoundLevels MeasureSoundLevels(const std::vector<int16_t>& samples, int rate) {
    std::vector<double> s(samples.size());
    double peak = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        s[i] = samples[i] / 32768.0;
        peak = std::max(peak, std::fabs(s[i]));
    }
    const double rms = synth::SoundingRms(s, rate);
    SoundLevels levels;
    // Silence gets a floor of -120, since the logarithm of 0 is minus infinity.
    levels.peakDb = peak > 0 ? 20 * std::log10(peak) : -120;
    levels.rmsDb = rms > 0 ? 20 * std::log10(rms) : -120;
    levels.seconds = static_cast<double>(samples.size()) / rate;
    return levels;
}
