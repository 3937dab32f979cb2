// The SDL backend's display objects, shared by its source files only: a back buffer in memory,
// the window's picture (an SDL renderer and streaming texture) and the display that makes them.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/frame_change.h"
#include "platform/platform.h"

namespace platform {

class SdlPlatform;

// A 16-bit back buffer in ordinary memory, locked by handing out its pointer.
class SdlBackBuffer : public Surface {
public:
    SdlBackBuffer(int width, int height, unsigned caps);
    ~SdlBackBuffer() override { *alive_ = nullptr; }

    win::HResult GetDesc(SurfaceDesc* desc) override;
    win::HResult Lock(SurfaceDesc* desc, unsigned flags) override;
    win::HResult Unlock() override;
    win::HResult GetAttachedSurface(unsigned caps, Surface** out) override;
    win::HResult Flip(unsigned flags) override;
    win::HResult IsLost() override;
    win::HResult Restore() override;
    win::HResult BltFast(int x, int y, Surface* source, unsigned flags) override;
    void Release() override;

    const uint16_t* pixels() const { return pixels_.data(); }
    int width() const { return width_; }
    int height() const { return height_; }
    // Points at this buffer while it lives, then at null: a primary that presented it keeps
    // this to present it again without outliving it.
    std::shared_ptr<const SdlBackBuffer* const> Liveness() const { return alive_; }

private:
    int width_, height_;
    unsigned caps_;
    std::vector<uint16_t> pixels_;
    std::shared_ptr<const SdlBackBuffer*> alive_ = std::make_shared<const SdlBackBuffer*>(this);
};

// The window's picture, shown one of two ways: with a renderer (the back buffer uploaded into a
// streaming texture), or, without one, blitted into SDL's window framebuffer, which loads no GL
// at all. Either way the picture keeps its proportions in a window of any size, with black bars,
// and an unchanged frame is not presented again. What hangs on the window (renderer, texture,
// window surface) is let go (ReleaseRenderer) before SDL frees the window; the surface object
// itself lives on until the engine releases it.
class SdlPrimary : public Surface {
public:
    // renderer null: the window framebuffer. inVideoMemory: what the surface's caps say.
    SdlPrimary(SdlPlatform* host, SDL_Window* window, SDL_Renderer* renderer, bool inVideoMemory);
    ~SdlPrimary() override;

    void Attach(int width, int height);
    SDL_Window* window() const { return window_; }
    void ReleaseRenderer();
    // The platform is going away before this surface: forget it.
    void Orphan() { host_ = nullptr; }
    // The window shows something else now (exposed, resized, restored): present the next frame
    // even if it is unchanged.
    void Invalidate() { changes_.Invalidate(); }
    // Shows the last frame presented again, at once and whatever the focus: the window system
    // keeps no copy of an uncovered window's pixels, and an inactive game presents nothing.
    void Repaint();
    // Presents the back buffer presented last, as the engine has drawn it since, for a window
    // that presents while it is not in front; false when there is none to present.
    bool PresentLatest();

    win::HResult GetDesc(SurfaceDesc* desc) override;
    win::HResult Lock(SurfaceDesc* desc, unsigned flags) override;
    win::HResult Unlock() override;
    win::HResult GetAttachedSurface(unsigned caps, Surface** out) override;
    win::HResult Flip(unsigned flags) override;
    win::HResult IsLost() override;
    win::HResult Restore() override;
    win::HResult BltFast(int x, int y, Surface* source, unsigned flags) override;
    void Release() override;

private:
    win::HResult Present(const SdlBackBuffer& source);
    win::HResult Show(const uint16_t* pixels, int width, int height);
    win::HResult PresentWithRenderer(const uint16_t* pixels, int width, int height);
    win::HResult PresentToFramebuffer(const uint16_t* pixels, int width, int height);
    bool RendererReset() const;
    void FreeTextures();

    SdlPlatform* host_;
    SDL_Window* window_;
    SDL_Renderer* renderer_;
    bool software_;  // the window framebuffer, no renderer
    bool inVideoMemory_;
    SDL_Texture* texture_ = nullptr;
    SDL_Texture* prescaled_ = nullptr;  // whole-number enlargement, drawn with a linear pass
    int prescale_ = 0;
    int maxTextureSide_ = 4096;  // the renderer's, read once
    SDL_Surface* source_ = nullptr;   // the back buffer's pixels, as an SDL surface
    SDL_Surface* staging_ = nullptr;  // the same in the window's format, for scaling
    FrameChangeDetector changes_;
    std::unique_ptr<SdlBackBuffer> back_;
    std::shared_ptr<const SdlBackBuffer* const> lastSource_;  // the back buffer presented last
};

class SdlDisplay : public Display {
public:
    explicit SdlDisplay(SdlPlatform* host) : host_(host) {}

    win::HResult SetCooperativeLevel(WindowHandle window, unsigned flags) override;
    win::HResult SetDisplayMode(int width, int height, int bitsPerPixel) override;
    win::HResult CreateSurface(const SurfaceDesc& request, Surface** out) override;
    void Release() override;

private:
    win::HResult CreatePrimary(const SurfaceDesc& request, Surface** out);

    SdlPlatform* host_;
    WindowHandle window_ = 0;  // looked up at each use: the window may be gone
    int modeWidth_ = 0, modeHeight_ = 0;
};

}  // namespace platform
