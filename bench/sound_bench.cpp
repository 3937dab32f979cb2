// The mixer's cost per second of audio against SDL_mixer, both playing the game's effects on
// eight voices at once (seven effects and the ambient loop, all looping) into a real SDL audio
// device: SDL's disk driver writing to /dev/null without waiting, so that its thread runs as
// fast as the mixing allows. One iteration is one second of audio produced; the time is the
// whole process's CPU time (the main thread only waits). A device whose callback writes
// silence gives SDL's own share, which both include.
#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "peer_ratio.h"
#include "sound_effects.h"
#include "sound_mixer.h"

namespace {

constexpr int kRate = 44100;
const SoundEffect kPlayed[] = {SoundEffect::Slash,   SoundEffect::Counter,  SoundEffect::Incinerate,
                               SoundEffect::Disrupt, SoundEffect::Dissolve, SoundEffect::Shockblade,
                               SoundEffect::Fall,    SoundEffect::Ambient};

const std::vector<SoundClip>& Clips() {
    static const std::vector<SoundClip> clips = SynthesiseSoundEffects(kRate);
    return clips;
}

std::atomic<long> g_frames{0};

void StartAudio() {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    SDL_InitSubSystem(SDL_INIT_AUDIO);
}

// Waits until the device has produced one more second of audio per iteration.
void Run(benchmark::State& state) {
    for (auto _ : state) {
        const long goal = g_frames.load() + kRate;
        while (g_frames.load() < goal) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

SDL_AudioDeviceID OpenDevice(SDL_AudioCallback callback, void* user) {
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 1024;
    want.callback = callback;
    want.userdata = user;
    return SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
}

void BM_SdlSilence(benchmark::State& state) {
    StartAudio();
    const SDL_AudioDeviceID device = OpenDevice(
        [](void*, Uint8* stream, int bytes) {
            SDL_memset(stream, 0, static_cast<size_t>(bytes));
            g_frames += bytes / 2;
        },
        nullptr);
    SDL_PauseAudioDevice(device, 0);
    Run(state);
    SDL_CloseAudioDevice(device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void BM_OurMixer(benchmark::State& state) {
    StartAudio();
    SoundMixer mixer;
    mixer.SetClips(Clips());
    for (SoundEffect e : kPlayed) mixer.Start(static_cast<int>(e), 1.0f, true);
    const SDL_AudioDeviceID device = OpenDevice(
        [](void* user, Uint8* stream, int bytes) {
            static_cast<SoundMixer*>(user)->Render(reinterpret_cast<int16_t*>(stream), bytes / 2);
            g_frames += bytes / 2;
        },
        &mixer);
    SDL_PauseAudioDevice(device, 0);
    Run(state);
    SDL_CloseAudioDevice(device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void BM_SdlMixer(benchmark::State& state) {
    StartAudio();
    if (Mix_OpenAudioDevice(kRate, AUDIO_S16SYS, 1, 1024, nullptr, 0) != 0) {
        state.SkipWithError(Mix_GetError());
        return;
    }
    Mix_AllocateChannels(16);
    std::vector<Mix_Chunk*> chunks;
    for (SoundEffect e : kPlayed) {
        const SoundClip& clip = Clips()[static_cast<int>(e)];
        Mix_Chunk* chunk =
            Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(const_cast<int16_t*>(clip.samples.data())),
                              static_cast<Uint32>(clip.samples.size() * 2));
        chunks.push_back(chunk);
        Mix_PlayChannel(-1, chunk, -1);
    }
    Mix_SetPostMix([](void*, Uint8*, int bytes) { g_frames += bytes / 2; }, nullptr);
    Run(state);
    Mix_SetPostMix(nullptr, nullptr);
    Mix_HaltChannel(-1);
    for (Mix_Chunk* chunk : chunks) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// The render alone, without SDL's thread: what the mixer costs the device's callback.
void BM_OurMixerRenderOnly(benchmark::State& state) {
    SoundMixer mixer;
    mixer.SetClips(Clips());
    for (SoundEffect e : kPlayed) mixer.Start(static_cast<int>(e), 1.0f, true);
    std::vector<int16_t> out(1024);
    for (auto _ : state) {
        for (int i = 0; i < kRate / 1024 + 1; ++i) mixer.Render(out.data(), 1024);
        benchmark::DoNotOptimize(out.data());
    }
}

BENCHMARK(BM_SdlSilence)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OurMixer)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SdlMixer)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OurMixerRenderOnly)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::RunWithRatios(argc, argv,
                                {{"BM_OurMixer/iterations:20/process_time/real_time",
                                  "BM_SdlMixer/iterations:20/process_time/real_time"}});
}
