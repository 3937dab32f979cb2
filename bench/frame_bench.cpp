// Whole frames as the game draws them in its busiest states, against the same frames drawn
// through SDL's blitter:
//   - choosing a destination with every tile of the map marked and all 16 characters in view;
//   - a combat exchange at its explosion, the 16 characters in view around it;
//   - the help screen, its background and every line of its text.
// The game is loaded from its folder on the in-memory backend and put into each state by
// hand. One frame of ours is clear plus the game's own drawing code. For the peer, that frame
// is drawn once with drawing routines that only record their calls; the record is replayed
// with SDL_FillRect and SDL_BlitSurface from SDL copies of the same pictures (the masked ones
// colour-keyed on 0, plain and RLE-accelerated). The two pictures are compared before timing,
// so both sides are known to draw the same frame.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "combat.h"
#include "draw_routines.h"
#include "game_state.h"
#include "movement_rules.h"
#include "peer_ratio.h"
#include "platform/headless_platform.h"
#include "roster.h"
#include "turn_states.h"
#include "windx.h"

namespace {

constexpr int kSize = 720;

// ---- Recording what a frame draws ----------------------------------------------------------

struct Call {
    int x, y;
    Image* image;
    bool masked;
};
std::vector<Call>* recording = nullptr;
int unexpectedCalls = 0;

int RecordSolid(int x, int y, Image* image) {
    recording->push_back({x, y, image, false});
    return 0;
}
int RecordMasked(int x, int y, Image* image) {
    recording->push_back({x, y, image, true});
    return 0;
}
int RecordOther(int, int, Image*) {
    ++unexpectedCalls;  // the game draws with the solid and masked routines only
    return 0;
}
int RecordPixel(int, int, int, int, int) {
    ++unexpectedCalls;
    return 0;
}

// ---- The same frame through SDL ------------------------------------------------------------

SDL_Surface* CopyOf(const Image& image) {
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormat(0, image.width, image.height, 16, SDL_PIXELFORMAT_RGB565);
    for (int y = 0; y < image.height; ++y) {
        std::memcpy(static_cast<uint8_t*>(s->pixels) + y * s->pitch,
                    image.pixels + static_cast<size_t>(y) * image.width * 2,
                    static_cast<size_t>(image.width) * 2);
    }
    return s;
}

struct SdlCall {
    SDL_Surface* source;
    int x, y;
};

class SdlScene {
  public:
    SdlScene(const std::vector<Call>& calls, bool rle) {
        target_ = SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 16, SDL_PIXELFORMAT_RGB565);
        for (const Call& call : calls) {
            SDL_Surface*& copy = copies_[call.image];
            if (!copy) {
                copy = CopyOf(*call.image);
                if (call.masked) {
                    SDL_SetColorKey(copy, SDL_TRUE, 0);
                    if (rle) SDL_SetSurfaceRLE(copy, 1);
                }
            }
            calls_.push_back({copy, call.x, call.y});
        }
    }
    ~SdlScene() {
        for (auto& [image, copy] : copies_) SDL_FreeSurface(copy);
        SDL_FreeSurface(target_);
    }
    SdlScene(const SdlScene&) = delete;
    SdlScene& operator=(const SdlScene&) = delete;

    void Draw() {
        SDL_FillRect(target_, nullptr, 0);
        for (const SdlCall& call : calls_) {
            SDL_Rect place{call.x, call.y, call.source->w, call.source->h};
            SDL_BlitSurface(call.source, nullptr, target_, &place);
        }
    }
    const SDL_Surface* Target() const { return target_; }

  private:
    SDL_Surface* target_ = nullptr;
    std::map<Image*, SDL_Surface*> copies_;
    std::vector<SdlCall> calls_;
};

// ---- The game's states ---------------------------------------------------------------------

void DrawOurs() {
    Tavrik.ClearBuffer();
    DrawScene();
}

// Every character in view, on tiles of its own, as in a crowded battle.
void CrowdTheView() {
    for (int i = 0; i < ROSTER_SIZE; ++i) {
        FriendlyRoster[i].PlaceAt(2 + i, 4 + i % 3);
        EnemyRoster[i].PlaceAt(2 + i, 8 + i % 3);
    }
}

void MoveOverlayState() {
    CrowdTheView();
    GameState = STATE_CHOOSE_DESTINATION;
    SelectedFriendly = 0;
    std::memset(MoveGrid, 1, sizeof MoveGrid);
}

void ExplosionState() {
    CrowdTheView();
    GameState = STATE_ATTACK_PLAYING;
    SelectedFriendly = 0;
    TargetEnemy = 0;
    Combat.attackerColumn = FriendlyRoster[0].x;
    Combat.attackerRow = FriendlyRoster[0].y;
    Combat.defenderColumn = 6;  // the explosion wholly in view
    Combat.defenderRow = 6;
    Combat.phase = 4;
    Combat.countdown = 0;
    Combat.animFrame = 4;
}

void HelpState() {
    GameState = STATE_HELP;
}

