// A long run of random key presses through the real entry point, on the game folder's own
// scenarios: the six keys the game reads, pressed for random lengths, with quick taps and
// overlapping keys, from a fixed seed so that a failing run can be replayed. Half of the
// presses lean towards a goal (an own character, then the nearest opponent), so that the run
// gets past idling into walks, fights, deaths, turn ends and reloads. After every frame
// the game's invariants are checked, and the heap in use at the end of the run must not have
// grown since frame 10,000. In the sanitizer build LeakSanitizer looks for leaks at the end.
//
// VALDREN_SOAK_FRAMES sets the length of the run (default 100,000, or 30,000 in the sanitizer
// build); VALDREN_SOAK_SEED another seed. The figures of the run (frames, seconds, heap and
// resident memory) are printed.
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "board.h"
#include "game_fixture.h"
#include "game_invariants.h"
#include "game_state.h"
#include "map_cursor.h"
#include "match_files.h"
#include "match_harness.h"
#include "movement_rules.h"
#include "roster.h"
#include "turn_states.h"
#include "support/run_program.h"
#include "support/test_dir.h"
#include "version.h"

#if defined(__SANITIZE_ADDRESS__)
#define VALDREN_SOAK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VALDREN_SOAK_ASAN 1
#endif
#endif
#ifdef VALDREN_SOAK_ASAN
#include <sanitizer/lsan_interface.h>
// From the sanitizer runtime; declared here because g++ ships no header for it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

using namespace win;

namespace {

constexpr uint32_t kDefaultSeed = 20240611;
constexpr long kFullRunFrames = 100000;
#ifdef VALDREN_SOAK_ASAN
// The sanitizers make a frame about twenty times slower; a full run would take minutes of the
// sanitizer build's test time, so this build runs less by default.
constexpr long kDefaultFrames = 30000;
#else
constexpr long kDefaultFrames = kFullRunFrames;
#endif
constexpr long kBaselineFrame = 10000;
// Room for the allocator's own bookkeeping and the script's few pending steps; a leak of one
// picture per Next Map or per exchange would pass it within a few hundred of them.
constexpr long kHeapTolerance = 64 * 1024;

constexpr std::array<int, 6> kKeys = {VK_RETURN, VK_ESCAPE, VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN};
// How often each key is chosen, out of 100. Escape is rare and Enter common, so that play gets
// past the menus into walks instead of ending turns most of the time; in the Escape menu Up
// and Down are rare too, so that End Turn is chosen far more often than Next Map, which starts
// the scenario over.
constexpr std::array<uint32_t, 6> kPlayWeights = {30, 2, 17, 17, 17, 17};
constexpr std::array<uint32_t, 6> kMenuWeights = {80, 16, 1, 1, 1, 1};

long EnvironmentNumber(const char* name, long fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::strtol(text, nullptr, 10) : fallback;
}

long HeapInUse() {
#ifdef VALDREN_SOAK_ASAN
    return static_cast<long>(__sanitizer_get_current_allocated_bytes());
#else
    return static_cast<long>(mallinfo2().uordblks);
#endif
}

long ResidentBytes() {
    long pages = 0, resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) return -1;
    const int read = std::fscanf(statm, "%ld %ld", &pages, &resident);
    std::fclose(statm);
    return read == 2 ? resident * sysconf(_SC_PAGESIZE) : -1;
}

class SoakTest : public GameTest {
  protected:
    // The keys of one frame, then the frame, then the check of what it left. Each check
    // schedules the next frame, so the script never holds more than a frame's steps and the
    // heap measured at two frames compares like with like.
    void ScheduleFrame(long frame) {
        for (size_t k = 0; k < kKeys.size(); ++k) {
            if (releaseAt_[k] == frame) {
                host.KeyUp(kKeys[k]);
                releaseAt_[k] = -1;
            }
        }
        if (rng_() % 10 == 0) Press(frame);
        host.RunFrames(1);
        host.Call([this, frame] { AfterFrame(frame); });
    }

    // A key that is up goes down for 0 frames (a tap no frame sees), a few frames (a tap a
    // frame or two see), a usual press, or a long hold; other keys may be held meanwhile.
    void Press(long frame) {
        const auto& weights =
            GameState % ENEMY_STATES == STATE_ESCAPE_MENU ||
                    GameState % ENEMY_STATES == STATE_RESULT_MENU
                ? kMenuWeights
                : kPlayWeights;
        size_t k = 0;
        for (uint32_t pick = rng_() % 100; pick >= weights[k]; ++k) pick -= weights[k];
        if (k == 0 || (k >= 2 && rng_() % 2 == 0)) k = TowardGoal(k);
        if (releaseAt_[k] >= 0) return;
        const uint32_t kind = rng_() % 100;
        const long hold = kind < 8    ? 0
                          : kind < 30 ? 1 + rng_() % 3
                          : kind < 97 ? 4 + rng_() % 27
                                      : 31 + rng_() % 150;
        host.KeyDown(kKeys[k]);
        if (hold == 0) {
            host.KeyUp(kKeys[k]);
        } else {
            releaseAt_[k] = frame + hold;
        }
    }

