// The drawing routines against SDL's blitter on RGB565 surfaces, at the same positions: single
// 60 x 60 pictures inside the buffer and across its edges, and a whole frame as the game draws
// it (clear, 225 tiles at scroll (1, 1), 16 masked sprites), which is also set against a
// memcpy of the same number of bytes.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "debug_log.h"
#include "draw_routines.h"
#include "peer_ratio.h"
#include "pixel_format.h"
#include "platform/headless_platform.h"
#include "windx.h"


namespace {

// Side of the square frame in pixels. It must stay a multiple of kTile: 720 / 60 gives the 12 x 12
// whole tiles that the frame benchmarks and the memcpy byte count rely on.
constexpr int kSize = 720;
constexpr int kTile = 60;
// Tiles in a frame are picked by (r * 15 + c) % 8. Since 15 % 8 is 7, the kind changes from column
// to column and from row to row: (1, 1) takes kind 0, (1, 2) kind 1 and (2, 1) kind 7.
constexpr int kTileKinds = 8;

// Holds the same pictures twice, as Images for our routines and as SDL surfaces for the peer. The
// constructor also points the global Tavrik at frame, so the scene must outlive every draw and
// frame must never be resized.
struct Scene {
    std::vector<uint16_t> frame = std::vector<uint16_t>(kSize * kSize);
    Image tiles[kTileKinds];
    Image sprite;
    SDL_Surface* target = nullptr;
    SDL_Surface* sdlTiles[kTileKinds] = {};
    SDL_Surface* sdlSprite = nullptr;
    SDL_Surface* sdlSpriteRle = nullptr;

    Scene() {
        // These 5-6-5 masks match SDL_PIXELFORMAT_RGB565, so the surfaces below can take our
        // pixels byte for byte and neither side converts while blitting.
        SetPixelFormat(0xF800, 0x07E0, 0x001F);
        InstallDrawRoutines16(&Tavrik.drawSlots);
        Tavrik.frame = frame.data();
        Tavrik.width = kSize;
        Tavrik.height = kSize;
        Tavrik.pitchBytes = kSize * 2;
        Tavrik.clipLeft = Tavrik.clipTop = 0;
        // The right and bottom limits are the last column and row inside the buffer, 719, not the
        // size.
        Tavrik.clipRight = Tavrik.clipBottom = kSize - 1;
        target = SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 16, SDL_PIXELFORMAT_RGB565);
        for (int k = 0; k < kTileKinds; ++k) {
            tiles[k].Create(kTile, kTile, DRAW_SOLID);
            uint16_t* p = reinterpret_cast<uint16_t*>(tiles[k].pixels);
            // The sum passes 65535 and wraps in the cast, which only varies the texture. Tile 0
            // starts with a 0 pixel, harmless here because solid tiles have no key colour.
            for (int i = 0; i < kTile * kTile; ++i) p[i] = static_cast<uint16_t>(i * 37 + k * 4099);
            sdlTiles[k] = Copy(tiles[k]);
        }
        // A character: a round figure on the key colour, about 60% of its pixels drawn.
        sprite.Create(kTile, kTile, DRAW_MASKED);
        // The circle of radius 27 around (30, 30) covers about 2290 of the 3600 pixels. Inside it
        // the value starts at 0x0821 and x * y adds at most a few thousand, so it neither wraps
        // nor hits 0, the key, which would punch holes in the figure.
        uint16_t* p = reinterpret_cast<uint16_t*>(sprite.pixels);
        for (int y = 0; y < kTile; ++y) {
            for (int x = 0; x < kTile; ++x) {
                const int dx = x - 30, dy = y - 30;
                p[y * kTile + x] =
                    dx * dx + dy * dy < 27 * 27 ? static_cast<uint16_t>(0x0821 + x * y) : 0;
            }
        }
        sdlSprite = Copy(sprite);
        SDL_SetColorKey(sdlSprite, SDL_TRUE, 0);
        // A second copy is needed because RLE is a property of the surface: setting it on
        // sdlSprite would leave no plain keyed peer to measure.
        sdlSpriteRle = Copy(sprite);
        SDL_SetColorKey(sdlSpriteRle, SDL_TRUE, 0);
        SDL_SetSurfaceRLE(sdlSpriteRle, 1);
    }
    ~Scene() {
        for (SDL_Surface* s : sdlTiles) SDL_FreeSurface(s);
        SDL_FreeSurface(sdlSprite);
        SDL_FreeSurface(sdlSpriteRle);
        SDL_FreeSurface(target);
    }

