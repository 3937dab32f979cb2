#include "window_match.h"

#include <cstdio>
#include <functional>

#include "aids.h"
#include "notice.h"
#include "version.h"
#include "windx.h"

namespace app {

namespace {

// What the command line asks of the computer player: the sides it starts with, its level
// (also what F2 hands a side to) and its seed.
ComputerSettings ComputerSettingsFrom(const Options& options) {
    ComputerSettings settings;
    settings.plays[FRIENDLY] = options.computerFriendly;
    settings.plays[ENEMY] = options.computerEnemy;
    ComputerLevel level = ComputerLevel::Normal;
    ParseLevel(options.level, &level);
    settings.level[FRIENDLY] = settings.level[ENEMY] = level;
    settings.seed = options.seed;
    ParsePace(options.pace, &settings.pace);  // checked by the options and the settings file
    return settings;
}

// "Enemy at normal", "Friendly and Enemy at hard", "Friendly at easy and Enemy at hard", with
// the seed; "neither side" when it plays none (F2 would hand a side over at the level named).
std::string DescribeComputer(const ComputerSettings& s) {
    const char* names[2] = {"Friendly", "Enemy"};
    std::string text;
    if (!s.plays[FRIENDLY] && !s.plays[ENEMY]) {
        text = std::string("neither side (F2 hands a side over at ") + LevelName(s.level[FRIENDLY]);
        if (s.level[ENEMY] != s.level[FRIENDLY])
            text += std::string(" or ") + LevelName(s.level[ENEMY]);
        text += ")";
    } else if (s.plays[FRIENDLY] && s.plays[ENEMY] && s.level[FRIENDLY] == s.level[ENEMY]) {
        text = std::string("Friendly and Enemy at ") + LevelName(s.level[FRIENDLY]);
    } else {
        for (Side side : {FRIENDLY, ENEMY}) {
            if (!s.plays[side]) continue;
            if (!text.empty()) text += " and ";
            text += std::string(names[side]) + " at " + LevelName(s.level[side]);
        }
    }
    return text + ", seed " + std::to_string(s.seed);
}

// D: the other side's danger zone, while the aids are shown.
void ToggleDangerZone() {
    if (!AidsShown()) {
        TheTimedNotice().Show("A shows the aids first");
        return;
    }
    SetDangerZoneShown(!DangerZoneShown());
    TheTimedNotice().Show(DangerZoneShown() ? "Danger zone on. D hides it" : "Danger zone off");
}

bool SameComputer(const ComputerSettings& a, const ComputerSettings& b) {
    return RecordedPart(a) == RecordedPart(b);
}

// What the options given with --continue change of the computer's part a record gives.
ComputerSettings OverriddenBy(const Options& options, ComputerSettings settings) {
    if (options.computerGiven) {
        settings.plays[FRIENDLY] = options.computerFriendly;
        settings.plays[ENEMY] = options.computerEnemy;
    }
    ComputerLevel level = ComputerLevel::Normal;
    if (options.levelGiven && ParseLevel(options.level, &level)) {
        settings.level[FRIENDLY] = settings.level[ENEMY] = level;
    }
    if (options.seedGiven) settings.seed = options.seed;
    return settings;
}

}  // namespace

WindowMatch::WindowMatch(platform::SdlPlatform& sdl, KeptSettings& settings, const Options& options)
    : sdl_(sdl), settings_(settings), options_(options), sound_(settings.Sound(options)) {}

bool WindowMatch::Build(const MatchStart& start) {
    FrameDriver& driver = TheFrameDriver();
    if (!BuildSource(start)) return false;
    driver.AddObserver(&progress_);
    if (!replay_ && !network_) PutComputerInFront();
    driver.SetSource(computer_ ? computer_.get() : source_.get());
    AddSound();
    AddAids();
    driver.SetAfterShownFrame([this](FrameSource& from) {
        AfterShownFrame(from);
        sound_.AfterShownFrame();  // and the time of the line M or A shows
    });
    return true;
}

bool WindowMatch::BuildSource(const MatchStart& start) {
    const Options& options = options_;
    if (!options.replayFile.empty()) {
        auto replay = std::make_unique<ReplaySource>(*start.record);
        replay_ = replay.get();
        source_ = std::move(replay);
        return true;  // a replay records nothing
    }
    if (options.continueMatch) {
        recorder_.Resume(start.path, *start.record);
        auto continued = std::make_unique<ContinueSource>(*start.record);
        continued_ = continued.get();
        continuedPath_ = start.path;
        source_ = std::move(continued);
    } else if (!start.matchesFolder.empty()) {
        recorder_.Start(start.matchesFolder, VALDREN_VERSION);
    }
    TheFrameDriver().AddObserver(&recorder_);
    if (!options.Networked()) return true;
    std::string error;
    std::unique_ptr<net::NetMatch> network = net::NetMatch::Start(
        NetworkSetup(options, start, recorder_, AidsAtStart(options, settings_.stored.aids, false)),
        &error);
    if (!network) {
        std::fprintf(stderr, "valdren: %s\n", error.c_str());
        return false;
    }
    network_ = network.get();
    source_ = std::move(network);
    return true;
}

void WindowMatch::PutComputerInFront() {
    Options computerOptions = options_;
    if (!options_.levelGiven && !settings_.stored.level.empty()) {
        computerOptions.level = settings_.stored.level;  // the level kept in the settings
    }
    if (computerOptions.pace.empty()) computerOptions.pace = settings_.stored.pace;
    std::function<bool()> recorded;
    if (continued_) recorded = [this] { return !continued_->CaughtUp(); };
    computer_ = std::make_unique<ComputerSource>(continued_ ? source_.get() : &live_,
                                                 ComputerSettingsFrom(computerOptions), recorded);
    if (!continued_) {
        recorder_.RecordComputer(RecordedPart(computer_->Settings()));
        return;
    }
    // The record's part holds from the frame it was given on, F2 hand-overs after it.
    continued_->OnRecordedComputer([this](const RecordedComputer& part) {
        ComputerSettings settings = computer_->Settings();
        ApplyRecordedPart(part, &settings);
        computer_->Adopt(settings);
        computerRecorded_ = true;
    });
    continued_->OnCaughtUp([this] { ContinueComputer(); });
}

// The sound watches the frames as the recorder does; M never reaches the game. A fast replay
// and a resumed match's catching up are not heard.
void WindowMatch::AddSound() {
    sound_.SetQuiet(
        [this] { return (replay_ && replay_->Fast()) || (continued_ && !continued_->CaughtUp()); });
    TheFrameDriver().AddObserver(&sound_);
    sdl_.SetMuteKey([this] {
        sound_.ToggleMute();
        settings_.store.SetMuted(sound_.Muted());
    });
}

// The aids are shown where the settings or the command line say; without a word from either,
// when the computer plays a side (and in the browser page), never in the plain two-player
// start, which keeps its every frame. In a network match the side that chose the match chose
// the aids for both, so that both players see the same layer: A is not theirs to change, and
// D, which only shows more of a layer both have, works on either side. A and D only change what
// this window shows: like M, the game, its records and its replays never see them.
void WindowMatch::AddAids() {
    if (network_) {
        const bool chooses = options_.hosting || options_.create;
        SetAidsShown(chooses && AidsAtStart(options_, settings_.stored.aids, false));
        sdl_.SetLetterKey('a', [] {
            TheTimedNotice().Show(AidsShown() ? "The match's aids are on for both sides"
                                              : "The match's aids are off for both sides");
        });
        sdl_.SetLetterKey('d', [] {
            if (AidsShown())
                ToggleDangerZone();
            else
                TheTimedNotice().Show("The match's aids are off for both sides");
        });
        return;
    }
    SetAidsShown(AidsAtStart(options_, settings_.stored.aids,
                             computer_ && (computer_->Plays(FRIENDLY) || computer_->Plays(ENEMY))));
    sdl_.SetLetterKey('a', [this] {
        SetAidsShown(!AidsShown());
        settings_.store.SetAids(AidsShown());
        TheTimedNotice().Show(AidsShown() ? "Aids on. A hides them, D: danger zone"
                                          : "Aids off. A shows them");
    });
    sdl_.SetLetterKey('d', [] { ToggleDangerZone(); });
}

// After every shown frame: the lines over the picture, and the end of the source.
void WindowMatch::AfterShownFrame(FrameSource& from) {
    // A match watched rather than played at this keyboard (the network's other side, a
    // replay) is shown while another window has the focus; a hotseat match is not.
    sdl_.SetPresentWhileInactive(from.Watched());
    // The lines of the program's own go at the bottom, where the panels and menus are not.
    if (network_) SetNotice(NoticePlace::Bottom, network_->WaitingLine());
    if (replay_) {
        SetNotice(NoticePlace::Bottom, replay_->AtEnd()    ? "Replay ended. Escape closes"
                                       : replay_->Paused() ? "Replay paused. Space goes on"
                                                           : "Replay");
        if (replay_->JustEnded()) {
            std::fprintf(stderr,
                         "valdren: the replay reached the end of the record at frame %lld: %s\n",
                         static_cast<long long>(progress_.frames), MatchSummary(progress_).c_str());
        }
    }
    if (continued_ && !resumeSaid_ && continued_->CaughtUp()) {
        std::string against;
        if (computer_ && (computer_->Plays(FRIENDLY) || computer_->Plays(ENEMY))) {
            against = "; the computer plays " + DescribeComputer(computer_->Settings());
        }
        std::fprintf(stderr, "valdren: resumed the match of %s at frame %lld (turn %d)%s\n",
                     continuedPath_.c_str(), static_cast<long long>(progress_.frames),
                     progress_.turn, against.c_str());
        resumeSaid_ = true;
    }
    recordFailure_.AfterShownFrame(recorder_, progress_.turn);
    if (from.Finished() && Tavrik.window && !closing_) {
        closing_ = true;
        const std::string message = from.FinishMessage();
        if (!message.empty()) {
            platform::Host().MessageBox(Tavrik.window, message.c_str(), "Valdren", win::MB_OK);
        }
        platform::Host().DestroyWindow(Tavrik.window);
    }
}

// Once a continued record is caught up: the options given override the computer's part the
// record gave, saying so, and the record keeps what holds from here (a record without a part
// goes on as the options say, as it always did).
void WindowMatch::ContinueComputer() {
    const ComputerSettings recorded = computer_->Settings();
    if (!computerRecorded_) {
        recorder_.RecordComputer(RecordedPart(recorded));
        return;
    }
    const ComputerSettings wanted = OverriddenBy(options_, recorded);
    if (SameComputer(wanted, recorded)) return;
    std::fprintf(
        stderr, "valdren: the record's computer played %s; as the command line asks, it plays %s\n",
        DescribeComputer(recorded).c_str(), DescribeComputer(wanted).c_str());
    computer_->Adopt(wanted);
    recorder_.RecordComputer(RecordedPart(wanted));
}

int WindowMatch::Finish(int code) {
    const bool endedBadly = network_ && network_->EndedBadly();
    TheFrameDriver().Reset();
    computer_.reset();
    source_.reset();  // a network match says goodbye and releases ENet here
    network_ = nullptr;
    replay_ = nullptr;
    continued_ = nullptr;
    recorder_.Finish();
    return endedBadly ? 1 : code;
}

}  // namespace app
