// The program: the command line, then either a run without a window (--headless) or the match
// in the window: SDL's backend as the options and the kept settings ask, the match composed
// around the game (window_match.h), and the engine's loop with the game's set-up and frame.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "editor_program.h"
#include "editor_start.h"
#include "game_state.h"
#include "headless_runs.h"
#include "kept_settings.h"
#include "launch.h"
#include "match_start.h"
#include "scenario_play.h"
#include "platform/sdl/sdl_platform.h"
#include "valdren_icon.h"
#include "window_match.h"
#include "windx.h"

namespace {

// Runs before the global objects are constructed (glibc hands constructors the program's
// arguments), because the log object creates debug.txt as it is constructed: --help, a bad
// option, a missing game folder or a bad record must end the program before anything is
// written, and the game folder must be the working directory before the log is opened in it.
// A copy of the program started to show a message box does only that.
// A browser page hands constructors no arguments: there the page has made the game folder the
// working directory before the globals, and main prepares the match.
#ifndef __EMSCRIPTEN__
__attribute__((constructor(101))) void PrepareBeforeGlobals(int argc, char** argv, char**) {
    platform::SdlPlatform::RunMessageBoxHelperIfAsked(argc, argv);
    app::PrepareMatch(app::PrepareLaunch(argc, argv).options);
}
#endif

// VALDREN_FRAME_TIMES=N (a whole number from 1 to 100000) reports on standard error how long
// the program works on each frame, after every N frames: the figure compared between the
// desktop and the browser build. Anything else measures nothing.
int FrameWorkReportFrames() {
    const char* value = std::getenv("VALDREN_FRAME_TIMES");
    if (!value || !*value) return 0;
    char* end = nullptr;
    const long frames = std::strtol(value, &end, 10);
    if (*end || frames < 1 || frames > 100000) {
        std::fprintf(stderr, "valdren: VALDREN_FRAME_TIMES=%s is not a number of frames from 1 "
                             "to 100000; no frame times are reported\n", value);
        return 0;
    }
    return static_cast<int>(frames);
}

platform::PresentationSettings Presentation(const app::Options& options) {
    platform::PresentationSettings presentation;
    presentation.renderer = options.renderer == app::RendererOption::Accelerated
                                ? platform::RendererChoice::Accelerated
                            : options.renderer == app::RendererOption::Software
                                ? platform::RendererChoice::Software
                                : platform::RendererChoice::Auto;
    presentation.scaleMode = options.scaleMode == app::ScaleModeOption::Integer
                                 ? platform::ScaleMode::Integer
                                 : platform::ScaleMode::Fit;
    presentation.scale = options.scale;
    return presentation;
}

}  // namespace

int main(int argc, char** argv) {
    platform::SdlPlatform::RunMessageBoxHelperIfAsked(argc, argv);
    const app::Launch& launch = app::PrepareLaunch(argc, argv);  // done before the globals
#ifdef __EMSCRIPTEN__
    app::PrepareMatch(launch.options);
#endif
    const app::Options& options = launch.options;
    const app::MatchStart& start = app::TheMatchStart();
    if (options.headless) return app::RunHeadless(options, start);

    platform::SdlPlatform sdl;
    sdl.SetApplicationName("Valdren", "valdren");
    sdl.SetIcon(kValdrenIcon, kValdrenIconSize);
    app::KeptSettings settings;
    app::Options run = options;
    settings.ApplyTo(&run);
    platform::PresentationSettings presentation = Presentation(run);
#ifndef __EMSCRIPTEN__
    // A page may take the full screen only when the player asks, with a click or a key.
    presentation.fullScreen = settings.stored.fullScreen;
#endif
    sdl.SetPresentation(presentation);
    sdl.SetFrameWorkReport(FrameWorkReportFrames());
    platform::SetHost(&sdl);
    sdl.SetFullScreenChanged([&settings](bool on) { settings.store.SetFullScreen(on); });

    // The editor (--edit) runs on its own: no match is recorded, the play-tests neither.
    app::WindowMatch match(sdl, settings, options);
    if (options.edit) {
        EditorStart editing;
        std::string reason;
        if (!app::MakeEditorStart(options.editName, &editing, &reason)) {
            std::fprintf(stderr, "valdren: %s\n", reason.c_str());
            return 1;
        }
        OpenEditorAtSetup(editing);
    } else {
        if (!match.Build(start)) return 1;
        // The page keeps no scenario folders yet: there the editor waits for the browser's
        // storage.
#ifndef __EMSCRIPTEN__
        if (!options.Networked() && options.replayFile.empty() && !options.continueMatch) {
            OfferEditorOnHelpScreen([](EditorStart* editing) {
                std::string reason;
                const size_t current = static_cast<size_t>(CurrentScenario);
                return app::MakeEditorStart(MatchScenarios()[current].name, editing, &reason);
            });
        }
#endif
    }

    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    // The engine's loop runs the game's set-up and frames.
    RegisterLoopCallbacks({ProgramSetup, ProgramFrame, ProgramMayClose});
    const int code = WinMain(reinterpret_cast<platform::InstanceHandle>(&sdl), 0,
                             commandLine.data(), win::SW_SHOWNORMAL);
    // A window the player resized to another multiple of the picture opens at that size next;
    // a window the screen kept smaller than asked is no change of the player's.
    const int scale = sdl.WindowScale();
    if (scale > 0 && scale != sdl.OpeningScale()) settings.store.SetScale(scale);
    return match.Finish(code);
}
