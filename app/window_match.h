// The match played in the window, composed from the options: where its frames' input comes from
// (live play with the computer player in front of it, a record continued, a replay, the
// network), who watches the frames stepped (the recorder, the match's progress, the sound) and
// what the program shows and says beside the game after each shown frame. Built before the
// engine's loop runs, finished after it.
#pragma once

#include <memory>
#include <string>

#include "computer_source.h"
#include "frame_driver.h"
#include "kept_settings.h"
#include "match_progress.h"
#include "match_recorder.h"
#include "battle_sound.h"
#include "match_start.h"
#include "net_match.h"
#include "options.h"
#include "platform/sdl/sdl_platform.h"
#include "record_sources.h"

namespace app {

class WindowMatch {
  public:
    WindowMatch(platform::SdlPlatform& sdl, KeptSettings& settings, const Options& options);
    WindowMatch(const WindowMatch&) = delete;
    WindowMatch& operator=(const WindowMatch&) = delete;

    // Hands the game's frame driver the match's source and observers, and the backend the mute
    // key; false, after saying why, when the network match cannot start.
    bool Build(const MatchStart& start);
    // After the engine's loop has ended with `code`: the match let go (a network match says
    // goodbye there) and its record finished. Returns the program's exit code.
    int Finish(int code);

  private:
    // The source, and the recorder where the match is recorded; false when the network
    // match cannot start.
    bool BuildSource(const MatchStart& start);
    // The computer player sits in front of live play or a continued match, so that F2 can hand
    // a side over in any hotseat match; a record caught up passes it untouched.
    void PutComputerInFront();
    void AddSound();
    void AddAids();
    void AfterShownFrame(FrameSource& from);
    void ContinueComputer();

    platform::SdlPlatform& sdl_;
    KeptSettings& settings_;
    const Options& options_;

    std::unique_ptr<FrameSource> source_;
    // What source_ is, where the program needs more of it than a source's part.
    net::NetMatch* network_ = nullptr;
    ReplaySource* replay_ = nullptr;
    ContinueSource* continued_ = nullptr;
    std::string continuedPath_;
    bool resumeSaid_ = false;
    LiveSource live_;
    std::unique_ptr<ComputerSource> computer_;
    bool computerRecorded_ = false;  // the continued record gave the computer's part
    MatchRecorder recorder_;
    MatchProgress progress_;
    RecordFailureNotice recordFailure_;
    MatchSound sound_;
    bool closing_ = false;
};

}  // namespace app
