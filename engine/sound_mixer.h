// A small mixer of short mono 16-bit clips for the sound device: a fixed set of voices, each
// playing one clip once or in a loop, summed in floating point and brought under full scale by
// a limiter, so that several effects at once never clip. The game's thread starts and stops
// voices; the device's thread renders. SDL_mixer would open a device of its own, but the game
// must play on the one its start-up opened (and keep that start-up's failure points), so the
// few things needed are done here.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/platform.h"

struct SoundClip {
    std::vector<int16_t> samples;  // mono, at the mixer's rate
};

class SoundMixer : public platform::AudioSource {
  public:
    static constexpr int kVoices = 16;
    // Fades of started and stopped loops, long enough not to click.
    static constexpr int kFadeSamples = 441;  // 10 ms at 44.1 kHz
    // The limiter looks this far ahead (2 ms at 44.1 kHz), so the output is that much late.
    static constexpr int kLookahead = 88;

    // The clips, by number. Set before the device plays; voices refer to them by number.
    void SetClips(std::vector<SoundClip> clips);
    int ClipCount() const { return static_cast<int>(clips_.size()); }

    // Starts clip (gain 0..1) on a free voice; a looping voice fades in and plays until Stop.
    // Returns false for a clip that does not exist or when every voice is busy (the effect is
    // dropped rather than another cut short with a click).
    bool Start(int clip, float gain, bool loop = false);
    // Fades every voice playing clip out (loops and one-shots alike).
    void Stop(int clip);
    bool Playing(int clip) const;
    // Master volume 0..100 and mute, applied smoothly once the device plays (from its first
    // render on: a mixer muted before it never makes a sound).
    void SetVolume(int percent);
    void SetMuted(bool muted);
    int Volume() const { return volume_.load(); }
    bool Muted() const { return muted_.load(); }
    int ActiveVoices() const;

    // The device's thread: frames mono samples.
    void Render(int16_t* out, int frames) override;

  private:
    struct Voice {
        int clip = -1;  // -1: free
        int position = 0;
        float gain = 0;
        bool loop = false;
        float fade = 1;      // current fade factor
        float fadeStep = 0;  // per sample; negative fades out and frees the voice at 0
    };
    float MasterTarget() const;
    void AddVoice(Voice& voice, int frames);
    void Limit(int16_t* out, int frames);

    std::vector<SoundClip> clips_;
    std::array<Voice, kVoices> voices_{};
    mutable std::mutex mutex_;
    std::atomic<int> volume_{100};
    std::atomic<bool> muted_{false};
    float master_ = 1;                       // the master gain now, moving towards MasterTarget
    bool rendered_ = false;                  // the first render starts at the target: no glide
    float limiter_ = 1;                      // the limiter's gain now
    std::vector<float> mix_;                 // the sum of one render, before master and limiter
    std::array<float, kLookahead> delay_{};  // the last render's samples not yet sent
    std::vector<float> signal_, needed_;     // the render's work, kept to spare allocations
    std::vector<int> window_;
};
