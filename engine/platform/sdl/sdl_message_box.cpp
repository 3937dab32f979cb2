// Message boxes in a helper process: the program's own executable started again with a marker
// argument. SDL's box blocks its caller and ignores signals (on X11 it even forks a process of
// its own), so shown in place it would keep a SIGTERM waiting and outlive a SIGKILL. From a
// helper, the program keeps reading its own events while the box is up, and the helper dies
// with it: it is told by the kernel when its parent ends, and then kills its process group.
#include <SDL.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/sdl/sdl_platform.h"

namespace platform {

namespace {

constexpr const char* kHelperMarker = "--tavrik-message-box";
// Empty: boxes are shown in place. Set from a constructor that runs before this file's globals
// are constructed, so made on first use: a plain global would be constructed empty afterwards,
// losing the setting and leaking the text set.
std::string& HelperProgram() {
    static std::string* program = new std::string;
    return *program;
}

void ShowOrPrint(const char* caption, const char* text) {
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption, text, nullptr) != 0) {
        // No display to show it on: the terminal is the only place left for the message.
        std::fprintf(stderr, "%s: %s\n", caption, text);
    }
}

extern "C" void KillHelperGroup(int) { kill(0, SIGKILL); }

// Starts the helper in a process group of its own; -1 when it cannot be started.
pid_t SpawnHelper(const char* caption, const char* text) {
#ifdef __EMSCRIPTEN__
    // A browser page has no processes; the box is shown in the page's own way.
    (void)caption;
    (void)text;
    return -1;
#else
    const char* argv[] = {HelperProgram().c_str(), kHelperMarker, caption, text, nullptr};
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid > 0) setpgid(pid, pid);  // both sides, so the group exists whichever runs first
    if (pid != 0) return pid;
    // Only async-signal-safe calls until exec: the parent may have other threads.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(0);
    setpgid(0, 0);
    execv(argv[0], const_cast<char* const*>(argv));
    _exit(127);
#endif
}

bool IsInputEvent(uint32_t type) {
    switch (type) {  // pads plugged in or out while the box is up still count
        case SDL_JOYDEVICEADDED: case SDL_JOYDEVICEREMOVED: case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED: case SDL_CONTROLLERDEVICEREMAPPED: return false;
        default: return type >= SDL_KEYDOWN && type < SDL_CLIPBOARDUPDATE;  // keys, mouse, pads, touch
    }
}

}  // namespace

void SdlPlatform::RunMessageBoxHelperIfAsked(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], kHelperMarker) == 0) {
        // Ending by a signal (the parent's death included) takes SDL's own box process along.
        struct sigaction action {};
        action.sa_handler = KillHelperGroup;
        for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &action, nullptr);
        ShowOrPrint(argv[2], argv[3]);
        _exit(0);
    }
    HelperProgram() = "/proc/self/exe";
}

void SdlPlatform::UseMessageBoxHelper(const char* program) {
    HelperProgram() = program ? program : "";
}

int SdlPlatform::MessageBox(WindowHandle, const char* text, const char* caption, unsigned) {
    TellMessageBoxWatchers();
    if (closing_) {
        // The program is ending: nobody is left to answer a box.
        std::fprintf(stderr, "%s: %s\n", caption, text);
        return 1;
    }
    const pid_t helper = HelperProgram().empty() ? -1 : SpawnHelper(caption, text);
    if (helper < 0) {
        ShowOrPrint(caption, text);
        return 1;
    }
    // The box is modal: the program's own window gets no input while it is up, but a close
    // request (the close button, SIGTERM, SIGINT) takes the box away and ends the program as
    // the close path does.
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(helper, &status, WNOHANG);
        if (done == helper || (done < 0 && errno != EINTR)) break;
        if (videoReady_ && CloseRequestedDuringBox()) {
            kill(-helper, SIGKILL);
            kill(helper, SIGKILL);  // in case it has not reached its group yet
            while (waitpid(helper, &status, 0) < 0 && errno == EINTR) {}
            closing_ = true;
            if (mainWindow_) {
                Queue(mainWindow_, win::WM_CLOSE);
            } else {
                PostQuitMessage(0);
            }
            break;
        }
        SDL_Delay(10);
    }
    return 1;
}

bool SdlPlatform::CloseRequestedDuringBox() {
    SDL_PumpEvents();
    bool close = false;
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        if (event.type == SDL_QUIT) {
            close = true;
        } else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) {
            close = true;
        } else if (!IsInputEvent(event.type)) {
            Translate(event);  // moves, focus and the like are delivered after the box
        }
    }
    return close;
}

}  // namespace platform
