// The program's entry point, its main loop and the engine's window procedure.
#include <cstdio>

#include "pointer.h"
#include "windx.h"

using namespace win;

namespace {

// Plain data, so that it is in place before any global object is made.
constinit LoopCallbacks g_loop;

// The pointer messages: position first, then the button the message is about.
void RecordPointer(unsigned message, intptr_t position) {
    Pointer.x = static_cast<int16_t>(position & 0xFFFF);
    Pointer.y = static_cast<int16_t>((position >> 16) & 0xFFFF);
    ++Pointer.events;
    switch (message) {
        case WM_LBUTTONDOWN: Pointer.left = 1; break;
        case WM_LBUTTONUP: Pointer.left = 0; break;
        case WM_RBUTTONDOWN: Pointer.right = 1; break;
        case WM_RBUTTONUP: Pointer.right = 0; break;
        default: break;
    }
}

}  // namespace

void RegisterLoopCallbacks(const LoopCallbacks& callbacks) {
    g_loop = callbacks;
}

int WinMain(platform::InstanceHandle instance, platform::InstanceHandle, char*, int showCommand) {
    if (!g_loop.setup || !g_loop.frame) {
        std::fputs("Tavrik: no set-up and frame registered with the loop\n", stderr);
        return 1;
    }
    const LoopCallbacks loop = g_loop;  // what runs is fixed for the whole of this run
    platform::Platform& host = platform::Host();
    Tavrik.instance = instance;
    Tavrik.showCommand = showCommand;

    loop.setup();
    if (Tavrik.status != READY) {
        Tavrik.ReportError();
        // Without a back buffer no frame can be drawn, and there may be no window to close.
        if (!Tavrik.back) {
            Tavrik.CleanUp();
            return 1;
        }
    }

    platform::Message message;
    for (;;) {
        if (host.PeekMessage(&message)) {
            if (message.message == WM_QUIT) break;
            host.TranslateMessage(message);
            host.DispatchMessage(message);
        } else {
            loop.frame();
        }
    }
    Tavrik.CleanUp();
    return static_cast<int>(message.param1);
}

intptr_t WindowProc(platform::WindowHandle window, unsigned message, uintptr_t param1,
                    intptr_t param2) {
    platform::Platform& host = platform::Host();
    switch (message) {
        case WM_DESTROY:
            host.PostQuitMessage(0);
            break;
        case WM_MOVE:
            Tavrik.windowX = static_cast<int32_t>(param2 & 0xFFFF);
            Tavrik.windowY = static_cast<int32_t>((param2 >> 16) & 0xFFFF);
            break;
        case WM_SETFOCUS:
            if (Tavrik.status == READY) {
                Tavrik.active = 1;
                Tavrik.ViewUpdate();
            }
            break;
        case WM_KILLFOCUS:
            Tavrik.active = 0;
            break;
        case WM_CLOSE:
            if (!g_loop.mayClose || g_loop.mayClose()) host.DestroyWindow(window);
            break;
        case WM_ACTIVATEAPP:
            Tavrik.active = static_cast<int32_t>(param1);
            break;
        case WM_KEYDOWN:
            Tavrik.keyState[param1 & 0xFF] = 1;
            break;
        case WM_KEYUP:
            Tavrik.keyState[param1 & 0xFF] = 0;
            break;
        case WM_CHAR:
            Tavrik.AddKey(static_cast<char>(param1 & 0xFF));
            break;
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
            RecordPointer(message, param2);
            break;
        default:
            break;
    }
    return host.DefWindowProc(window, message, param1, param2);
}
