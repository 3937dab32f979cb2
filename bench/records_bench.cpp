// Resuming a match: an hour of recorded play (216,000 frames at 60 a second) read from its
// record and played without drawing, as --continue does, against its named peer, the same
// frames played as the window plays them (update, draw, present) without the pacing. Both start
// from a fresh setup of the game folder's first scenario and must end in the same state; a
// run whose two states differ is reported as an error, not timed.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "debug_log.h"
#include "game_state.h"
#include "game_state_hash.h"
#include "match_record.h"
#include "match_progress.h"
#include "record_sources.h"
#include "peer_ratio.h"
#include "platform/headless_platform.h"
#include "windx.h"

namespace {

constexpr int64_t kHour = 60 * 60 * 60;
constexpr const char* kVersion = "bench";
constexpr int kKeys[] = {win::VK_RETURN, win::VK_ESCAPE, win::VK_LEFT,
                         win::VK_UP,     win::VK_RIGHT,  win::VK_DOWN};
constexpr int kWeights[] = {30, 4, 16, 16, 17, 17};

std::string g_record;
std::string g_summary;
uint64_t g_endHash = 0;

// An hour of play as a player's hands give it: a key pressed every second or so, held for a
// few frames, now and then another held with it; the Escape menu and End Turn come up often.
std::string RecordAnHour() {
    std::mt19937 rng(20261215);
    RecordHeader header;
    header.gameVersion = kVersion;
    header.files = StampDataFiles();
    std::string bytes = RecordEncoder::EncodeHeader(header);
    RecordEncoder encoder;
    FrameInput input;
    int64_t releaseAt[6] = {-1, -1, -1, -1, -1, -1};
    for (int64_t frame = 0; frame < kHour; ++frame) {
        for (int k = 0; k < 6; ++k) {
            if (releaseAt[k] == frame) input.keys[kKeys[k]] = 0;
        }
        if (frame > 10 && rng() % 40 == 0) {
            int k = 0;
            for (int pick = static_cast<int>(rng() % 100); pick >= kWeights[k]; ++k) pick -= kWeights[k];
            if (!input.keys[kKeys[k]]) {
                input.keys[kKeys[k]] = 1;
                releaseAt[k] = frame + 2 + static_cast<int64_t>(rng() % 12);
            }
        }
        encoder.AddFrame(input, &bytes);
    }
    encoder.MarkPlayed(&bytes);
    return bytes;
}

// A fresh setup on the in-memory backend, as the program starts.
void FreshGame(platform::HeadlessPlatform* host) {
    platform::SetHost(host);
    GameSetup();
    // What the setup does not set, as at program start.
    Tavrik.keyCount = 0;
    ScenarioLoads = 0;
}

// Checks the end state and closes the engine while its backend still exists.
bool SameEnd(benchmark::State& state) {
    const uint64_t hash = GameStateHash();
    Tavrik.CleanUp();
    if (!g_endHash) g_endHash = hash;
    if (hash == g_endHash) return true;
    state.SkipWithError("the two ways of playing the hour ended in different states");
    return false;
}

void BM_ContinueAnHour_Ours(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        platform::HeadlessPlatform host;
        FreshGame(&host);
        state.ResumeTiming();
        std::string error, warning;
        const auto record = LoadRecordForGame("hour.vrec", kVersion, &error, &warning);
        if (!record) {
            state.SkipWithError(error.c_str());
            break;
        }
        const std::string summary = ReplayWithoutWindow(*record);
        state.PauseTiming();
        g_summary = summary.substr(0, summary.find(" |"));
        if (!SameEnd(state)) break;
        state.ResumeTiming();
    }
    state.counters["frames"] = static_cast<double>(kHour);
    state.counters["record bytes"] = static_cast<double>(g_record.size());
    state.SetLabel(g_summary);
}

void BM_ContinueAnHour_PeerPlayedWithDrawing(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        platform::HeadlessPlatform host;
        FreshGame(&host);
        Record record;
        std::string error;
        ParseRecord(g_record, &record, &error);
        state.ResumeTiming();
        RecordPlayer player(record);
        MatchProgress progress;
        const std::vector<FrameObserver*> observers{&progress};
        while (!player.AtEnd()) {
            StepAndObserve(player.Next(), nullptr, observers);
            if (Tavrik.LockBuffer()) {
                Tavrik.ClearBuffer();
                DrawScene();
                Tavrik.UnlockBuffer();
            }
            Tavrik.ViewUpdate();
        }
        state.PauseTiming();
        if (!SameEnd(state)) break;
        state.ResumeTiming();
    }
    state.counters["frames"] = static_cast<double>(kHour);
}

BENCHMARK(BM_ContinueAnHour_Ours)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ContinueAnHour_PeerPlayedWithDrawing)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    // A working folder that sees the game's data, so that the log stays out of the game folder.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "valdren-bench";
    std::filesystem::create_directories(dir);
    for (const char* folder : {"chars", "maps", "images"}) {
        const auto link = dir / folder;
        if (!std::filesystem::exists(link)) {
            std::filesystem::create_directory_symlink(std::filesystem::path(VALDREN_GAME_DIR) / folder,
                                                      link);
        }
    }
    if (chdir(dir.c_str()) != 0) std::perror("chdir");
    DebugLog.Open("debug.txt");
    g_record = RecordAnHour();
    std::ofstream("hour.vrec", std::ios::binary | std::ios::trunc) << g_record;
    std::printf("An hour of play: %lld frames, a record of %zu bytes.\n",
                static_cast<long long>(kHour), g_record.size());
    return bench::RunWithRatios(
        argc, argv, {{"BM_ContinueAnHour_Ours/iterations:3",
                     "BM_ContinueAnHour_PeerPlayedWithDrawing/iterations:1"}});
}
