// valdren-sounds OUTDIR: the game's effects, synthesised as the game does at start, written as
// OUTDIR/NAME.wav (16-bit PCM, mono, 44.1 kHz), with a table of their lengths and levels. A
// file that cannot be written whole (a full disk included, found when it is closed) ends it
// with the cause and status 1.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "sound_effects.h"

namespace {

constexpr int kRate = 44100;

void Put(std::string* out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out->push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::string WavBytes(const std::vector<int16_t>& samples) {
    const uint32_t data = static_cast<uint32_t>(samples.size() * 2);
    std::string out = "RIFF";
    Put(&out, 36 + data, 4);
    out += "WAVEfmt ";
    Put(&out, 16, 4);  // the format chunk's size
    Put(&out, 1, 2);   // PCM
    Put(&out, 1, 2);   // mono
    Put(&out, kRate, 4);
    Put(&out, kRate * 2, 4);  // bytes a second
    Put(&out, 2, 2);          // bytes a frame
    Put(&out, 16, 2);         // bits a sample
    out += "data";
    Put(&out, data, 4);
    for (int16_t s : samples) Put(&out, static_cast<uint16_t>(s), 2);
    return out;
}

// False with the cause in *why. The stream's buffer is written out when it is closed, so a full
// disk may show only there.
bool WriteFile(const std::string& path, const std::string& bytes, std::string* why) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) {
        *why = std::strerror(errno);
        return false;
    }
    int error = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size())
        error = errno ? errno : EIO;
    if (std::fclose(out) != 0 && error == 0) error = errno ? errno : EIO;
    if (error != 0) *why = std::strerror(error);
    return error == 0;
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
        std::string why;
        errno = 0;
        if (!WriteFile(path, WavBytes(clips[i].samples), &why)) {
            std::fflush(stdout);
            std::fprintf(stderr, "valdren-sounds: %s cannot be written: %s\n", path.c_str(),
                         why.c_str());
            return 1;
        }
        const SoundLevels levels = MeasureSoundLevels(clips[i].samples, kRate);
        std::printf("| %s | %.2f s | %.1f dBFS | %.1f dBFS |\n", name, levels.seconds,
                    levels.peakDb, levels.rmsDb);
    }
    if (std::fflush(stdout) != 0) {
        std::fprintf(stderr, "valdren-sounds: the table cannot be written: %s\n",
                     std::strerror(errno));
        return 1;
    }
    return 0;
}