    // Copies row by row because SDL may pad its rows, while an Image's rows are read here as
    // packed at width * 2 bytes. The caller owns the returned surface.
    static SDL_Surface* Copy(const Image& image) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, image.width, image.height, 16,
                                                        SDL_PIXELFORMAT_RGB565);
        for (int y = 0; y < image.height; ++y) {
            std::memcpy(static_cast<uint8_t*>(s->pixels) + y * s->pitch,
                        image.pixels + y * image.width * 2, static_cast<size_t>(image.width) * 2);
        }
        return s;
    }
};

// Built on the first call, which each benchmark makes before its timing loop, so the setup is not
// timed. By then main has already set the host.
Scene& TheScene() {
    static Scene scene;
    return scene;
}

void SdlBlit(SDL_Surface* source, SDL_Surface* target, int x, int y) {
    SDL_Rect place{x, y, source->w, source->h};  // the blitter rewrites it when clipping
    SDL_BlitSurface(source, nullptr, target, &place);
}

struct Point {
    int x, y;
};
// Centred: (720 - 60) / 2 = 330, so no clipping is needed.
constexpr Point kInside[] = {{330, 330}};
// Across each edge and corner of the buffer.
constexpr Point kAcross[] = {{-30, 300}, {690, 300}, {300, -30}, {300, 690},
                             {-20, -40}, {700, 690}, {-45, 700}, {695, -10}};

// One iteration draws all N points, so a time for kAcross is that of eight pictures and a time for
// kInside that of one. Compare only benchmarks that use the same points.
template <size_t N>
void OursSolid(benchmark::State& state, const Point (&points)[N]) {
    Scene& s = TheScene();
    for (auto _ : state) {
        for (const Point& p : points) Tavrik.DrawSolid(p.x, p.y, &s.tiles[0]);
        // Makes the compiler assume the buffer is read here, so the drawing cannot be dropped as
        // unused.
        benchmark::ClobberMemory();
    }
}
template <size_t N>
void OursMasked(benchmark::State& state, const Point (&points)[N]) {
    Scene& s = TheScene();
    for (auto _ : state) {
        for (const Point& p : points) Tavrik.DrawMasked(p.x, p.y, &s.sprite);
        benchmark::ClobberMemory();
    }
}
// The source decides what is measured: a solid tile, a keyed sprite or its RLE copy, all through
// the same loop.
template <size_t N>
void SdlPicture(benchmark::State& state, const Point (&points)[N], SDL_Surface* source) {
    Scene& s = TheScene();
    for (auto _ : state) {
        for (const Point& p : points) SdlBlit(source, s.target, p.x, p.y);
        benchmark::ClobberMemory();
    }
}

void BM_DrawSolid_Inside(benchmark::State& state) {
    OursSolid(state, kInside);
}
// Little of each picture survives clipping: at (-20, -40) 40 x 20 pixels remain, at (-45, 700)
// only 15 x 20.
void BM_DrawSolid_AcrossEdges(benchmark::State& state) {
    OursSolid(state, kAcross);
}
void BM_DrawMasked_Inside(benchmark::State& state) {
    OursMasked(state, kInside);
}
void BM_DrawMasked_AcrossEdges(benchmark::State& state) {
    OursMasked(state, kAcross);
}
void BM_SdlSolid_Inside(benchmark::State& state) {
    SdlPicture(state, kInside, TheScene().sdlTiles[0]);
}
void BM_SdlSolid_AcrossEdges(benchmark::State& state) {
    SdlPicture(state, kAcross, TheScene().sdlTiles[0]);
}
void BM_SdlKeyed_Inside(benchmark::State& state) {
    SdlPicture(state, kInside, TheScene().sdlSprite);
}
void BM_SdlKeyed_AcrossEdges(benchmark::State& state) {
    SdlPicture(state, kAcross, TheScene().sdlSprite);
}
void BM_SdlKeyedRle_Inside(benchmark::State& state) {
    SdlPicture(state, kInside, TheScene().sdlSpriteRle);
}
void BM_SdlKeyedRle_AcrossEdges(benchmark::State& state) {
    SdlPicture(state, kAcross, TheScene().sdlSpriteRle);
}

// The 16 characters' places: spread over the view, some across its edges.
constexpr Point kSprites[16] = {
    {60, 60},   {180, 120}, {300, 240}, {420, 360}, {540, 480}, {660, 600}, {0, 660},   {120, 540},
    {240, 420}, {360, 300}, {480, 180}, {600, 0},   {-30, 330}, {690, 90},  {330, -30}, {450, 690}};

