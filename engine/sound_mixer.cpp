#include "sound_mixer.h"

#include <algorithm>
#include <cmath>

namespace {

// The limiter aims at this, a little below full scale; samples are never let past kClip.
constexpr float kCeiling = 0.95f * 32767.0f;
constexpr float kClip = 0.97f * 32767.0f;
// Its gain falls ahead of a peak (it looks kLookahead samples ahead and gets within 1 % of the
// gain the peak needs in that time), and recovers over about 0.1 s.
constexpr float kAttack = 5.0f / SoundMixer::kLookahead;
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

void SoundMixer::SetVolume(int percent) {
    volume_ = std::clamp(percent, 0, 100);
}
void SoundMixer::SetMuted(bool muted) {
    muted_ = muted;
}

float SoundMixer::MasterTarget() const {
    if (muted_) return 0.0f;
    // Loudness is heard roughly logarithmically: a square law makes the scale even to the ear.
    const float v = volume_ / 100.0f;
    return v * v;
}

void SoundMixer::Render(int16_t* out, int frames) {
    std::lock_guard<std::mutex> lock(mutex_);
    const float target = MasterTarget();
    if (!rendered_) {
        // The settings given before the device played hold from its first sample: a glide from
        // full here made the first effect of a muted game heard when it came before this render.
        master_ = target;
        rendered_ = true;
    }
    bool any = false;
    for (const Voice& voice : voices_) any = any || voice.clip >= 0;
    const bool delayed = std::any_of(delay_.begin(), delay_.end(), [](float v) { return v != 0; });
    if (!any && !delayed && master_ == target) {
        // Nothing plays: silence without touching a sample (an idle game costs nothing here).
        std::fill(out, out + frames, int16_t{0});
        limiter_ = 1;
        return;
    }
    mix_.assign(static_cast<size_t>(frames), 0.0f);
    for (Voice& voice : voices_) {
        if (voice.clip >= 0) AddVoice(voice, frames);
    }
    // The sum after the master gain, behind what is still delayed from the last render.
    const int n = frames + kLookahead;
    signal_.resize(static_cast<size_t>(n));
    needed_.resize(static_cast<size_t>(n));
    window_.resize(static_cast<size_t>(n));
    std::copy(delay_.begin(), delay_.end(), signal_.begin());
    int i = 0;
    for (; i < frames && master_ != target; ++i) {
        master_ += std::clamp(target - master_, -kMasterGlide, kMasterGlide);
        signal_[kLookahead + i] = mix_[i] * master_;
    }
    for (; i < frames; ++i) signal_[kLookahead + i] = mix_[i] * master_;
    float loudest = 0;
    for (int i = 0; i < n; ++i) loudest = std::max(loudest, std::fabs(signal_[i]));
    if (loudest <= kCeiling && limiter_ == 1.0f) {
        // Nothing to limit, the common case: the delayed samples go out as they are.
        for (int k = 0; k < frames; ++k) out[k] = static_cast<int16_t>(std::lrintf(signal_[k]));
    } else {
        Limit(out, frames);
    }
    std::copy(signal_.begin() + frames, signal_.end(), delay_.begin());
}

// Adds one voice's next samples into the render's sum, a run at a time: to the clip's end, then
// again from its start for a loop; a sample at a time only while the voice fades.
void SoundMixer::AddVoice(Voice& voice, int frames) {
    const std::vector<int16_t>& samples = clips_[voice.clip].samples;
    const int length = static_cast<int>(samples.size());
    int i = 0;
    while (i < frames) {
        if (voice.position >= length) {
            if (!voice.loop) break;
            voice.position = 0;
        }
        const int run = std::min(frames - i, length - voice.position);
        const int16_t* from = samples.data() + voice.position;
        float* to = mix_.data() + i;
        if (voice.fadeStep == 0) {
            const float gain = voice.gain * voice.fade;
            for (int k = 0; k < run; ++k) to[k] += from[k] * gain;
            i += run;
            voice.position += run;
            continue;
        }
        int k = 0;
        for (; k < run && voice.fadeStep != 0; ++k) {
            voice.fade += voice.fadeStep;
            if (voice.fade >= 1.0f) {
                voice.fade = 1.0f;
                voice.fadeStep = 0;
            } else if (voice.fade <= 0.0f) {
                voice.position = length;
                voice.loop = false;
                break;
            }
            to[k] += from[k] * voice.gain * voice.fade;
        }
        if (voice.fade <= 0.0f) break;
        i += k;
        voice.position += k;
    }
    if (voice.position >= length && !voice.loop) voice = Voice{};
}

// Brings the render's samples under the ceiling: the gain each sample's look-ahead window
// needs (a sliding minimum), approached smoothly before the peak arrives.
void SoundMixer::Limit(int16_t* out, int frames) {
    const int n = frames + kLookahead;
    for (int i = 0; i < n; ++i) {
        const float level = std::fabs(signal_[i]);
        needed_[i] = level > kCeiling ? kCeiling / level : 1.0f;
    }
    int head = 0, tail = 0;
    for (int i = 0; i < n; ++i) {
        while (tail > head && needed_[window_[tail - 1]] >= needed_[i]) --tail;
        window_[tail++] = i;
        const int start = i - kLookahead;
        if (start < 0) continue;
        while (window_[head] < start) ++head;
        const float goal = needed_[window_[head]];
        limiter_ +=
            goal < limiter_ ? (goal - limiter_) * kAttack : std::min(goal - limiter_, kRelease);
        const float y = signal_[start] * limiter_;
        out[start] = static_cast<int16_t>(std::lrintf(std::clamp(y, -kClip, kClip)));
    }
}
