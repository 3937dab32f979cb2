/*
 * Turns the engine's 16-bit back buffers into a picture in an SDL window. SdlDisplay makes the
 * surfaces; Flip and BltFast on the primary both end in Present, which shows a changed frame by
 * renderer or window framebuffer and then paces the loop. SetCooperativeLevel must name a live
 * window before a display mode or a primary can be set up, and SetDisplayMode must come before a
 * flipping primary, whose back buffer takes that size. After a renderer reset the primary reads
 * lost until Restore has dropped its textures.
 */
#include "platform/sdl/sdl_display.h"

#include <algorithm>

#include "platform/letterbox.h"
#include "platform/sdl/sdl_platform.h"

namespace platform {

using namespace win;

namespace {
// Five bits of red, six of green, five of blue: bits 11 to 15, 5 to 10 and 0 to 4.
constexpr uint32_t kRed565 = 0xF800, kGreen565 = 0x07E0, kBlue565 = 0x001F;

void Describe565(SurfaceDesc* desc, unsigned caps, int width, int height) {
    desc->flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc->caps = caps;
    desc->width = width;
    desc->height = height;
    // Rows are packed without padding, so a 640-pixel row takes 1280 bytes. Present and both
    // upload paths count on the same width * 2.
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
    // GetDesc has to come first, because it clears the memory field that Lock then fills.
    GetDesc(desc);
    // The vector is never resized, so this pointer holds for the buffer's whole life and Unlock
    // has nothing to undo.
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
    // A buffer from CreateSurface has no other owner and deletes itself. One from Attach is held
    // by back_, so deleting it here would free it twice.
    if (!(caps_ & DDSCAPS_BACKBUFFER)) delete this;
}

// Takes ownership of the renderer, which ReleaseRenderer destroys. The software_ flag is settled
// here because renderer_ becomes null later on the renderer path too and could no longer tell the
// two apart.
SdlPrimary::SdlPrimary(SdlPlatform* host, SDL_Window* window, SDL_Renderer* renderer,
                       bool inVideoMemory)
    : host_(host), window_(window), renderer_(renderer), software_(renderer == nullptr),
      inVideoMemory_(inVideoMemory) {
    SDL_RendererInfo info;
    // A failed query, or a reported width of 0, leaves the default limit in place.
    if (renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0 && info.max_texture_width > 0) {
        maxTextureSide_ = info.max_texture_width;
    }
    host_->AdoptPrimary(this);
}

SdlPrimary::~SdlPrimary() {
    ReleaseRenderer();
    if (host_) host_->ForgetPrimary(this);
}

// Keeps the renderer and window, so the next presentation can rebuild what it needs. The change
// detector is invalidated as well; otherwise an unchanged frame would be skipped and nothing would
// be drawn with the new textures.
void SdlPrimary::FreeTextures() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (prescaled_) SDL_DestroyTexture(prescaled_);
    texture_ = prescaled_ = nullptr;
    prescale_ = 0;
    if (staging_) SDL_FreeSurface(staging_);
    staging_ = nullptr;
    changes_.Invalidate();
}

// Textures go before the renderer, because SDL destroys a renderer's textures along with it and
// their handles would dangle. Clearing window_ makes later Present, Restore and Repaint calls stop
// early. A second call finds only null pointers, so the destructor can repeat it.
void SdlPrimary::ReleaseRenderer() {
    FreeTextures();
    if (source_) SDL_FreeSurface(source_);
    source_ = nullptr;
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
    // With neither renderer nor window, as after ReleaseRenderer, the size is reported as 0 by 0.
    int w = 0, h = 0;
    if (renderer_) {
        SDL_GetRendererOutputSize(renderer_, &w, &h);
    } else if (window_) {
        SDL_GetWindowSizeInPixels(window_, &w, &h);
    }
    Describe565(desc,
                DDSCAPS_PRIMARYSURFACE |
                    (inVideoMemory_ ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY) |
                    (back_ ? DDSCAPS_FLIP | DDSCAPS_COMPLEX : 0u),
                w, h);
    return DD_OK;
}
win::HResult SdlPrimary::Lock(SurfaceDesc*, unsigned) { return DDERR_GENERIC; }
win::HResult SdlPrimary::Unlock() { return DD_OK; }
win::HResult SdlPrimary::GetAttachedSurface(unsigned caps, Surface** out) {
    if (!back_ || !(caps & DDSCAPS_BACKBUFFER)) return DDERR_GENERIC;
    *out = back_.get();
    // The pointer is borrowed: back_ keeps the buffer, which dies with this primary.
    return DD_OK;
}
win::HResult SdlPrimary::Flip(unsigned) {
    if (!back_) return DDERR_GENERIC;
    return Present(*back_);
}
win::HResult SdlPrimary::IsLost() { return RendererReset() ? DDERR_SURFACELOST : DD_OK; }
// SDL has dropped the texture's contents; a new one is made at the next presentation.
win::HResult SdlPrimary::Restore() {
    if (!window_) return DDERR_GENERIC;
    // The stale textures are freed before the reset is acknowledged, so that none of them is drawn
    // once presenting resumes.
    FreeTextures();
    if (host_) host_->AcknowledgeRendererReset();
    return DD_OK;
}
// Position and flags are ignored, since the letterbox placement decides where the picture goes.
// The cast is unchecked: source must be an SdlBackBuffer, never a primary.
win::HResult SdlPrimary::BltFast(int, int, Surface* source, unsigned) {
    if (RendererReset()) return DDERR_SURFACELOST;
    return Present(*static_cast<SdlBackBuffer*>(source));
}
void SdlPrimary::Release() { delete this; }

win::HResult SdlPrimary::Present(const SdlBackBuffer& source) {
    if (!window_) return DDERR_GENERIC;  // its window is gone
    // The shared pointer leads to a pointer that the buffer's destructor nulls. A new buffer that
    // happens to get a freed one's address is therefore not mistaken for it, and its own handle is
    // fetched.
    if (!lastSource_ || *lastSource_ != &source) lastSource_ = source.Liveness();
    if (changes_.Changed(source.pixels(), source.width(), source.height(), source.width() * 2)) {
        const win::HResult result = Show(source.pixels(), source.width(), source.height());
        if (result != DD_OK) {
            // A frame that failed to show must not count as presented, or an identical next frame
            // would be skipped and the old picture would stay.
            changes_.Invalidate();
            return result;
        }
    }
    // Runs whether or not anything was drawn, so a still picture does not let the game loop race
    // ahead.
    if (host_) host_->PaceFrame();
    return DD_OK;
}

win::HResult SdlPrimary::Show(const uint16_t* pixels, int width, int height) {
    return software_ ? PresentToFramebuffer(pixels, width, height)
                     : PresentWithRenderer(pixels, width, height);
}

// Goes straight to Show with the detector's last frame, so it neither paces the loop nor touches
// lastSource_. Invalidating first means the next Present draws even when this call has to return
// early.
void SdlPrimary::Repaint() {
    changes_.Invalidate();
    int w = 0, h = 0;
    const uint16_t* last = changes_.LastFrame(&w, &h);
    // After a renderer reset the engine restores the surface first; until then it reads lost.
    if (!window_ || !last || RendererReset()) return;
    Show(last, w, h);
}

bool SdlPrimary::PresentLatest() {
    // A null lastSource_ means nothing was presented yet; a null behind it means that buffer has
    // since been destroyed.
    if (!window_ || !lastSource_ || !*lastSource_ || RendererReset()) return false;
    return Present(**lastSource_) == DD_OK;
}

// Nearest-neighbour to a whole multiple of the picture, then a linear pass to the final size:
// pixels stay sharp and even at any size, without the shimmer of plain nearest at odd factors.
win::HResult SdlPrimary::PresentWithRenderer(const uint16_t* pixels, int w, int h) {
    if (!texture_) {
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB565,
                                     SDL_TEXTUREACCESS_STREAMING, w, h);
        if (!texture_) return DDERR_GENERIC;
        SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
        // Input needs the picture's size and scale mode to turn window positions into picture
        // pixels; they are sent when the texture is made.
        if (host_) host_->Input().SetPicture(w, h, host_->Presentation().scaleMode);
    }
    if (SDL_UpdateTexture(texture_, nullptr, pixels, w * 2) != 0) return DDERR_GENERIC;
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    const Placement placed = PlacePicture(outW, outH, w, h, host_ ? host_->Presentation().scaleMode
                                                                  : ScaleMode::Fit);
    const SDL_Rect target{placed.x, placed.y, placed.width, placed.height};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    // Clearing the whole output also paints the bars, since the picture covers only its placement.
    SDL_RenderClear(renderer_);
    // A 640x480 picture placed at 1280x960 divides evenly and needs one nearest pass. At 1600x1200
    // it does not, as 1600 % 640 leaves 320.
    const bool whole = placed.width % w == 0 && placed.height % h == 0;
    if (whole) {
        SDL_RenderCopy(renderer_, texture_, nullptr, &target);
    } else {
        // Rounds the enlargement up, so that the linear pass shrinks instead of stretching: 640
        // pixels placed at 1600 give (1600 + 639) / 640 = 3, a texture 1920 wide. With a limit of
        // 4096 the factor stops at 4096 / 640 = 6. The outer max keeps it at 1 when the picture is
        // wider than the limit.
        const int prescale = std::max(1, std::min((placed.width + w - 1) / w, maxTextureSide_ / w));
        if (prescale != prescale_) {
            if (prescaled_) SDL_DestroyTexture(prescaled_);
            prescaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB565,
                                           SDL_TEXTUREACCESS_TARGET, w * prescale, h * prescale);
            // Zero never equals a wanted factor, so after a failed creation the next drawn frame
            // tries again.
            prescale_ = prescaled_ ? prescale : 0;
            if (prescaled_) SDL_SetTextureScaleMode(prescaled_, SDL_ScaleModeLinear);
        }
        if (prescaled_ && SDL_SetRenderTarget(renderer_, prescaled_) == 0) {
            SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
            // The window must be the target again before the final copy, or the picture would be
            // drawn into the texture it is read from.
            SDL_SetRenderTarget(renderer_, nullptr);
            SDL_RenderCopy(renderer_, prescaled_, nullptr, &target);
        } else {
            SDL_RenderCopy(renderer_, texture_, nullptr, &target);  // no render targets here
        }
    }
    SDL_RenderPresent(renderer_);
    return DD_OK;
}

