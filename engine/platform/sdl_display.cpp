/*
 * Puts DirectDraw-style display objects on top of SDL. A display makes two kinds of surface:
 * memory buffers that the engine draws into through the pointer from Lock, and a primary that owns
 * an SDL renderer on the window. Flip and BltFast both end in Present, which uploads a buffer into
 * a texture, shows it and lets the platform pace the frame. The platform can take a primary's
 * renderer away early, so a missing one is checked for. SetCooperativeLevel has to come first, and
 * SetDisplayMode before a flipping primary is made.
 */
#include "platform/sdl_display.h"

#include "platform/sdl_platform.h"

namespace platform {

using namespace win;

namespace {
constexpr uint32_t kRed565 = 0xF800, kGreen565 = 0x07E0, kBlue565 = 0x001F;

// Rows are tightly packed at two bytes a pixel, so 640 pixels give a pitch of 1280. The memory
// pointer stays null here; Lock fills it in after calling GetDesc.
void Describe565(SurfaceDesc* desc, unsigned caps, int width, int height) {
    desc->flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc->caps = caps;
    desc->width = width;
    desc->height = height;
    desc->pitchBytes = width * 2;
    desc->bitsPerPixel = 16;
    desc->redMask = kRed565;
    desc->greenMask = kGreen565;
    desc->blueMask = kBlue565;
    desc->memory = nullptr;
}
}  // namespace

SdlBackBuffer::SdlBackBuffer(int width, int height, unsigned caps)
    : width_(width), height_(height), caps_(caps), pixels_(static_cast<size_t>(width) * height, 0) {}

win::HResult SdlBackBuffer::GetDesc(SurfaceDesc* desc) {
    Describe565(desc, caps_, width_, height_);
    return DD_OK;
}
win::HResult SdlBackBuffer::Lock(SurfaceDesc* desc, unsigned) {
    GetDesc(desc);
    desc->memory = pixels_.data();
    return DD_OK;
}
win::HResult SdlBackBuffer::Unlock() { return DD_OK; }
win::HResult SdlBackBuffer::GetAttachedSurface(unsigned, Surface**) { return DDERR_GENERIC; }
win::HResult SdlBackBuffer::Flip(unsigned) { return DDERR_GENERIC; }
win::HResult SdlBackBuffer::IsLost() { return DD_OK; }
win::HResult SdlBackBuffer::Restore() { return DD_OK; }
win::HResult SdlBackBuffer::BltFast(int, int, Surface*, unsigned) { return DDERR_GENERIC; }
// A flipping chain's back buffer belongs to its primary.
void SdlBackBuffer::Release() {
    // Only stand-alone buffers delete themselves; an attached one is held by the primary's
    // unique_ptr and would otherwise be freed twice.
    if (!(caps_ & DDSCAPS_BACKBUFFER)) delete this;
}

SdlPrimary::SdlPrimary(SdlPlatform* host, SDL_Window* window, SDL_Renderer* renderer,
                       bool accelerated)
    : host_(host), window_(window), renderer_(renderer), accelerated_(accelerated) {
    host_->AdoptPrimary(this);
}

SdlPrimary::~SdlPrimary() {
    ReleaseRenderer();
    if (host_) host_->ForgetPrimary(this);
}

// May run twice, from the platform when the window goes and again from the destructor, so each
// pointer is nulled once freed. The texture goes first because destroying a renderer also frees
// its textures.
void SdlPrimary::ReleaseRenderer() {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    if (renderer_) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    window_ = nullptr;
}

void SdlPrimary::Attach(int width, int height) {
    back_ = std::make_unique<SdlBackBuffer>(
        width, height, DDSCAPS_BACKBUFFER | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_SYSTEMMEMORY);
}

bool SdlPrimary::RendererReset() const { return host_ && host_->RendererReset(); }

win::HResult SdlPrimary::GetDesc(SurfaceDesc* desc) {
    int w = 0, h = 0;
    // Once the renderer is gone the size reads 0 by 0 and the call still succeeds.
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
    Describe565(desc,
                DDSCAPS_PRIMARYSURFACE |
                    (accelerated_ ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY) |
                    (back_ ? DDSCAPS_FLIP | DDSCAPS_COMPLEX : 0u),
                w, h);
    return DD_OK;
}
win::HResult SdlPrimary::Lock(SurfaceDesc*, unsigned) { return DDERR_GENERIC; }
win::HResult SdlPrimary::Unlock() { return DD_OK; }
win::HResult SdlPrimary::GetAttachedSurface(unsigned caps, Surface** out) {
    if (!back_ || !(caps & DDSCAPS_BACKBUFFER)) return DDERR_GENERIC;
    *out = back_.get();
    return DD_OK;
}
win::HResult SdlPrimary::Flip(unsigned) {
    if (!back_) return DDERR_GENERIC;
    return Present(*back_);
}
win::HResult SdlPrimary::IsLost() { return RendererReset() ? DDERR_SURFACELOST : DD_OK; }
// SDL has dropped the texture's contents; a new one is made at the next presentation.
win::HResult SdlPrimary::Restore() {
    if (!renderer_) return DDERR_GENERIC;
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    if (host_) host_->AcknowledgeRendererReset();
    return DD_OK;
}
win::HResult SdlPrimary::BltFast(int, int, Surface* source, unsigned) {
    if (RendererReset()) return DDERR_SURFACELOST;
    // The cast is unchecked, so the source must be an SdlBackBuffer. The position is ignored: the
    // buffer is always shown as the whole picture.
    return Present(*static_cast<SdlBackBuffer*>(source));
}
void SdlPrimary::Release() { delete this; }

win::HResult SdlPrimary::Present(const SdlBackBuffer& source) {
    if (!renderer_) return DDERR_GENERIC;  // its window is gone
    // Made at the first presentation and again after Restore, at the source's size. Later sources
    // need that same size, since the upload below covers the whole texture.
    if (!texture_) {
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB565,
                                     SDL_TEXTUREACCESS_STREAMING, source.width(), source.height());
        if (!texture_) return DDERR_GENERIC;
        SDL_RenderSetLogicalSize(renderer_, source.width(), source.height());
    }
    if (SDL_UpdateTexture(texture_, nullptr, source.pixels(), source.width() * 2) != 0) {
        return DDERR_GENERIC;
    }
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
    // Waiting comes after the picture is shown; a failed presentation returns earlier and does not
    // wait.
    if (host_) host_->PaceFrame();
    return DD_OK;
}

