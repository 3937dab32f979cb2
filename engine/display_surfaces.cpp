// The two display surfaces, the pixel format read back from them, and the per-frame lock,
// clear, unlock and presentation.
#include <cstring>

#include "debug_log.h"
#include "draw_routines.h"
#include "pixel_format.h"
#include "windx.h"

using namespace win;

namespace {

struct PrimaryFailure {
    HResult code;
    const char* line;
};

constexpr PrimaryFailure kPrimaryFailures[] = {
    {DDERR_OUTOFMEMORY, "<WinDX::CreateSurface> Out of Memory\n"},
    {DDERR_INVALIDPARAMS, "<WinDX::CreateSurface> Invalid Params\n"},
    {DDERR_INCOMPATIBLEPRIMARY, "<WinDX::CreateSurface> Incompatible Primary\n"},
    {DDERR_INVALIDCAPS, "<WinDX::CreateSurface> Invalid Caps\n"},
    {DDERR_INVALIDOBJECT, "<WinDX::CreateSurface> Invalid Object\n"},
    {DDERR_INVALIDPIXELFORMAT, "<WinDX::CreateSurface> Invalid Pixel Format\n"},
    {DDERR_NOALPHAHW, "<WinDX::CreateSurface> No Alpha HW\n"},
    {DDERR_NOCOOPERATIVELEVELSET, "<WinDX::CreateSurface> No Cooperate Level Set\n"},
    {DDERR_NOEXCLUSIVEMODE, "<WinDX::CreateSurface> No Exclusive Mode\n"},
    {DDERR_NOFLIPHW, "<WinDX::CreateSurface> No Flip HW\n"},
    {DDERR_NOZBUFFERHW, "<WinDX::CreateSurface> No Z-Buffer HW\n"},
    {DDERR_OUTOFVIDEOMEMORY, "<WinDX::CreateSurface> Out Of Video Memory\n"},
    {DDERR_NODIRECTDRAWHW, "<WinDX::CreateSurface> No Direct Draw HW\n"},
    {DDERR_PRIMARYSURFACEALREADYEXISTS, "<WinDX::CreateSurface> Primary Surface Already Exists\n"},
    {DDERR_NOEMULATION, "<WinDX::CreateSurface> No Emulation\n"},
};

// A code that is not in the table logs nothing.
void LogPrimaryRefusal(HResult result) {
    for (const PrimaryFailure& failure : kPrimaryFailures) {
        if (failure.code == result) DebugLog.Write(failure.line, "");
    }
}

// The flags say which fields of the request count, so a caller that sets a size or a buffer count
// must name it there.
platform::SurfaceDesc Request(unsigned flags, unsigned caps) {
    platform::SurfaceDesc desc;
    desc.flags = flags;
    desc.caps = caps;
    return desc;
}

}  // namespace

// The primary surface as requested, else the same without video memory. Only the full-screen
// start logs why its first request was refused.
bool WinDX::CreatePrimary(platform::SurfaceDesc request, bool logRefusal) {
    // Both attempts write to primary, which is set to null after a failure because CreateSurface
    // and ViewUpdate test it. The request is passed by value, so dropping the video memory flag
    // does not reach the caller.
    HResult result = directDraw->CreateSurface(request, &primary);
    if (result != DD_OK) {
        primary = nullptr;
        if (logRefusal) LogPrimaryRefusal(result);
        request.caps &= ~DDSCAPS_VIDEOMEMORY;
        result = directDraw->CreateSurface(request, &primary);
    }
    if (result != DD_OK) {
        primary = nullptr;
        status = FRONTSURFACE_FAILED;
        return false;
    }
    status = FRONTSURFACE_OK;
    return true;
}

// The display mode comes first, because a primary surface takes its size and pixel format from the
// mode in force.
bool WinDX::CreateFlippingSurfaces() {
    if (directDraw->SetDisplayMode(width, height, screenDepth) != DD_OK) {
        status = SETMODE_FAILED;
        return false;
    }
    status = SETMODE_OK;

    platform::SurfaceDesc request = Request(DDSD_CAPS | DDSD_BACKBUFFERCOUNT,
                                            DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX);
    request.backBufferCount = 1;
    // Its second request drops video memory, which the first did not ask for either.
    if (!CreatePrimary(request, true)) return false;
    // The back buffer was made together with the primary as one flipping chain, so it is fetched
    // here and not created.
    if (primary->GetAttachedSurface(DDSCAPS_BACKBUFFER, &back) != DD_OK) {
        back = nullptr;
        status = BACKSURFACE_FAILED;
        return false;
    }
    return true;
}

bool WinDX::CreateWindowedSurfaces() {
    if (!CreatePrimary(Request(DDSD_CAPS, DDSCAPS_PRIMARYSURFACE | DDSCAPS_VIDEOMEMORY), false)) {
        return false;
    }

    // A window cannot flip the screen, so the back buffer is a plain surface that ViewUpdate
    // copies. Unlike a primary, it has no size of its own and must be given one.
    platform::SurfaceDesc request =
        Request(DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH, DDSCAPS_OFFSCREENPLAIN);
    request.width = width;
    request.height = height;
    if (directDraw->CreateSurface(request, &back) != DD_OK &&
        directDraw->CreateSurface(request, &back) != DD_OK) {
        back = nullptr;
        status = BACKSURFACE_FAILED;
        return false;
    }
    return true;
}