// SDL's software blitters straight into the window: a converting copy at 1x, else a conversion
// into the window's format followed by a nearest-neighbour stretch.
win::HResult SdlPrimary::PresentToFramebuffer(const uint16_t* pixels, int w, int h) {
    // Fetched for every frame because SDL replaces the window surface when the window is resized;
    // a kept pointer would go stale.
    SDL_Surface* window = SDL_GetWindowSurface(window_);
    if (!window) return DDERR_GENERIC;
    // Made for the back buffer first shown; made again should other pixels be presented.
    if (source_ && (source_->pixels != pixels || source_->w != w || source_->h != h)) {
        SDL_FreeSurface(source_);
        source_ = nullptr;
    }
    if (!source_) {
        // Wraps the pixels without copying them, so later drawing in the same buffer is seen
        // without a rebuild. SDL takes a non-const pointer, but the blits below only read from
        // this surface.
        source_ = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint16_t*>(pixels), w, h,
                                                     16, w * 2, SDL_PIXELFORMAT_RGB565);
        if (!source_) return DDERR_GENERIC;
        if (host_) host_->Input().SetPicture(w, h, host_->Presentation().scaleMode);
    }
    const Placement placed = PlacePicture(window->w, window->h, w, h,
                                          host_ ? host_->Presentation().scaleMode : ScaleMode::Fit);
    // The bars: the four strips around the picture.
    const SDL_Rect bars[] = {
        {0, 0, window->w, placed.y},
        {0, placed.y + placed.height, window->w, window->h - placed.y - placed.height},
        {0, placed.y, placed.x, placed.height},
        {placed.x + placed.width, placed.y, window->w - placed.x - placed.width, placed.height},
    };
    // For a picture of 1440x1080 at (240, 0) in a 1920x1080 window, the top and bottom strips have
    // no height and are skipped, while the side strips are 240 wide, the right one starting at
    // 1680.
    for (const SDL_Rect& bar : bars) {
        if (bar.w > 0 && bar.h > 0) SDL_FillRect(window, &bar, SDL_MapRGB(window->format, 0, 0, 0));
    }
    SDL_Rect target{placed.x, placed.y, placed.width, placed.height};
    int result = 0;
    if (placed.width == w && placed.height == h) {
        result = SDL_BlitSurface(source_, nullptr, window, &target);
    } else {
        // The window surface can come back in another pixel format, and the staging copy has to
        // match it.
        if (staging_ && staging_->format->format != window->format->format) {
            SDL_FreeSurface(staging_);
            staging_ = nullptr;
        }
        if (!staging_) staging_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, window->format->format);
        if (!staging_) return DDERR_GENERIC;
        result = SDL_BlitSurface(source_, nullptr, staging_, nullptr);
        if (result == 0) result = SDL_BlitScaled(staging_, nullptr, window, &target);
    }
    if (result != 0) return DDERR_GENERIC;
    return SDL_UpdateWindowSurface(window_) == 0 ? DD_OK : DDERR_GENERIC;
}