    // Half of the presses of Enter and the arrows head for a goal, as a player would: while
    // browsing, an own character that can still act; while choosing a destination, the marked tile
    // nearest to the opponent nearest to the acting character; while choosing a target, that
    // opponent. On the goal, the press becomes Enter.
    size_t TowardGoal(size_t key) {
        if (GameState == STATE_HELP) return key;
        const int state = GameState % ENEMY_STATES;
        const bool enemyTurn = GameState >= ENEMY_STATES;
        const Roster& own = enemyTurn ? EnemyRoster : FriendlyRoster;
        const Roster& opponents = enemyTurn ? FriendlyRoster : EnemyRoster;
        int goalX = -1, goalY = -1;
        if (state == STATE_IDLE) {
            const Character& c = own[goalIndex_];
            if (c.done || c.removed) {
                goalIndex_ = static_cast<int>(rng_() % 8);
                return key;
            }
            goalX = c.x;
            goalY = c.y;
        } else if (state == STATE_CHOOSE_DESTINATION || state == STATE_CHOOSE_ATTACK_TARGET ||
                   state == STATE_CHOOSE_SPELL_TARGET) {
            const Character& actor = own[enemyTurn ? SelectedEnemy : SelectedFriendly];
            const Character* foe = nullptr;
            for (const Character& c : opponents) {
                if (!c.removed && (!foe || Steps(actor, c.x, c.y) < Steps(actor, foe->x, foe->y))) {
                    foe = &c;
                }
            }
            if (!foe) return key;
            goalX = foe->x;
            goalY = foe->y;
            if (state == STATE_CHOOSE_DESTINATION) {
                int best = 99;
                for (int x = 0; x < MAP_SIZE; ++x) {
                    for (int y = 0; y < MAP_SIZE; ++y) {
                        const int d = std::abs(x - foe->x) + std::abs(y - foe->y);
                        if (MoveGrid[Cell(x, y)] && d < best) {
                            best = d;
                            goalX = x;
                            goalY = y;
                        }
                    }
                }
            }
        } else {
            return key;
        }
        const int dx = goalX - MapCursor.GetColumn(), dy = goalY - MapCursor.GetRow();
        if (dx == 0 && dy == 0) return 0;  // Enter
        if (dx != 0 && (dy == 0 || rng_() % 2 == 0)) return dx < 0 ? 2 : 4;
        return dy < 0 ? 3 : 5;
    }

    static int Steps(const Character& from, int x, int y) {
        return std::abs(from.x - x) + std::abs(from.y - y);
    }

    void AfterFrame(long frame) {
        const std::string broken = BrokenInvariant();
        if (!broken.empty()) {
            ADD_FAILURE() << "after frame " << frame << " of the run with seed " << seed_ << ": "
                          << broken << " (GameState " << GameState << ")";
            return;  // stop: the script runs out and the window closes
        }
        ++stateFrames_[GameState];
        // A reload leaves every counter of the walk and the bob at 0, which play never does.
        const int from = lastState_ % ENEMY_STATES;
        if (GameState == STATE_IDLE &&
            (from == STATE_ESCAPE_MENU || from == STATE_RESULT || from == STATE_RESULT_MENU)) {
            bool reloaded = true;
            for (const Roster* roster : {&FriendlyRoster, &EnemyRoster}) {
                for (const Character& c : *roster) reloaded &= c.frameCounter == 0;
            }
            nextMaps_ += reloaded;
        }
        int removed = 0;
        for (const Roster* roster : {&FriendlyRoster, &EnemyRoster}) {
            for (const Character& c : *roster) removed += c.removed;
        }
        if (removed > lastRemoved_) falls_ += removed - lastRemoved_;
        turns_ += GameState % ENEMY_STATES == STATE_END_OF_TURN && GameState != lastState_;
        lastRemoved_ = removed;
        lastState_ = GameState;
        if (frame == baselineFrame_) {
            heapAtBaseline_ = HeapInUse();
            residentAtBaseline_ = ResidentBytes();
        }
        if (frame == frames_) {
            heapAtEnd_ = HeapInUse();
            residentAtEnd_ = ResidentBytes();
            return;
        }
        ScheduleFrame(frame + 1);
    }