win::HResult SdlDisplay::SetCooperativeLevel(WindowHandle window, unsigned) {
    // A refused handle leaves the previously set window in place.
    if (!host_->Window(window)) return DDERR_INVALIDPARAMS;
    window_ = window;
    return DD_OK;
}

win::HResult SdlDisplay::SetDisplayMode(int width, int height, int) {
    SDL_Window* window = host_->Window(window_);
    if (!window) return DDERR_NOCOOPERATIVELEVELSET;
    // Kept for CreatePrimary, which gives the back buffer this size.
    modeWidth_ = width;
    modeHeight_ = height;
    // The desktop keeps its own mode; the picture is scaled to fill it.
    return SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0 ? DD_OK
                                                                               : DDERR_GENERIC;
}

win::HResult SdlDisplay::CreateSurface(const SurfaceDesc& request, Surface** out) {
    // Primaries branch off before the size check because their size comes from the window and the
    // mode, not from the request.
    if (request.caps & DDSCAPS_PRIMARYSURFACE) return CreatePrimary(request, out);
    if (request.width <= 0 || request.height <= 0) return DDERR_INVALIDPARAMS;
    *out = new SdlBackBuffer(request.width, request.height,
                             DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
    return DD_OK;
}

void SdlDisplay::Release() { host_->ReleaseDisplay(this); }

// A primary in video memory is an accelerated renderer; without, a software one.
win::HResult SdlDisplay::CreatePrimary(const SurfaceDesc& request, Surface** out) {
    SDL_Window* window = host_->Window(window_);
    if (!window) return DDERR_NOCOOPERATIVELEVELSET;
    const bool video = request.caps & DDSCAPS_VIDEOMEMORY;
    SDL_Renderer* renderer =
        SDL_CreateRenderer(window, -1, video ? SDL_RENDERER_ACCELERATED : SDL_RENDERER_SOFTWARE);
    if (!renderer) return video ? DDERR_OUTOFVIDEOMEMORY : DDERR_OUTOFMEMORY;
    SDL_RendererInfo info;
    SDL_GetRendererInfo(renderer, &info);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    // The accelerated flag is read back from the renderer, so GetDesc reports what SDL made and
    // not what was requested.
    auto* primary =
        new SdlPrimary(host_, window, renderer, info.flags & SDL_RENDERER_ACCELERATED);
    if (request.caps & DDSCAPS_FLIP) primary->Attach(modeWidth_, modeHeight_);
    *out = primary;
    return DD_OK;
}

}  // namespace platform