void BM_Frame_Ours(benchmark::State& state) {
    Scene& s = TheScene();
    for (auto _ : state) {
        Tavrik.ClearBuffer();
        // Rows and columns 0, 13 and 14 land at -60, 720 and 780, wholly outside the buffer. So
        // 144 of the 225 calls draw and 81 measure how fast a tile is rejected.
        for (int r = 0; r < 15; ++r) {
            for (int c = 0; c < 15; ++c) {
                Tavrik.DrawSolid((c - 1) * kTile, (r - 1) * kTile,
                                 &s.tiles[(r * 15 + c) % kTileKinds]);
            }
        }
        // Sprites come after the tiles, which would otherwise cover them.
        for (const Point& p : kSprites) Tavrik.DrawMasked(p.x, p.y, &s.sprite);
        benchmark::ClobberMemory();
    }
}

// Keeps the order, tile choice and positions of BM_Frame_Ours; change both together or the ratio
// compares different frames.
void SdlFrame(benchmark::State& state, SDL_Surface* sprite) {
    Scene& s = TheScene();
    for (auto _ : state) {
        SDL_FillRect(s.target, nullptr, 0);
        for (int r = 0; r < 15; ++r) {
            for (int c = 0; c < 15; ++c) {
                SdlBlit(s.sdlTiles[(r * 15 + c) % kTileKinds], s.target, (c - 1) * kTile,
                        (r - 1) * kTile);
            }
        }
        for (const Point& p : kSprites) SdlBlit(sprite, s.target, p.x, p.y);
        benchmark::ClobberMemory();
    }
}
void BM_Frame_Sdl(benchmark::State& state) {
    SdlFrame(state, TheScene().sdlSprite);
}
void BM_Frame_SdlRle(benchmark::State& state) {
    SdlFrame(state, TheScene().sdlSpriteRle);
}

// The bytes our frame writes: the cleared buffer, 12 x 12 visible tiles and 16 sprites' worth,
// copied into a buffer of the frame's size from one of the same size.
void BM_Frame_Memcpy(benchmark::State& state) {
    // 720 * 720 * 2 = 1,036,800 bytes, which 144 tiles of 7,200 bytes also add up to. The sprites
    // add 16 * 7,200 = 115,200, counted as full squares.
    constexpr size_t kFrameBytes = size_t{kSize} * kSize * 2;
    constexpr size_t kSpriteBytes = size_t{16} * kTile * kTile * 2;
    std::vector<uint8_t> source(kFrameBytes, 1), target(kFrameBytes);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), kFrameBytes);  // as much as the clear
        std::memcpy(target.data(), source.data(), kFrameBytes);  // as much as the tiles
        std::memcpy(target.data(), source.data(), kSpriteBytes);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    // The total over all iterations, 2,188,800 bytes each, from which the library reports a
    // throughput.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(2 * kFrameBytes + kSpriteBytes));
}

// The function names registered here are the keys main pairs up. After a rename on one side only,
// the lookup fails and that ratio is silently left out.
BENCHMARK(BM_DrawSolid_Inside);
BENCHMARK(BM_SdlSolid_Inside);
BENCHMARK(BM_DrawSolid_AcrossEdges);
BENCHMARK(BM_SdlSolid_AcrossEdges);
BENCHMARK(BM_DrawMasked_Inside);
BENCHMARK(BM_SdlKeyed_Inside);
BENCHMARK(BM_SdlKeyedRle_Inside);
BENCHMARK(BM_DrawMasked_AcrossEdges);
BENCHMARK(BM_SdlKeyed_AcrossEdges);
BENCHMARK(BM_SdlKeyedRle_AcrossEdges);
BENCHMARK(BM_Frame_Ours);
BENCHMARK(BM_Frame_Sdl);
BENCHMARK(BM_Frame_SdlRle);
BENCHMARK(BM_Frame_Memcpy);

}  // namespace

int main(int argc, char** argv) {
    platform::HeadlessPlatform host;  // a misused image would report through it
    platform::SetHost(&host);
    // Each pair is ours first, then the peer; a routine with several peers is listed once for
    // each. If ours takes 2 ms and the peer 3 ms, the line shows 1.50x. Pairs with a benchmark
    // that was filtered out are skipped.
    return bench::RunWithRatios(argc, argv,
                                {
                                    {"BM_DrawSolid_Inside", "BM_SdlSolid_Inside"},
                                    {"BM_DrawSolid_AcrossEdges", "BM_SdlSolid_AcrossEdges"},
                                    {"BM_DrawMasked_Inside", "BM_SdlKeyed_Inside"},
                                    {"BM_DrawMasked_Inside", "BM_SdlKeyedRle_Inside"},
                                    {"BM_DrawMasked_AcrossEdges", "BM_SdlKeyed_AcrossEdges"},
                                    {"BM_DrawMasked_AcrossEdges", "BM_SdlKeyedRle_AcrossEdges"},
                                    {"BM_Frame_Ours", "BM_Frame_Sdl"},
                                    {"BM_Frame_Ours", "BM_Frame_SdlRle"},
                                    {"BM_Frame_Ours", "BM_Frame_Memcpy"},
                                });
}