win::HResult SdlDisplay::SetCooperativeLevel(WindowHandle window, unsigned) {
    // A failed lookup leaves the previously chosen window in force.
    if (!host_->Window(window)) return DDERR_INVALIDPARAMS;
    window_ = window;
    return DD_OK;
}

win::HResult SdlDisplay::SetDisplayMode(int width, int height, int) {
    SDL_Window* window = host_->Window(window_);
    if (!window) return DDERR_NOCOOPERATIVELEVELSET;
    // CreatePrimary gives a flipping chain's back buffer this size. It is recorded before the
    // fullscreen switch and so holds even if that fails.
    modeWidth_ = width;
    modeHeight_ = height;
    // The desktop keeps its own mode; the picture is scaled to fill it.
    return SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0 ? DD_OK
                                                                               : DDERR_GENERIC;
}

win::HResult SdlDisplay::CreateSurface(const SurfaceDesc& request, Surface** out) {
    // A primary takes its size from the window or the display mode, so the request's width and
    // height are checked only for offscreen buffers.
    if (request.caps & DDSCAPS_PRIMARYSURFACE) return CreatePrimary(request, out);
    if (request.width <= 0 || request.height <= 0) return DDERR_INVALIDPARAMS;
    *out = new SdlBackBuffer(request.width, request.height,
                             DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
    return DD_OK;
}

void SdlDisplay::Release() { host_->ReleaseDisplay(this); }

// On the renderer path a primary in video memory is an accelerated renderer, without it a
// software one. On the framebuffer path there is no renderer; a primary in video memory is
// granted where the machine has a GL driver at all, as a renderer would have been, so the
// start-up records read the same as on the renderer path.
win::HResult SdlDisplay::CreatePrimary(const SurfaceDesc& request, Surface** out) {
    SDL_Window* window = host_->Window(window_);
    if (!window) return DDERR_NOCOOPERATIVELEVELSET;
    const bool video = request.caps & DDSCAPS_VIDEOMEMORY;
    SdlPrimary* primary = nullptr;
    if (host_->Presentation().software) {
        if (video && !host_->Presentation().glAvailable) return DDERR_OUTOFVIDEOMEMORY;
        primary = new SdlPrimary(host_, window, nullptr, video);
    } else {
        SDL_Renderer* renderer = SDL_CreateRenderer(
            window, -1, video ? SDL_RENDERER_ACCELERATED : SDL_RENDERER_SOFTWARE);
        // A refused accelerated renderer reads as video memory running out; a request without
        // DDSCAPS_VIDEOMEMORY can then still get the software renderer.
        if (!renderer) return video ? DDERR_OUTOFVIDEOMEMORY : DDERR_OUTOFMEMORY;
        SDL_RendererInfo info;
        SDL_GetRendererInfo(renderer, &info);
        // The surface's caps follow what SDL says the renderer is, not what was asked for.
        primary = new SdlPrimary(host_, window, renderer, info.flags & SDL_RENDERER_ACCELERATED);
    }
    // Without DDSCAPS_FLIP there is no back buffer: Flip fails, and frames reach the window
    // through BltFast.
    if (request.caps & DDSCAPS_FLIP) primary->Attach(modeWidth_, modeHeight_);
    *out = primary;
    return DD_OK;
}

}  // namespace platform
