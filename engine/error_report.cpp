// Turning a status code into the engine's report: one message box and one log line.
#include <cstdio>
#include <string>

#include "debug_log.h"
#include "windx.h"

namespace {

// Shared by the rows for window class, window creation and window showing failures, so a change of
// wording here reaches each of them.
constexpr const char* kWindowsAdvice =
    "Are you using Windows 98/2000/NT? Tavrik requires one of these. Still having trouble? "
    "Please report error and system configuration.";
constexpr const char* kDirectXAdvice =
    "Are you using DirectX SDK 3.1 or 8.1? Tavrik requires one of these. Still having trouble? "
    "Please report error and system configuration.";
// Stands in, with the advice below, for a status that has no row in kReports, so the lookups
// return printable text and never null.
constexpr const char* kUnregisteredTitle = "Error: UNREGISTERED";
constexpr const char* kUnregisteredAdvice = "Unregistered error with Tavrik. Please report.";

// One row pairs a status code with its two texts. The pointers refer to string literals, which
// live as long as the program, so the lookups can hand them out and nobody frees them.
struct Report {
    int32_t code;
    const char* title;
    const char* advice;
};

// A new failure code needs a row here, or it is reported as unregistered. Row order matters only
// if a code appears twice: the first row then wins.
constexpr Report kReports[] = {
    {NO_INIT, "Error: NO_INIT (User did not initialize Tavrik)",
     "You must start Tavrik by calling:\n  Tavrik.Initialize (fullscreen, xres, yres)\n\nfrom "
     "the initialize() function. See documentation for starting Tavrik."},
    {INITCLASS_FAILED, "Error: INITCLASS_FAILED (Cannot Initialize Window Class)", kWindowsAdvice},
    {INITWINTEMP_FAILED, "Error: INITWINTEMP_FAILED (Cannot Initialize Temp Window)",
     kWindowsAdvice},
    {INITWINREAL_FAILED, "Error: INITWINREAL_FAILED (Cannot Initialize Main Window)",
     kWindowsAdvice},
    {SHOWWIN_FAILED, "Error: SHOWWIN_FAILED (Unable to show Main Window)", kWindowsAdvice},
    {DDSTART_FAILED, "Error: DDSTART_FAILED (Unable to start DirectX)", kDirectXAdvice},
    {DDSETLEVEL_FAILED, "Error: DDSETLEVEL_FAILED (Unable to set DirectX Cooperative Level)",
     kDirectXAdvice},
    {SETMODE_FAILED, "Error: SETMODE_FAILED (Unable to set screen mode)", kDirectXAdvice},
    {FRONTSURFACE_FAILED, "Error: FRONTSURFACE_FAILED (Unable to create primary surface)",
     kDirectXAdvice},
    {BACKSURFACE_FAILED, "Error: BACKSURFACE_FAILED (Unable to create secondary surface)",
     kDirectXAdvice},
    {REQSIZE_FAILED, "Error: REQSIZE_FAILED (Requested size too large)",
     "The requested game size must be smaller than the current screen settings. Reduce "
     "requested size to less than the screen size or use fullscreen mode.\n\nIf you are unsure "
     "of screen size initialize Tavrik as follows:\n\nTavrik.Initialize (false, 700, 500);"},
    {BPP_FAILED, "Error: BPP_FAILED (Screen depth not supported)",
     "Tavrik supports 16-bit screen depths ONLY!\n\nPlease adjust your screen depth to 16-bit as "
     "follows:\n- Right click on desktop\n- Select Properties\n- Goto Settings Tab\n- Select High "
     "Color (16-bit)"},
    {SOUNDINIT_FAILED, "Error: SOUNDINIT_FAILED (Unable to initialize Direct Sound)",
     "Tavrik unable to initialize sound. Is sound card installed and working?"},
    {SOUNDCOOP_FAILED,
     "Error: SOUNDCOOP_FAILED (Unable to set Direct Sound Cooperative Level",
     "Tavrik unable to set Direct Sound cooperative level. Is sound card installed and working?"},
    {IMAGEUSE_FAILED, "Error: IMAGEUSE_FAILED (Image used incorrectly)",
     "Purpose of image on load does not match its use. Images loaded with DRAW_ALPHA must be "
     "drawn with DrawAlpha. Images loaded with DRAW_MASKED must be drawn with DrawMasked. Etc."},
};

// Scans the table from the top and returns a pointer into it, or null when no row has the code;
// callers must test for null before reading a text.
const Report* Find(int32_t status) {
    for (const Report& report : kReports) {
        if (report.code == status) return &report;
    }
    return nullptr;
}

}  // namespace

const char* StatusTitle(int32_t status) {
    const Report* report = Find(status);
    return report ? report->title : kUnregisteredTitle;
}

const char* StatusAdvice(int32_t status) {
    const Report* report = Find(status);
    return report ? report->advice : kUnregisteredAdvice;
}

// Works from the status member alone, so the failing step must have set it before this runs.
void WinDX::ReportError() {
    const char* title = StatusTitle(status);
    const std::string text =
        std::string("Unable to start Tavrik.\n\n") + title + "\n\n" + StatusAdvice(status);
    // Passes 0 rather than the main window, since a failure such as BPP_FAILED is reached before
    // that window is created.
    platform::Host().MessageBox(0, text.c_str(), "Tavrik", win::MB_OK);
    // The sound system's own reason, where it gave one, follows the report's texts: the box says
    // only that the device failed.
    std::string reason;
    if (status == SOUNDINIT_FAILED || status == SOUNDCOOP_FAILED) {
        reason = platform::Host().SoundFailure();
    }
    // With SOUNDINIT_FAILED and a reason of "no device", the line reads "Tavrik Error:
    // SOUNDINIT_FAILED (Unable to initialize Direct Sound) - no device"; without a reason it ends
    // after the title. The advice goes only to the box.
    const std::string line =
        std::string("Tavrik ") + title + (reason.empty() ? "" : " - " + reason) + "\n";
    DebugLog.Write(line.c_str(), "");
    if (!reason.empty()) std::fputs(line.c_str(), stderr);
}

// Stores the code first because ReportError reads it from status. The code stays there afterwards,
// and control returns to the caller: DrawClipped, for one, then returns 0 without drawing.
void WinDX::RaiseError(int32_t code) {
    status = code;
    ReportError();
}
