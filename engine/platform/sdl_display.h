// The SDL backend's display objects, shared by its source files only: a back buffer in memory,
// the window's picture (an SDL renderer and streaming texture) and the display that makes them.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/platform.h"

namespace platform {

class SdlPlatform;

// A 16-bit back buffer in ordinary memory, locked by handing out its pointer.
class SdlBackBuffer : public Surface {
public:
    SdlBackBuffer(int width, int height, unsigned caps);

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

private:
    int width_, height_;
    unsigned caps_;
    std::vector<uint16_t> pixels_;
};

// The window's picture: presenting uploads a back buffer into a streaming texture and shows it.
// The renderer hangs on the window, so the platform takes it away (ReleaseRenderer) before SDL
// frees the window; the surface object itself lives on until the engine releases it.
class SdlPrimary : public Surface {
public:
    SdlPrimary(SdlPlatform* host, SDL_Window* window, SDL_Renderer* renderer, bool accelerated);
    ~SdlPrimary() override;

    void Attach(int width, int height);
    SDL_Window* window() const { return window_; }
    void ReleaseRenderer();
    // The platform is going away before this surface: forget it.
    void Orphan() { host_ = nullptr; }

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
    bool RendererReset() const;

    SdlPlatform* host_;
    SDL_Window* window_;
    SDL_Renderer* renderer_;
    bool accelerated_;
    SDL_Texture* texture_ = nullptr;
    std::unique_ptr<SdlBackBuffer> back_;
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