struct Scene {
    const char* name;
    void (*enter)();
    std::vector<Call> calls;
};
Scene scenes[] = {
    {"MoveOverlay", MoveOverlayState, {}},
    {"Explosion", ExplosionState, {}},
    {"HelpScreen", HelpState, {}},
};

void Record(Scene& scene) {
    scene.enter();
    const DrawSlots saved = Tavrik.drawSlots;
    Tavrik.drawSlots = {RecordPixel, RecordSolid, RecordMasked, RecordOther, RecordOther};
    recording = &scene.calls;
    DrawScene();
    recording = nullptr;
    Tavrik.drawSlots = saved;
}

// Both pictures of a scene, pixel by pixel.
bool SamePicture(const SDL_Surface* sdl) {
    for (int y = 0; y < kSize; ++y) {
        const void* ours = reinterpret_cast<const uint8_t*>(Tavrik.frame) + y * Tavrik.pitchBytes;
        const void* theirs = static_cast<const uint8_t*>(sdl->pixels) + y * sdl->pitch;
        if (std::memcmp(ours, theirs, kSize * 2) != 0) return false;
    }
    return true;
}

void Ours(benchmark::State& state, Scene& scene) {
    scene.enter();
    for (auto _ : state) {
        DrawOurs();
        benchmark::ClobberMemory();
    }
    state.counters["calls"] = static_cast<double>(scene.calls.size());
}

// The bytes a frame writes: the clear, then the visible part of every picture drawn.
size_t BytesWritten(const Scene& scene) {
    size_t bytes = size_t{kSize} * kSize * 2;
    for (const Call& call : scene.calls) {
        ClipResult clip;
        if (call.image && ClipImage(call.x, call.y, call.image, &clip)) {
            bytes += size_t{2} * clip.visibleWidth * clip.visibleHeight;
        }
    }
    return bytes;
}

// The floor for any drawing of the frame: copying as many bytes as it writes.
void Memcpy(benchmark::State& state, Scene& scene) {
    const size_t bytes = BytesWritten(scene);
    std::vector<uint8_t> source(bytes, 1), target(bytes);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), bytes);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

void Sdl(benchmark::State& state, Scene& scene, bool rle) {
    SdlScene sdl(scene.calls, rle);
    for (auto _ : state) {
        sdl.Draw();
        benchmark::ClobberMemory();
    }
    state.counters["calls"] = static_cast<double>(scene.calls.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (chdir(VALDREN_GAME_DIR) != 0) {
        std::perror(VALDREN_GAME_DIR);
        return 2;
    }
    platform::HeadlessPlatform host;
    platform::SetHost(&host);
    GameSetup();
    if (Tavrik.status != READY || !host.messageBoxes.empty() || !Tavrik.LockBuffer()) {
        std::fprintf(stderr, "frame_bench: the game did not load from %s\n", VALDREN_GAME_DIR);
        return 2;
    }

    std::vector<bench::Pair> pairs;
    std::vector<std::string> names;
    names.reserve(4 * std::size(scenes));
    for (Scene& scene : scenes) {
        Record(scene);
        const std::string ours = std::string("BM_") + scene.name + "_Ours";
        const std::string sdl = std::string("BM_") + scene.name + "_Sdl";
        const std::string rle = std::string("BM_") + scene.name + "_SdlRle";
        benchmark::RegisterBenchmark(ours.c_str(),
                                     [&scene](benchmark::State& s) { Ours(s, scene); });
        benchmark::RegisterBenchmark(sdl.c_str(),
                                     [&scene](benchmark::State& s) { Sdl(s, scene, false); });
        benchmark::RegisterBenchmark(rle.c_str(),
                                     [&scene](benchmark::State& s) { Sdl(s, scene, true); });
        const std::string copy = std::string("BM_") + scene.name + "_Memcpy";
        benchmark::RegisterBenchmark(copy.c_str(),
                                     [&scene](benchmark::State& s) { Memcpy(s, scene); });
        names.insert(names.end(), {ours, sdl, rle, copy});

        // The peer draws what the game draws, or the comparison means nothing.
        for (bool useRle : {false, true}) {
            SdlScene check(scene.calls, useRle);
            check.Draw();
            scene.enter();
            DrawOurs();
            if (!SamePicture(check.Target())) {
                std::fprintf(stderr, "frame_bench: %s: SDL%s drew a different picture\n",
                             scene.name, useRle ? " (RLE)" : "");
                return 1;
            }
        }
        std::printf("%s: %zu drawing calls, SDL's picture identical to ours\n", scene.name,
                    scene.calls.size());
    }
    if (unexpectedCalls) {
        std::fprintf(stderr, "frame_bench: the game used a routine the replay lacks\n");
        return 1;
    }
    for (size_t i = 0; i < names.size(); i += 4) {
        for (size_t peer = 1; peer < 4; ++peer) {
            pairs.push_back({names[i].c_str(), names[i + peer].c_str()});
        }
    }
    const int result = bench::RunWithRatios(argc, argv, pairs);
    Tavrik.UnlockBuffer();
    return result;
}
