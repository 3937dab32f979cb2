// The mixer that fills the sound device: several clips at once summed without clipping, the
// master volume and mute, loops that start and stop without a click, and a full set of voices.
#include "sound_mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

SoundClip Sine(int frames, double freq, double level) {
    SoundClip clip;
    for (int i = 0; i < frames; ++i) {
        clip.samples.push_back(
            static_cast<int16_t>(level * 32767 * std::sin(2 * M_PI * freq * i / 44100)));
    }
    return clip;
}

std::vector<int16_t> Render(SoundMixer& mixer, int frames) {
    std::vector<int16_t> out(static_cast<size_t>(frames), 12345);
    mixer.Render(out.data(), frames);
    return out;
}

int Peak(const std::vector<int16_t>& samples, size_t from = 0, size_t to = SIZE_MAX) {
    int peak = 0;
    for (size_t i = from; i < std::min(to, samples.size()); ++i)
        peak = std::max(peak, std::abs(int{samples[i]}));
    return peak;
}

// The largest jump between neighbouring samples: a click shows as a jump far above what the
// clip's own slope allows.
int LargestStep(const std::vector<int16_t>& samples) {
    int step = 0;
    for (size_t i = 1; i < samples.size(); ++i)
        step = std::max(step, std::abs(samples[i] - samples[i - 1]));
    return step;
}

TEST(SoundMixerTest, NothingPlayingIsExactSilence) {
    SoundMixer mixer;
    mixer.SetClips({Sine(1000, 440, 0.5)});
    const std::vector<int16_t> out = Render(mixer, 512);
    EXPECT_EQ(Peak(out), 0);
}

TEST(SoundMixerTest, ManyLoudClipsAtOnceStayUnderFullScale) {
    SoundMixer mixer;
    mixer.SetClips({Sine(44100, 220, 0.9), Sine(44100, 331, 0.9), Sine(44100, 97, 0.9)});
    for (int i = 0; i < 12; ++i) ASSERT_TRUE(mixer.Start(i % 3, 1.0f));
    const std::vector<int16_t> out = Render(mixer, 44100);
    // Twelve clips near full scale would sum to ten times it; the limiter holds the ceiling
    // and the result is not a clipped square: it still moves smoothly.
    EXPECT_LE(Peak(out), 32767 * 97 / 100 + 1);
    EXPECT_GT(Peak(out), 20000);
    const int longest = *std::max_element(out.begin(), out.end());
    const long atCeiling = std::count(out.begin(), out.end(), static_cast<int16_t>(longest));
    EXPECT_LT(atCeiling, 441) << "more than 10 ms held at the ceiling: clipped, not limited";
}

TEST(SoundMixerTest, VolumeAndMuteScaleTheOutput) {
    struct Case {
        int volume;
        bool muted;
        int low, high;  // the peak after the glide, for a clip peaking at 16383
    } cases[] = {
        {100, false, 16000, 16400}, {50, false, 3900, 4200}, {0, false, 0, 0}, {100, true, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.volume << (c.muted ? " muted" : ""));
        SoundMixer mixer;
        mixer.SetClips({Sine(44100, 440, 0.5)});
        mixer.SetVolume(c.volume);
        mixer.SetMuted(c.muted);
        ASSERT_TRUE(mixer.Start(0, 1.0f));
        // Set before the first render, they hold from its first sample: a muted mixer whose
        // first effect comes with its first render makes no sound at all.
        const std::vector<int16_t> out = Render(mixer, 8820);
        EXPECT_GE(Peak(out), c.low);
        EXPECT_LE(Peak(out), c.high);
        EXPECT_LE(Peak(out, 0, 441), c.high);
    }
}

TEST(SoundMixerTest, AChangeWhilePlayingGlidesWithoutAClick) {
    SoundMixer mixer;
    mixer.SetClips({Sine(44100, 440, 0.5)});
    ASSERT_TRUE(mixer.Start(0, 1.0f));
    std::vector<int16_t> out = Render(mixer, 4410);
    mixer.SetMuted(true);
    const std::vector<int16_t> after = Render(mixer, 4410);
    out.insert(out.end(), after.begin(), after.end());
    EXPECT_LE(LargestStep(out), 1100);  // the sine's own slope reaches 1027 a sample
    EXPECT_GT(Peak(after, 0, 441), 8000);  // still sounding as the glide begins
    EXPECT_EQ(Peak(after, 882 + SoundMixer::kLookahead), 0);  // silent once it is over
}

TEST(SoundMixerTest, LoopsFadeInAndOutWithoutAClick) {
    SoundMixer mixer;
    mixer.SetClips({Sine(1000, 441, 0.8)});  // 1000 samples: the loop's seam is not at a zero
    ASSERT_TRUE(mixer.Start(0, 1.0f, true));
    std::vector<int16_t> out = Render(mixer, 4410);
    EXPECT_TRUE(mixer.Playing(0));
    mixer.Stop(0);
    const std::vector<int16_t> tail = Render(mixer, 4410);
    out.insert(out.end(), tail.begin(), tail.end());
    EXPECT_EQ(std::abs(out.front()), 0);
    EXPECT_EQ(Peak(tail, SoundMixer::kFadeSamples + SoundMixer::kLookahead + 1), 0)
        << "still heard after its fade";
    EXPECT_FALSE(mixer.Playing(0));
    EXPECT_EQ(mixer.ActiveVoices(), 0);
    // A 441 Hz sine at 0.8 moves at most 2 * pi * 441 / 44100 * 0.8 * 32767 = 1647 a sample.
    EXPECT_LT(LargestStep(out), 1700);
}

TEST(SoundMixerTest, AFullSetOfVoicesDropsTheNewcomer) {
    SoundMixer mixer;
    mixer.SetClips({Sine(44100, 440, 0.1)});
    for (int i = 0; i < SoundMixer::kVoices; ++i) ASSERT_TRUE(mixer.Start(0, 1.0f));
    EXPECT_FALSE(mixer.Start(0, 1.0f));
    EXPECT_FALSE(mixer.Start(7, 1.0f)) << "a clip that does not exist";
    EXPECT_EQ(mixer.ActiveVoices(), SoundMixer::kVoices);
    Render(mixer, 44100);  // every clip ends
    EXPECT_EQ(mixer.ActiveVoices(), 0);
    EXPECT_TRUE(mixer.Start(0, 1.0f));
}

}  // namespace