    uint32_t seed_ = kDefaultSeed;
    long frames_ = kDefaultFrames;
    long baselineFrame_ = kBaselineFrame;
    std::mt19937 rng_;
    std::array<long, kKeys.size()> releaseAt_{-1, -1, -1, -1, -1, -1};
    std::array<long, STATE_HELP + 1> stateFrames_{};
    int lastState_ = STATE_HELP, lastRemoved_ = 0;
    long nextMaps_ = 0, falls_ = 0, turns_ = 0;
    int goalIndex_ = 0;
    long heapAtBaseline_ = -1, heapAtEnd_ = -1;
    long residentAtBaseline_ = -1, residentAtEnd_ = -1;
};

TEST_F(SoakTest, RandomKeysKeepTheInvariantsAndTheHeapSteady) {
    seed_ = static_cast<uint32_t>(EnvironmentNumber("VALDREN_SOAK_SEED", kDefaultSeed));
    frames_ = EnvironmentNumber("VALDREN_SOAK_FRAMES", kDefaultFrames);
    ASSERT_GE(frames_, 2);
    baselineFrame_ = std::min(kBaselineFrame, frames_ / 2);
    rng_.seed(seed_);
    SCOPED_TRACE("seed " + std::to_string(seed_));

    // A key already down when the first frame runs is not taken; start with a frame.
    host.RunFrames(1);
    host.Call([this] { AfterFrame(1); });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(RunProgram(), 0);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    EXPECT_TRUE(host.messageBoxes.empty());
    ASSERT_EQ(host.frameCount, frames_) << "the run stopped early";
    std::printf(
        "soak: seed %u, %ld frames in %.1f s (%.0f frames/s); %ld turns, Next Map %ld "
        "times, %ld characters fell\n",
        seed_, host.frameCount, seconds, host.frameCount / seconds, turns_, nextMaps_, falls_);
    std::printf(
        "soak: heap in use %ld bytes at frame %ld, %ld at frame %ld; resident %ld and "
        "%ld bytes\n",
        heapAtBaseline_, baselineFrame_, heapAtEnd_, frames_, residentAtBaseline_, residentAtEnd_);
    std::printf("soak: frames per state:");
    for (size_t s = 0; s < stateFrames_.size(); ++s) {
        if (stateFrames_[s]) std::printf(" %zu:%ld", s, stateFrames_[s]);
    }
    std::printf("\n");
    EXPECT_LE(heapAtEnd_ - heapAtBaseline_, kHeapTolerance);
    // A run of full length gets into fights on both sides; if it no longer does, play has lost
    // a way through the menus or the target states, and the run proves much less.
    if (frames_ >= kFullRunFrames) {
        EXPECT_GT(stateFrames_[STATE_ATTACK_PLAYING] + stateFrames_[STATE_SPELL_PLAYING], 0);
        EXPECT_GT(stateFrames_[ENEMY_STATES + STATE_ATTACK_PLAYING] +
                      stateFrames_[ENEMY_STATES + STATE_SPELL_PLAYING],
                  0);
    }
#ifdef VALDREN_SOAK_ASAN
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "LeakSanitizer found leaks";
#endif
}

// The soak's random matches, recorded as the program records them and replayed by the real
// program without a window, end in the same state: its summary line carries the hash of the
// whole game state as well as the state, turn and every character's tile and points.
#ifdef VALDREN_SOAK_ASAN
constexpr long kRecordedFrames = 4000;
#else
constexpr long kRecordedFrames = 20000;
#endif

class RecordedSoakTest : public SoakTest, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(RecordedSoakTest, ReplayedWithoutAWindowEndsAsPlayed) {
    seed_ = GetParam();
    frames_ = EnvironmentNumber("VALDREN_SOAK_FRAMES", kRecordedFrames);
    baselineFrame_ = frames_ / 2;
    rng_.seed(seed_);
    const std::string records = TestDirectory() + "/records";
    std::filesystem::create_directory(records);
    matches::StartRecording(records, VALDREN_VERSION);
    host.RunFrames(1);
    host.Call([this] { AfterFrame(1); });
    EXPECT_EQ(RunProgram(), 0);
    matches::FinishRecording();
    ASSERT_EQ(host.frameCount, frames_) << "the run stopped early";
    ASSERT_EQ(matches::Progress().frames, frames_);
    // A run of the full length hands the turn over at least once, so the replay crosses turns.
    if (frames_ >= 20000) {
        EXPECT_GT(turns_, 0);
    }

    const std::string path = LatestRecord(records);
    ASSERT_NE(path, "");
    const ProgramRun run =
        RunProgramIn(TestDirectory(), std::string(VALDREN_GAME_DIR) + "/valdren",
                     {"--data", VALDREN_GAME_DIR, "--replay", path, "--headless"}, {}, 120);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, MatchSummary(matches::Progress()) + "\n");
}

INSTANTIATE_TEST_SUITE_P(Seeds, RecordedSoakTest, ::testing::Values(11u, 2024u, 31337u));

}  // namespace
