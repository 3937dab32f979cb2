// Start-up and shutdown of the engine: the window, the display, the sound device. Each step
// records its progress in the status code; the first failure stops start-up and is reported
// later by the entry point.
#include "debug_log.h"
#include "windx.h"

using namespace win;

WinDX::WinDX() = default;

bool WinDX::Initialize(int wantedFullscreen, int xres, int yres) {
    wantFullscreen = wantedFullscreen;
    wantWidth = xres;
    wantHeight = yres;
    DebugLog.Open("debug.txt");
    DebugLog.Write("WindowsDX: Initialization started.\n", "");
    if (!StartWindow()) return false;
    if (!StartDisplay()) return false;
    if (!StartSound()) return false;
    DebugLog.Write("WindowsDX: Initialization finished OK.\n", "");
    return true;
}

bool WinDX::StartWindow() {
    return RegisterWindowClass() && ChooseWindowSize() && CreateMainWindow() && ShowMainWindow();
}

bool WinDX::RegisterWindowClass() {
    platform::WindowClass windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.procedure = WindowProc;
    windowClass.instance = instance;
    windowClass.cursor = IDC_ARROW;
    windowClass.background = BLACK_BRUSH;
    windowClass.menuName = "Menu";
    windowClass.className = "Tavrik";
    if (!platform::Host().RegisterClass(windowClass)) {
        status = INITCLASS_FAILED;
        return false;
    }
    status = INITCLASS_OK;
    return true;
}

// The picture's size: the wanted one in full screen; in a window the wanted one (the screen's
// where none is given), which must fit on the 16-bit screen.
bool WinDX::ChooseWindowSize() {
    platform::Platform& host = platform::Host();
    screenDepth = host.ScreenBitsPerPixel();
    if (screenDepth != 16) {
        status = BPP_FAILED;
        return false;
    }
    screenWidth = host.ScreenWidth();
    screenHeight = host.ScreenHeight();
    fullscreen = wantFullscreen;
    if (fullscreen == 1) {
        width = wantWidth;
        height = wantHeight;
    } else {
        if (wantWidth > screenWidth || wantHeight > screenHeight) {
            status = REQSIZE_FAILED;
            return false;
        }
        width = wantWidth > 0 ? wantWidth : screenWidth;
        height = wantHeight > 0 ? wantHeight : screenHeight;
    }
    clipLeft = 0;
    clipTop = 0;
    clipRight = width - 1;
    clipBottom = height - 1;
    return true;
}

// A throw-away window shows how large the frame around the client area is, so that the real
// window can be made with a client area of exactly the wanted size: centred on the screen, or
// at its corner in full screen.
bool WinDX::CreateMainWindow() {
    platform::Platform& host = platform::Host();
    platform::WindowRequest request;
    request.exStyle = WS_EX_APPWINDOW;
    request.className = "Tavrik";
    request.title = "";
    request.style = fullscreen == 1 ? WS_POPUP : WS_SYSMENU;
    request.width = width;
    request.height = height;
    request.instance = instance;
    const platform::WindowHandle temporary = host.CreateWindow(request);
    if (!temporary) {
        status = INITWINTEMP_FAILED;
        return false;
    }
    status = INITWINTEMP_OK;
    int clientW = 0, clientH = 0;
    host.GetClientSize(temporary, &clientW, &clientH);

    request.width = 2 * width - clientW;
    request.height = 2 * height - clientH;
    if (fullscreen == 1) {
        request.x = 0;
        request.y = 0;
    } else {
        request.x = screenWidth / 2 - request.width / 2;
        request.y = screenHeight / 2 - request.height / 2;
    }
    window = host.CreateWindow(request);
    if (!window) {
        status = INITWINREAL_FAILED;
        return false;
    }
    status = INITWINREAL_OK;
    return true;
}

bool WinDX::ShowMainWindow() {
    platform::Platform& host = platform::Host();
    host.ShowWindow(window, showCommand);
    if (!host.UpdateWindow(window)) {
        status = SHOWWIN_FAILED;
        return false;
    }
    status = SHOWWIN_OK;
    return true;
}

bool WinDX::StartDisplay() {
    if (!platform::Host().CreateDisplay(&directDraw)) {
        directDraw = nullptr;
        status = DDSTART_FAILED;
        return false;
    }
    status = DDSTART_OK;
    const unsigned level = fullscreen == 1 ? (DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN) : DDSCL_NORMAL;
    if (directDraw->SetCooperativeLevel(window, level) != DD_OK) {
        status = DDSETLEVEL_FAILED;
        return false;
    }
    status = DDSETLEVEL_OK;
    if (!CreateSurface()) return false;
    keyCount = 0;
    return true;
}

bool WinDX::StartSound() {
    soundReady = false;
    if (!platform::Host().CreateSoundDevice(&directSound)) {
        directSound = nullptr;
        status = SOUNDINIT_FAILED;
        return false;
    }
    if (directSound->SetCooperativeLevel(window, DSSCL_NORMAL) != DD_OK) {
        directSound->Release();
        directSound = nullptr;
        status = SOUNDCOOP_FAILED;
        return false;
    }
    soundReady = true;
    return true;
}

bool WinDX::CleanUp() {
    if (back) back->Release();
    back = nullptr;
    if (primary) primary->Release();
    primary = nullptr;
    if (directDraw) directDraw->Release();
    directDraw = nullptr;
    return true;
}