// Reads both surfaces without a test, so it may run only after both were created.
void WinDX::LogSurfacePlacement() {
    platform::SurfaceDesc desc;
    primary->GetDesc(&desc);
    DebugLog.Write((desc.caps & DDSCAPS_VIDEOMEMORY) ? "WinDX:: Front Buffer is in video memory.\n"
                                                      : "WinDX:: Front Buffer NOT IN VIDEO MEMORY.\n",
                   "");
    back->GetDesc(&desc);
    DebugLog.Write((desc.caps & DDSCAPS_VIDEOMEMORY) ? "WinDX:: Back Buffer is in video memory.\n"
                                                      : "WinDX:: Back Buffer NOT IN VIDEO MEMORY.\n",
                   "");
    DebugLog.Write((desc.caps & DDSCAPS_BACKBUFFER)
                       ? "WinDX:: Back Buffer is a valid flip (back) buffer.\n"
                       : "WinDX:: Back Buffer NOT A FLIP (BACK) BUFFER.\n",
                   "");
}

// Releases the surfaces it had, so it can be called again. On failure it returns with the status
// left by the step that failed.
bool WinDX::CreateSurface() {
    if (back) back->Release();
    back = nullptr;
    if (primary) primary->Release();
    primary = nullptr;

    if (!(fullscreen == 1 ? CreateFlippingSurfaces() : CreateWindowedSurfaces())) return false;
    status = BACKSURFACE_OK;

    LogSurfacePlacement();
    platform::SurfaceDesc desc;
    back->GetDesc(&desc);
    height = desc.height;
    pitchBytes = desc.pitchBytes;
    // The width becomes the row length in memory, in 16-bit pixels, padding included: a pitch of
    // 1664 bytes gives 832, even if 800 were asked for. ClearBuffer steps from row to row by it.
    width = pitchBytes / 2;
    InstallDrawRoutines16(&drawSlots);
    SetPixelFormat(desc.redMask, desc.greenMask, desc.blueMask);

    int x = 0, y = 0;
    // The screen position of the client area's top left corner, where ViewUpdate puts the windowed
    // picture.
    platform::Host().ClientToScreen(window, &x, &y);
    windowX = x;
    windowY = y;
    // ViewUpdate presents nothing unless active is 1.
    active = 1;
    status = READY;
    return true;
}

// The frame pointer holds only until UnlockBuffer. After false there is nothing to draw on, and
// the caller must skip the frame's drawing.
bool WinDX::LockBuffer() {
    platform::SurfaceDesc desc;
    if (!back || back->Lock(&desc, DDLOCK_WAIT) != DD_OK) {
        status = LOCK_FAILED;
        ReportError();
        return false;
    }
    frame = static_cast<uint16_t*>(desc.memory);
    return true;
}

// Needs the buffer locked. The offset counts pixels and the length counts bytes: with a width of
// 832, row 2 starts at pixel 1664 and 1664 bytes are cleared.
void WinDX::ClearBuffer() {
    for (int row = 0; row < height; ++row) {
        std::memset(frame + static_cast<size_t>(row) * width, 0, static_cast<size_t>(pitchBytes));
    }
}

bool WinDX::UnlockBuffer() {
    if (back) back->Unlock();
    return true;
}

// False means the picture was not shown and the surfaces may still be busy or lost. A frame
// skipped because the window is inactive or in the background counts as true.
bool WinDX::ViewUpdate() {
    platform::Platform& host = platform::Host();
    if (active != 1 || host.ForegroundWindow() != window || !primary || !back) {
        host.SkipPresentation();
        return true;
    }
    if (fullscreen == 1) {
        // Flipping swaps the two buffers, so the back buffer then holds an older picture and the
        // next frame must be drawn whole.
        primary->Flip(DDFLIP_WAIT);
        if (primary->IsLost() == DDERR_SURFACELOST) primary->Restore();
        return true;
    }
    // Copies the whole back buffer with no transparent colour, so black pixels are copied too.
    const HResult result = primary->BltFast(windowX, windowY, back,
                                            DDBLTFAST_NOCOLORKEY | DDBLTFAST_WAIT);
    if (result == DD_OK) return true;
    if (result == DDERR_WASSTILLDRAWING) return false;
    if (result == DDERR_SURFACELOST) {
        host.MessageBox(window, "<WinDX::ViewUpdate> Error: Surface Lost", "", MB_OK);
        // Restoring gives the surfaces their memory back but not their contents, so the picture
        // returns only with a later frame.
        if (primary->Restore() != DD_OK) return false;
        return back->Restore() == DD_OK;
    }
    return true;
}
