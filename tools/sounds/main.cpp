// valdren-sounds OUTDIR: the game's effects, synthesised as the game does at start, written as
// OUTDIR/NAME.wav (16-bit PCM, mono, 44.1 kHz), with a table of their lengths and levels.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "sound_effects.h"

namespace {

constexpr int kRate = 44100;

void Put(std::ofstream& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

bool WriteWav(const std::string& path, const std::vector<int16_t>& samples) {
    std::ofstream out(path, std::ios::binary);
    const uint32_t data = static_cast<uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    Put(out, 36 + data, 4);
    out.write("WAVEfmt ", 8);
    Put(out, 16, 4);  // the format chunk's size
    Put(out, 1, 2);   // PCM
    Put(out, 1, 2);   // mono
    Put(out, kRate, 4);
    Put(out, kRate * 2, 4);  // bytes a second
    Put(out, 2, 2);          // bytes a frame
    Put(out, 16, 2);         // bits a sample
    out.write("data", 4);
    Put(out, data, 4);
    for (int16_t s : samples) Put(out, static_cast<uint16_t>(s), 2);
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
        return 2;
    }
    const std::vector<SoundClip> clips = SynthesiseSoundEffects(kRate);
    std::printf("| Effect | Length | Peak | RMS |\n|---|---|---|---|\n");
    for (int i = 0; i < kSoundEffectCount; ++i) {
        const char* name = SoundEffectName(static_cast<SoundEffect>(i));
        const std::string path = std::string(argv[1]) + "/" + name + ".wav";
        if (!WriteWav(path, clips[i].samples)) {
            std::fprintf(stderr, "%s: cannot be written\n", path.c_str());
            return 1;
        }
        const SoundLevels levels = MeasureSoundLevels(clips[i].samples, kRate);
        std::printf("| %s | %.2f s | %.1f dBFS | %.1f dBFS |\n", name, levels.seconds,
                    levels.peakDb, levels.rmsDb);
    }
    return 0;
}
