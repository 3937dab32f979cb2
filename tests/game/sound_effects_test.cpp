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

#include "match_sound.h"
#include "support/run_program.h"
#include "support/test_dir.h"
#include "turn_states.h"

namespace {

constexpr int kRate = 44100;

const std::vector<SoundClip>& Clips() {
    static const std::vector<SoundClip> clips = SynthesiseSoundEffects(kRate);
    return clips;
}

TEST(SoundEffectsTest, EveryEffectIsCleanShortAndUnderFullScale) {
    ASSERT_EQ(Clips().size(), static_cast<size_t>(kSoundEffectCount));
    for (int i = 0; i < kSoundEffectCount; ++i) {
        const auto effect = static_cast<SoundEffect>(i);
        SCOPED_TRACE(SoundEffectName(effect));
        const std::vector<int16_t>& s = Clips()[i].samples;
        ASSERT_FALSE(s.empty());
        const SoundLevels levels = MeasureSoundLevels(s, kRate);
        EXPECT_LE(levels.peakDb, -0.9);
        EXPECT_GT(levels.rmsDb, -45);
        if (effect == SoundEffect::Ambient) {
            // The loop: its seam is no larger a step than its inside has.
            EXPECT_LT(std::abs(s.front() - s.back()), 400);
            EXPECT_LT(levels.rmsDb, -33);
            continue;
        }
        // One-shots begin and end at rest, and are over before the action moves on (the
        // longest, the fall, lasts as long as its picture's spin and explosion).
        EXPECT_LT(std::abs(s.front()), 50);
        EXPECT_LT(std::abs(s.back()), 50);
        EXPECT_LE(levels.seconds, 1.75);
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
        EXPECT_LT(rms(quiet), rms(SoundEffect::Slash) - 6) << SoundEffectName(quiet);
    }
    for (int i = 0; i < kSoundEffectCount; ++i) {
        const auto e = static_cast<SoundEffect>(i);
        if (e == SoundEffect::Ambient) continue;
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
        for (size_t j = i + 1; j < std::size(spells); ++j) {
            const auto& a = Clips()[static_cast<int>(spells[i])].samples;
            const auto& b = Clips()[static_cast<int>(spells[j])].samples;
            const std::vector<double> ea = bands(a), eb = bands(b);
            double distance = 0;
            for (size_t k = 0; k < ea.size(); ++k) distance += std::abs(ea[k] - eb[k]);
            const double lengths = std::abs(double(a.size()) - double(b.size())) / kRate;
            EXPECT_TRUE(distance > 0.15 || lengths > 0.15)
                << SoundEffectName(spells[i]) << " and " << SoundEffectName(spells[j])
                << ": spectra " << distance << " apart, lengths " << lengths << " s";
        }
    }
}

TEST(SoundEffectsTest, TheSameSoundsOnEveryRun) {
    const std::vector<SoundClip> again = SynthesiseSoundEffects(kRate);
    for (int i = 0; i < kSoundEffectCount; ++i)
        EXPECT_EQ(again[i].samples, Clips()[i].samples) << i;
}

// What a step sounds like, from the state it left and the one it reached.
TEST(SoundCuesTest, StepsGiveTheirEffects) {
    struct Case {
        const char* what;
        SoundView before, after;
        std::vector<SoundEffect> heard;
    };
    auto view = [](int32_t state, auto... changes) {
        SoundView v;
        v.state = state;
        (changes(v), ...);
        return v;
    };
    auto cursorAt = [](int c, int r) {
        return [=](SoundView& v) { v.cursorColumn = c, v.cursorRow = r; };
    };
    auto menu = [](int s) { return [=](SoundView& v) { v.menuSelection = s; }; };
    auto escape = [](int s) { return [=](SoundView& v) { v.escapeSelection = s; }; };
    auto phase = [](int p) { return [=](SoundView& v) { v.phase = p; }; };
    auto spell = [](int s) { return [=](SoundView& v) { v.walkerSpell = s; }; };
    auto done = [](SoundView& v) { v.walkerDone = true; };
    auto loaded = [](SoundView& v) { v.scenarioLoads = 1; };
    using E = SoundEffect;
    const Case cases[] = {
        {"cursor moved", view(STATE_IDLE), view(STATE_IDLE, cursorAt(1, 0)), {E::CursorStep}},
        {"cursor on the hidden help", view(STATE_HELP), view(STATE_HELP, cursorAt(1, 0)), {}},
        {"nothing changed", view(STATE_IDLE), view(STATE_IDLE), {}},
        {"after-move menu",
         view(STATE_AFTER_MOVE_MENU),
         view(STATE_AFTER_MOVE_MENU, menu(2)),
         {E::MenuMove}},
        {"Escape menu", view(STATE_ESCAPE_MENU), view(STATE_ESCAPE_MENU, escape(2)), {E::MenuMove}},
        {"result menu", view(STATE_RESULT_MENU), view(STATE_RESULT_MENU, escape(3)), {E::MenuMove}},
        {"character picked", view(STATE_IDLE), view(STATE_CHOOSE_DESTINATION), {E::Choose}},
        {"pick cancelled", view(STATE_CHOOSE_DESTINATION), view(STATE_IDLE), {E::Cancel}},
        {"move undone", view(STATE_AFTER_MOVE_MENU), view(STATE_IDLE), {E::Cancel}},
        {"Rest", view(STATE_AFTER_MOVE_MENU), view(STATE_IDLE, done), {E::Choose}},
        {"Escape menu closed", view(STATE_ESCAPE_MENU), view(STATE_IDLE), {E::Cancel}},
        {"Next Map", view(STATE_ESCAPE_MENU), view(STATE_IDLE, loaded), {E::Choose}},
        {"target cancelled",
         view(STATE_CHOOSE_SPELL_TARGET),
         view(STATE_AFTER_MOVE_MENU),
         {E::Cancel}},
        {"walk over", view(STATE_WALKING), view(STATE_AFTER_MOVE_MENU), {}},
        {"End Turn", view(STATE_ESCAPE_MENU), view(STATE_END_OF_TURN), {E::TurnBanner}},
        {"banner confirmed", view(STATE_END_OF_TURN), view(STATE_IDLE), {E::Choose}},
        {"target confirmed", view(STATE_CHOOSE_ATTACK_TARGET), view(STATE_ATTACK_PLAYING), {}},
        {"blow", view(STATE_ATTACK_PLAYING), view(STATE_ATTACK_PLAYING, phase(1)), {E::Slash}},
        {"figure",
         view(STATE_ATTACK_PLAYING, phase(1)),
         view(STATE_ATTACK_PLAYING, phase(2)),
         {E::DamageFigure}},
        {"bar", view(STATE_ATTACK_PLAYING, phase(2)), view(STATE_ATTACK_PLAYING, phase(3)), {}},
        {"counter",
         view(STATE_ATTACK_PLAYING, phase(3)),
         view(STATE_ATTACK_PLAYING, phase(5)),
         {E::Counter}},
        {"counter's figure",
         view(STATE_ATTACK_PLAYING, phase(5)),
         view(STATE_ATTACK_PLAYING, phase(6)),
         {E::DamageFigure}},
        {"attacker falls",
         view(STATE_ATTACK_PLAYING, phase(7)),
         view(STATE_ATTACK_PLAYING, phase(8)),
         {E::Fall}},
        {"defender falls",
         view(STATE_SPELL_PLAYING, phase(3)),
         view(STATE_SPELL_PLAYING, phase(4)),
         {E::Fall}},
        {"Incinerate",
         view(STATE_SPELL_PLAYING),
         view(STATE_SPELL_PLAYING, phase(1), spell(1)),
         {E::Incinerate}},
        {"Disrupt",
         view(STATE_SPELL_PLAYING),
         view(STATE_SPELL_PLAYING, phase(1), spell(2)),
         {E::Disrupt}},
        {"Dissolve",
         view(STATE_SPELL_PLAYING),
         view(STATE_SPELL_PLAYING, phase(1), spell(3)),
         {E::Dissolve}},
        {"Shockblade",
         view(STATE_SPELL_PLAYING),
         view(STATE_SPELL_PLAYING, phase(1), spell(4)),
         {E::Shockblade}},
        {"Pierce",
         view(STATE_SPELL_PLAYING),
         view(STATE_SPELL_PLAYING, phase(1), spell(5)),
         {E::Pierce}},
        {"exchange over", view(STATE_ATTACK_PLAYING, phase(9)), view(STATE_IDLE), {}},
        {"match won", view(STATE_SPELL_PLAYING, phase(9)), view(STATE_RESULT), {E::Victory}},
        {"result's menu", view(STATE_RESULT), view(STATE_RESULT_MENU), {E::Choose}},
        {"result's menu closed", view(STATE_RESULT_MENU), view(STATE_RESULT), {E::Cancel}},
        {"help left", view(STATE_HELP), view(STATE_IDLE), {E::Choose}},
    };
    for (const Case& c : cases) {
        const SoundCues cues = CuesOfStep(c.before, c.after);
        const std::vector<SoundEffect> heard(cues.effects, cues.effects + cues.count);
        EXPECT_EQ(heard, c.heard) << c.what;
    }
    EXPECT_TRUE(AmbientBelongs(view(STATE_ESCAPE_MENU)));
    EXPECT_FALSE(AmbientBelongs(view(STATE_HELP)));
    EXPECT_FALSE(AmbientBelongs(view(STATE_RESULT)));
}

// valdren-sounds writes every effect as a WAV file; one it cannot write whole (a full disk shows
// only when the file is closed) ends it with the file, the cause and status 1.
TEST(SoundsToolTest, WritesEveryEffectOrSaysWhyNot) {
    namespace fs = std::filesystem;
    const std::string out = TestDirectory() + "/sounds";
    fs::create_directories(out);
    ProgramRun run = RunProgramIn(TestDirectory(), VALDREN_SOUNDS_TOOL, {out});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    for (int i = 0; i < kSoundEffectCount; ++i) {
        const std::string name = SoundEffectName(static_cast<SoundEffect>(i));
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
    const struct {
        std::string folder, file, cause;
    } cases[] = {
        {full, name, "No space left on device"},
        {TestDirectory() + "/none", first, "No such file or directory"},
    };
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full to stand for a full disk";
    fs::create_symlink("/dev/full", full + "/" + name + ".wav");
    for (const auto& c : cases) {
        run = RunProgramIn(TestDirectory(), VALDREN_SOUNDS_TOOL, {c.folder});
        EXPECT_EQ(run.status, 1) << c.folder;
        EXPECT_EQ(run.err, "valdren-sounds: " + c.folder + "/" + c.file +
                               ".wav cannot be written: " + c.cause + "\n");
    }
}

}  // namespace
