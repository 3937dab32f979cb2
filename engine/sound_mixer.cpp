#include "sound_mixer.h"

#include <algorithm>
#include <cmath>

namespace {

// The limiter keeps the sum under this, a little below full scale.
constexpr float kCeiling = 0.97f * 32767.0f;
// How fast the limiter's gain recovers after a peak: about 0.1 s.
constexpr float kRelease = 1.0f / 4410.0f;
// How fast volume and mute changes are applied: about 20 ms.
constexpr float kMasterGlide = 1.0f / 882.0f;

}  // namespace

void SoundMixer::SetClips(std::vector<SoundClip> clips) {
    std::lock_guard<std::mutex> lock(mutex_);
    clips_ = std::move(clips);
    for (Voice& voice : voices_) voice = Voice{};
}

bool SoundMixer::Start(int clip, float gain, bool loop) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (clip < 0 || clip >= static_cast<int>(clips_.size()) || clips_[clip].samples.empty()) {
        return false;
    }
    for (Voice& voice : voices_) {
        if (voice.clip >= 0) continue;
        voice.clip = clip;
        voice.position = 0;
        voice.gain = std::clamp(gain, 0.0f, 1.0f);
        voice.loop = loop;
        // One-shot clips carry their own envelopes; a loop is cut anywhere, so it fades.
        voice.fade = loop ? 0.0f : 1.0f;
        voice.fadeStep = loop ? 1.0f / kFadeSamples : 0.0f;
        return true;
    }
    return false;
}

void SoundMixer::Stop(int clip) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (Voice& voice : voices_) {
        if (voice.clip == clip) voice.fadeStep = -1.0f / kFadeSamples;
    }
}

bool SoundMixer::Playing(int clip) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Voice& voice : voices_) {
        if (voice.clip == clip && voice.fadeStep >= 0) return true;
    }
    return false;
}

int SoundMixer::ActiveVoices() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(
        std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.clip >= 0; }));
}

void SoundMixer::SetVolume(int percent) { volume_ = std::clamp(percent, 0, 100); }
void SoundMixer::SetMuted(bool muted) { muted_ = muted; }

float SoundMixer::MasterTarget() const {
    if (muted_) return 0.0f;
    // Loudness is heard roughly logarithmically: a square law makes the scale even to the ear.
    const float v = volume_ / 100.0f;
    return v * v;
}

void SoundMixer::Render(int16_t* out, int frames) {
    std::lock_guard<std::mutex> lock(mutex_);
    const float target = MasterTarget();
    bool any = false;
    for (const Voice& voice : voices_) any = any || voice.clip >= 0;
    if (!any && master_ == target) {
        // Nothing plays: silence without touching a sample (an idle game costs nothing here).
        std::fill(out, out + frames, int16_t{0});
        limiter_ = 1;
        return;
    }
    mix_.assign(static_cast<size_t>(frames), 0.0f);
    for (Voice& voice : voices_) {
        if (voice.clip < 0) continue;
        const std::vector<int16_t>& samples = clips_[voice.clip].samples;
        const int length = static_cast<int>(samples.size());
        for (int i = 0; i < frames; ++i) {
            if (voice.position >= length) {
                if (!voice.loop) break;
                voice.position = 0;
            }
            if (voice.fadeStep != 0) {
                voice.fade += voice.fadeStep;
                if (voice.fade >= 1.0f) {
                    voice.fade = 1.0f;
                    voice.fadeStep = 0;
                } else if (voice.fade <= 0.0f) {
                    voice.fade = 0.0f;
                    voice.position = length;
                    voice.loop = false;
                    break;
                }
            }
            mix_[i] += samples[voice.position++] * voice.gain * voice.fade;
        }
        if (voice.position >= length && !voice.loop) voice = Voice{};
    }
    for (int i = 0; i < frames; ++i) {
        master_ += std::clamp(target - master_, -kMasterGlide, kMasterGlide);
        const float x = mix_[i] * master_;
        const float level = std::fabs(x) * limiter_;
        if (level > kCeiling) {
            limiter_ = kCeiling / std::fabs(x);
        } else {
            limiter_ += (1.0f - limiter_) * kRelease;
        }
        out[i] = static_cast<int16_t>(std::lrintf(std::clamp(x * limiter_, -kCeiling, kCeiling)));
    }
}
