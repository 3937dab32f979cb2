// The game's sounds: each synthesised effect is clean (starts and ends at rest), short, at its
// loudness without reaching full scale, and each spell sounds like itself; and the cues a step
// gives for the state it left and the state it reached.
#include "sound_effects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "battle_sound.h"
#include "support/run_program.h"
#include "support/test_dir.h"
#include "turn_states.h"

namespace {

// Checks three things in turn: the synthesised samples themselves, the cues chosen from a step's
// events, and the command-line tool that writes the sounds out. The sample tests share one cached
// set of clips, indexed by the numeric value of SoundEffect, and judge it through
// MeasureSoundLevels or a small filter of their own. The cue test needs no audio: it feeds lists
// of events and a resulting state to CuesOfStep and compares the effects in order. The tool test
// uses the cached clips again, to predict file sizes and to find the shortest effect, so the tool
// has to synthesise at this same rate for the sizes to agree.
constexpr int kRate = 44100;

// Synthesised on the first call and kept for the rest of the process, so the tests don't each pay
// for it. The position in the vector is the effect's enum value, which the casts throughout these
// tests rely on.
const std::vector<SoundClip>& Clips() {
    static const std::vector<SoundClip> clips = SynthesiseSoundEffects(kRate);
    return clips;
}

TEST(SoundEffectsTest, EveryEffectIsCleanShortAndUnderFullScale) {
    // An ASSERT, not an EXPECT: the loop below indexes up to kSoundEffectCount, so a shorter
    // vector must stop the test here.
    ASSERT_EQ(Clips().size(), static_cast<size_t>(kSoundEffectCount));
    for (int i = 0; i < kSoundEffectCount; ++i) {
        const auto effect = static_cast<SoundEffect>(i);
        SCOPED_TRACE(SoundEffectName(effect));
        const std::vector<int16_t>& s = Clips()[i].samples;
        // Stops before front() and back(), which are undefined on an empty vector.
        ASSERT_FALSE(s.empty());
        const SoundLevels levels = MeasureSoundLevels(s, kRate);
        EXPECT_LE(levels.peakDb, -0.9);
        EXPECT_GT(levels.rmsDb, -45);
        if (effect == SoundEffect::Ambient) {
            // The loop: its seam is no larger a step than its inside has.
            EXPECT_LT(std::abs(s.front() - s.back()), 400);
            // Together with the floor of -45 above, this holds the loop's loudness between -45 and
            // -33 dB.
            EXPECT_LT(levels.rmsDb, -33);
            // The checks below are for sounds that start and end in silence; a loop need not be
            // near zero where it wraps round.
            continue;
        }
        // One-shots begin and end at rest, and are over before the action moves on (the
        // longest, the fall, lasts as long as its picture's spin and explosion).
        EXPECT_LT(std::abs(s.front()), 50);
        EXPECT_LT(std::abs(s.back()), 50);
        EXPECT_LE(levels.seconds, 1.75);
        // Looks for a click at the start: the first 19 steps between samples, under half a
        // millisecond at 44100 Hz. The int16_t values are promoted to int before subtracting, so
        // even a full swing can't overflow.
        for (size_t k = 1; k < 20; ++k) EXPECT_LT(std::abs(s[k] - s[k - 1]), 3000) << k;
    }
}

// Interface sounds stay under the fight's, and everything far over the ambient loop.
TEST(SoundEffectsTest, LevelsAreBalanced) {
    auto rms = [](SoundEffect e) {
        return MeasureSoundLevels(Clips()[static_cast<int>(e)].samples, kRate).rmsDb;
    };
    for (SoundEffect quiet :
         {SoundEffect::CursorStep, SoundEffect::MenuMove, SoundEffect::StepGrass}) {
        // Six decibels is about a factor of two in amplitude. If Slash measured -20 dB, these
        // would have to stay below -26.
        EXPECT_LT(rms(quiet), rms(SoundEffect::Slash) - 6) << SoundEffectName(quiet);
    }
    for (int i = 0; i < kSoundEffectCount; ++i) {
        const auto e = static_cast<SoundEffect>(i);
        if (e == SoundEffect::Ambient) continue;
        // The margin is relative to the loop, so making the loop louder raises the bar for the
        // others: at -40 dB, they must exceed -34.
        EXPECT_GT(rms(e), rms(SoundEffect::Ambient) + 6) << SoundEffectName(e);
    }
}

// Each spell is its own: no two share the same spectrum (compared by their energy in octave
// bands) or length.
TEST(SoundEffectsTest, EachSpellSoundsLikeItself) {
    const SoundEffect spells[] = {SoundEffect::Incinerate, SoundEffect::Disrupt,
                                  SoundEffect::Dissolve, SoundEffect::Shockblade,
                                  SoundEffect::Pierce};
    // Energy in bands split by simple one-pole filters: a rough spectrum of the whole clip.
    auto bands = [](const std::vector<int16_t>& s) {
        std::vector<double> energy;
        for (double cutoff : {250.0, 1000.0, 4000.0}) {
            // The share of the old output kept at each sample: about 0.965 for 250 Hz, 0.867 for
            // 1000 Hz and 0.566 for 4000 Hz. A lower cutoff remembers longer and so smooths more.
            const double a = std::exp(-2 * M_PI * cutoff / kRate);
            double low = 0, below = 0, total = 0;
            for (int16_t v : s) {
                low = a * low + (1 - a) * v;
                below += low * low;
                total += double(v) * v;
            }
            energy.push_back(below / total);
        }
        return energy;
    };
    for (size_t i = 0; i < std::size(spells); ++i) {
        // Starting after i compares each pair once and never a spell with itself: ten pairs for
        // five spells.
        for (size_t j = i + 1; j < std::size(spells); ++j) {
            const auto& a = Clips()[static_cast<int>(spells[i])].samples;
            const auto& b = Clips()[static_cast<int>(spells[j])].samples;
            const std::vector<double> ea = bands(a), eb = bands(b);
            double distance = 0;
            for (size_t k = 0; k < ea.size(); ++k) distance += std::abs(ea[k] - eb[k]);
            // The sizes are unsigned, so they become double before subtracting; otherwise a
            // shorter first clip would wrap to a huge number.
            const double lengths = std::abs(double(a.size()) - double(b.size())) / kRate;
            // Either difference is enough. Shares of 0.2, 0.6, 0.9 against 0.1, 0.5, 0.9 are 0.2
            // apart and pass even at equal length; with like spectra, the lengths must differ by
            // more than 6615 samples.
            EXPECT_TRUE(distance > 0.15 || lengths > 0.15)
                << SoundEffectName(spells[i]) << " and " << SoundEffectName(spells[j])
                << ": spectra " << distance << " apart, lengths " << lengths << " s";
        }
    }
}

// Synthesises a second set in the same process and compares it sample for sample with the cached
// one, so state carried over from one synthesis to the next would show up here.
TEST(SoundEffectsTest, TheSameSoundsOnEveryRun) {
    const std::vector<SoundClip> again = SynthesiseSoundEffects(kRate);
    for (int i = 0; i < kSoundEffectCount; ++i)
        EXPECT_EQ(again[i].samples, Clips()[i].samples) << i;
}

// What a step sounds like, from what it told of itself and the state it left the game in.
TEST(SoundCuesTest, StepsGiveTheirEffects) {
    using K = StepEventKind;
    // One step: the state it ends in, the events in the order they are added, and the exact
    // effects expected, where an empty list means silence.
    struct Case {
        const char* what;
        int32_t after;
        std::vector<StepEvent> told;
        std::vector<SoundEffect> heard;
    };
    auto changed = [](int32_t from, int32_t to) {
        return StepEvent(K::StateChanged, from, to);
    };
    const StepEvent cursor(K::CursorMoved);
    const StepEvent moveMenu(K::MenuMoved, 0);
    const StepEvent escapeMenu(K::MenuMoved, 1);
    // The spell number matters in phase 1, where 1 to 5 pick the spell's own sound. The default 0
    // is a plain blow and expects Slash, as does the unknown number 9.
    auto phase = [](int p, int spell = 0) {
        return StepEvent(K::ExchangePhase, p, spell);
    };
    // Tells Rest from an undone move: both go from the after-move menu to idle, but with this
    // event the step gives Choose instead of Cancel.
    const StepEvent rested(rules::Event{.kind = rules::EventKind::Rested});
    // Does the same for Next Map, which leaves the Escape menu for idle just as closing the menu
    // does.
    const StepEvent loaded(K::ScenarioLoaded);
    using E = SoundEffect;
    // Added to a state to give the Enemy turn's counterpart; rows that use it check that the cue
    // doesn't depend on the side.
    const int32_t enemy = ENEMY_STATES;
    const Case cases[] = {
        {"cursor moved", STATE_IDLE, {cursor}, {E::CursorStep}},
        {"cursor moved, Enemy", enemy + STATE_CHOOSE_ATTACK_TARGET, {cursor}, {E::CursorStep}},
        {"cursor on the hidden help", STATE_HELP, {cursor}, {}},
        {"nothing happened", STATE_IDLE, {}, {}},
        {"after-move menu", STATE_AFTER_MOVE_MENU, {moveMenu}, {E::MenuMove}},
        {"Escape menu", STATE_ESCAPE_MENU, {escapeMenu}, {E::MenuMove}},
        {"result menu", STATE_RESULT_MENU, {escapeMenu}, {E::MenuMove}},
        {"character picked",
         STATE_CHOOSE_DESTINATION,
         {changed(STATE_IDLE, STATE_CHOOSE_DESTINATION)},
         {E::Choose}},
        {"pick cancelled",
         STATE_IDLE,
         {changed(STATE_CHOOSE_DESTINATION, STATE_IDLE)},
         {E::Cancel}},
        {"move undone", STATE_IDLE, {changed(STATE_AFTER_MOVE_MENU, STATE_IDLE)}, {E::Cancel}},
        {"Rest", STATE_IDLE, {rested, changed(STATE_AFTER_MOVE_MENU, STATE_IDLE)}, {E::Choose}},
        {"Escape menu closed", STATE_IDLE, {changed(STATE_ESCAPE_MENU, STATE_IDLE)}, {E::Cancel}},
        {"Next Map",
         STATE_IDLE,
         {loaded, changed(enemy + STATE_ESCAPE_MENU, STATE_IDLE)},
         {E::Choose}},
        {"target cancelled",
         STATE_AFTER_MOVE_MENU,
         {changed(STATE_CHOOSE_SPELL_TARGET, STATE_AFTER_MOVE_MENU)},
         {E::Cancel}},
        {"walk over", STATE_AFTER_MOVE_MENU, {changed(STATE_WALKING, STATE_AFTER_MOVE_MENU)}, {}},
        {"End Turn",
         STATE_END_OF_TURN,
         {changed(STATE_ESCAPE_MENU, STATE_END_OF_TURN)},
         {E::TurnBanner}},
        {"banner confirmed", enemy, {changed(STATE_END_OF_TURN, enemy)}, {E::Choose}},
        {"target confirmed",
         STATE_ATTACK_PLAYING,
         {changed(STATE_CHOOSE_ATTACK_TARGET, STATE_ATTACK_PLAYING)},
         {}},
        {"blow", STATE_ATTACK_PLAYING, {phase(1)}, {E::Slash}},
        {"figure", STATE_ATTACK_PLAYING, {phase(2)}, {E::DamageFigure}},
        {"bar", STATE_ATTACK_PLAYING, {phase(3)}, {}},
        {"counter", STATE_ATTACK_PLAYING, {phase(5)}, {E::Counter}},
        {"counter's figure", STATE_ATTACK_PLAYING, {phase(6)}, {E::DamageFigure}},
        {"attacker falls", STATE_ATTACK_PLAYING, {phase(8)}, {E::Fall}},
        {"defender falls", STATE_SPELL_PLAYING, {phase(4)}, {E::Fall}},
        {"Incinerate", STATE_SPELL_PLAYING, {phase(1, 1)}, {E::Incinerate}},
        {"Disrupt", STATE_SPELL_PLAYING, {phase(1, 2)}, {E::Disrupt}},
        {"Dissolve", STATE_SPELL_PLAYING, {phase(1, 3)}, {E::Dissolve}},
        {"Shockblade", enemy + STATE_SPELL_PLAYING, {phase(1, 4)}, {E::Shockblade}},
        {"Pierce", STATE_SPELL_PLAYING, {phase(1, 5)}, {E::Pierce}},
        {"a spell outside the table", STATE_SPELL_PLAYING, {phase(1, 9)}, {E::Slash}},
        {"exchange over", STATE_IDLE, {phase(0), changed(STATE_ATTACK_PLAYING, STATE_IDLE)}, {}},
        {"match won",
         STATE_RESULT,
         {phase(0), changed(STATE_SPELL_PLAYING, STATE_RESULT)},
         {E::Victory}},
        {"result's menu",
         STATE_RESULT_MENU,
         {changed(STATE_RESULT, STATE_RESULT_MENU)},
         {E::Choose}},
        {"result's menu closed",
         STATE_RESULT,
         {changed(STATE_RESULT_MENU, STATE_RESULT)},
         {E::Cancel}},
        {"help left", STATE_IDLE, {changed(STATE_HELP, STATE_IDLE)}, {E::Choose}},
    };
    for (const Case& c : cases) {
        StepEvents events;
        for (const StepEvent& e : c.told) events.Add(e);
        const SoundCues cues = CuesOfStep(events, c.after);
        // Only the first count entries are taken, so a step without cues gives an empty vector to
        // compare.
        const std::vector<SoundEffect> heard(cues.effects, cues.effects + cues.count);
        EXPECT_EQ(heard, c.heard) << c.what;
    }
    EXPECT_TRUE(AmbientBelongs(STATE_ESCAPE_MENU));
    EXPECT_TRUE(AmbientBelongs(enemy + STATE_WALKING));
    EXPECT_FALSE(AmbientBelongs(STATE_HELP));
    EXPECT_FALSE(AmbientBelongs(STATE_RESULT));
}

// valdren-sounds writes every effect as a WAV file; one it cannot write whole (a full disk shows
// only when the file is closed) ends it with the file, the cause and status 1.
TEST(SoundsToolTest, WritesEveryEffectOrSaysWhyNot) {
    namespace fs = std::filesystem;
    const std::string out = TestDirectory() + "/sounds";
    // The tool doesn't make its folder: the missing one further down is expected to fail.
    fs::create_directories(out);
    ProgramRun run = RunProgramIn(TestDirectory(), VALDREN_SOUNDS_TOOL, {out});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    for (int i = 0; i < kSoundEffectCount; ++i) {
        const std::string name = SoundEffectName(static_cast<SoundEffect>(i));
        // A 44-byte WAV header, then two bytes for each sample: a clip of 44100 samples makes a
        // file of 88,244 bytes.
        EXPECT_EQ(fs::file_size(out + "/" + name + ".wav"), 44 + 2 * Clips()[i].samples.size())
            << name;
        EXPECT_NE(run.out.find("| " + name + " | "), std::string::npos) << name;
    }

    // The shortest effect fits in the stream's buffer: only its close meets the full disk.
    int shortest = 0;
    for (int i = 1; i < kSoundEffectCount; ++i) {
        if (Clips()[i].samples.size() < Clips()[shortest].samples.size()) shortest = i;
    }
    const std::string full = TestDirectory() + "/full";
    fs::create_directories(full);
    const std::string name = SoundEffectName(static_cast<SoundEffect>(shortest));
    const std::string first = SoundEffectName(static_cast<SoundEffect>(0));
    // In the first folder just the shortest effect's file leads to the full device, so that name
    // must be reported. In the missing folder no file can be opened, so the failure falls on
    // effect 0, the first one.
    const struct {
        std::string folder, file, cause;
    } cases[] = {
        {full, name, "No space left on device"},
        {TestDirectory() + "/none", first, "No such file or directory"},
    };
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full to stand for a full disk";
    // The link already bears the name the tool will write, so opening it succeeds and reaches the
    // device, which refuses the data with "No space left on device".
    fs::create_symlink("/dev/full", full + "/" + name + ".wav");
    for (const auto& c : cases) {
        run = RunProgramIn(TestDirectory(), VALDREN_SOUNDS_TOOL, {c.folder});
        EXPECT_EQ(run.status, 1) << c.folder;
        // Compares the whole error output, so a second message would fail the test: the tool must
        // stop at the first file it can't write.
        EXPECT_EQ(run.err, "valdren-sounds: " + c.folder + "/" + c.file +
                               ".wav cannot be written: " + c.cause + "\n");
    }
}

}  // namespace
