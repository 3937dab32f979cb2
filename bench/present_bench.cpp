// One presentation of a changed 720 x 720 frame on the window framebuffer path (the backend's
// own code: change check, 565 conversion, nearest stretch, window update), at 1x and 2x, against
// SDL's default path for the same picture (a renderer of SDL's choosing, a streaming RGB565
// texture scaled by SDL). Run it under the display it is meant for (Xvfb: SDL's default is GL
// on the software rasteriser); SDL_VIDEODRIVER=dummy works anywhere.
#include <SDL.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "peer_ratio.h"
#include "platform/sdl/sdl_platform.h"

namespace {

using namespace win;
constexpr int kSide = 720;

// A picture with the busy texture of a map, changed by one pixel each frame so that every
// presentation is real.
std::vector<uint16_t> Picture() {
    std::vector<uint16_t> pixels(kSide * kSide);
    uint32_t seed = 12345;
    for (uint16_t& p : pixels) p = static_cast<uint16_t>((seed = seed * 1103515245u + 12345u) >> 16);
    return pixels;
}

void Ours(benchmark::State& state) {
    const int scale = static_cast<int>(state.range(0));
    platform::SdlPlatform sdl;
    platform::PresentationSettings settings;
    settings.renderer = platform::RendererChoice::Software;
    sdl.SetPresentation(settings);
    sdl.SetPacing(false);
    platform::WindowClass windowClass;
    windowClass.className = "Bench";
    if (!sdl.RegisterClass(windowClass)) return state.SkipWithError("no video");
    platform::WindowRequest request;
    request.width = kSide;
    request.height = kSide;
    const platform::WindowHandle window = sdl.CreateWindow(request);
    sdl.ShowWindow(window, 1);
    SDL_SetWindowSize(sdl.Window(window), kSide * scale, kSide * scale);
    platform::Display* display = nullptr;
    sdl.CreateDisplay(&display);
    display->SetCooperativeLevel(window, 0);
    platform::SurfaceDesc primaryRequest;
    primaryRequest.caps = DDSCAPS_PRIMARYSURFACE;
    platform::SurfaceDesc backRequest;
    backRequest.caps = DDSCAPS_OFFSCREENPLAIN;
    backRequest.width = backRequest.height = kSide;
    platform::Surface *primary = nullptr, *back = nullptr;
    if (display->CreateSurface(primaryRequest, &primary) != DD_OK ||
        display->CreateSurface(backRequest, &back) != DD_OK) {
        return state.SkipWithError("no surfaces");
    }
    platform::SurfaceDesc locked;
    back->Lock(&locked, 0);
    auto* pixels = static_cast<uint16_t*>(locked.memory);
    const std::vector<uint16_t> picture = Picture();
    std::copy(picture.begin(), picture.end(), pixels);
    back->Unlock();
    uint16_t tick = 0;
    for (auto _ : state) {
        pixels[0] = ++tick;
        if (primary->BltFast(0, 0, back, 0) != DD_OK) return state.SkipWithError("present failed");
    }
    back->Release();
    primary->Release();
    display->Release();
    sdl.DestroyWindow(window);
}

void SdlDefault(benchmark::State& state) {
    const int scale = static_cast<int>(state.range(0));
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    SDL_Window* window = SDL_CreateWindow("", 0, 0, kSide * scale, kSide * scale, 0);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    if (!renderer) return state.SkipWithError("no renderer");
    SDL_RenderSetLogicalSize(renderer, kSide, kSide);
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB565,
                                             SDL_TEXTUREACCESS_STREAMING, kSide, kSide);
    std::vector<uint16_t> pixels = Picture();
    uint16_t tick = 0;
    for (auto _ : state) {
        pixels[0] = ++tick;
        SDL_UpdateTexture(texture, nullptr, pixels.data(), kSide * 2);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
    }
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Presentations are timed by the wall clock: the window system's share happens outside the
// process, and a peer that hands work to another process must not look cheaper for it.
BENCHMARK(Ours)->Name("BM_Present_Framebuffer")->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(SdlDefault)->Name("BM_Present_SdlDefault")->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::RunWithRatios(argc, argv,
                                {
                                    {"BM_Present_Framebuffer/1/real_time", "BM_Present_SdlDefault/1/real_time"},
                                    {"BM_Present_Framebuffer/2/real_time", "BM_Present_SdlDefault/2/real_time"},
                                });
}
