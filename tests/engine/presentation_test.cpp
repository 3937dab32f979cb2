// Presenting only what changed: the shared change detector, the in-memory backend's count of
// real presentations, and the SDL backend's window framebuffer path, scaling and full-screen keys.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <vector>

#include "engine/sdl_fixture.h"
#include "platform/frame_change.h"
#include "platform/sdl/sdl_platform.h"

using namespace win;

namespace {

TEST(FrameChangeTest, AnswersWhetherTheVisiblePixelsChanged) {
    platform::FrameChangeDetector changes;
    // Rows of 3 pixels, 4 apart: the fourth of each row is padding the window never shows.
    std::vector<uint16_t> frame = {1, 2, 3, 99, 4, 5, 6, 99};
    EXPECT_TRUE(changes.Changed(frame.data(), 3, 2, 8));   // the first frame
    EXPECT_FALSE(changes.Changed(frame.data(), 3, 2, 8));  // the same again
    frame[3] = 7;                                           // padding only
    EXPECT_FALSE(changes.Changed(frame.data(), 3, 2, 8));
    frame[6] = 0;                                           // a visible pixel
    EXPECT_TRUE(changes.Changed(frame.data(), 3, 2, 8));
    EXPECT_FALSE(changes.Changed(frame.data(), 3, 2, 8));
    EXPECT_TRUE(changes.Changed(frame.data(), 3, 1, 8));   // another size
    changes.Invalidate();                                   // exposed, resized, reset
    EXPECT_TRUE(changes.Changed(frame.data(), 3, 1, 8));
}

// ViewUpdate runs and is recorded every time; only changed frames count as shown.
TEST_F(EngineTest, UnchangedFramesAreRecordedButNotShownAgain) {
    ASSERT_TRUE(Tavrik.Initialize(0, 720, 720));
    auto drawAndShow = [&](uint16_t pixel) {
        ASSERT_TRUE(Tavrik.LockBuffer());
        Tavrik.ClearBuffer();
        Tavrik.frame[100] = pixel;
        Tavrik.UnlockBuffer();
        ASSERT_TRUE(Tavrik.ViewUpdate());
    };
    struct Step {
        uint16_t pixel;
        bool exposeFirst;
        long shown;  // real presentations so far
    };
    const Step steps[] = {{1, false, 1}, {1, false, 1}, {1, false, 1}, {2, false, 2},
                          {2, true, 3},  {2, false, 3}, {1, false, 4}};
    long calls = 0;
    for (const Step& step : steps) {
        if (step.exposeFirst) host.Expose();
        drawAndShow(step.pixel);
        EXPECT_EQ(host.presentCount, ++calls);
        EXPECT_EQ(host.realPresentations, step.shown) << "after presentation " << calls;
    }
    EXPECT_TRUE(Tavrik.CleanUp());
}

TEST(FullScreenToggleTest, AltEnterAndF11Only) {
    struct Case {
        int32_t key;
        uint16_t mod;
        bool toggles;
    };
    const Case cases[] = {
        {SDLK_RETURN, KMOD_LALT, true}, {SDLK_RETURN, KMOD_RALT, true},
        {SDLK_KP_ENTER, KMOD_LALT, true}, {SDLK_F11, KMOD_NONE, true},
        {SDLK_F11, KMOD_LSHIFT, true}, {SDLK_RETURN, KMOD_NONE, false},
        {SDLK_RETURN, KMOD_LCTRL, false}, {SDLK_F10, KMOD_NONE, false},
        {SDLK_a, KMOD_LALT, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::SdlPlatform::IsFullScreenToggle(c.key, c.mod), c.toggles)
            << c.key << " mod " << c.mod;
    }
}

TEST(GlDriverTest, SoftwareRasterisersAreKnownByName) {
    EXPECT_TRUE(platform::SdlPlatform::IsSoftwareRasteriser("llvmpipe (LLVM 15.0.6, 256 bits)"));
    EXPECT_TRUE(platform::SdlPlatform::IsSoftwareRasteriser("Mesa softpipe"));
    EXPECT_TRUE(platform::SdlPlatform::IsSoftwareRasteriser("Software Rasterizer"));
    EXPECT_TRUE(platform::SdlPlatform::IsSoftwareRasteriser("SWRAST"));
    EXPECT_FALSE(platform::SdlPlatform::IsSoftwareRasteriser("Mesa Intel(R) UHD Graphics 620"));
    EXPECT_FALSE(platform::SdlPlatform::IsSoftwareRasteriser("NVIDIA GeForce RTX 3060/PCIe/SSE2"));
}

// The SDL backend on the dummy driver, which has a window framebuffer but no GL.
class SdlPresentationTest : public SdlBackendTest {
protected:
    // Every event SDL has, through the backend (window events invalidate the picture).
    void Pump() {
        platform::Message m;
        while (sdl->PeekMessage(&m)) {}
    }
    uint32_t WindowPixel(int x, int y) {
        SDL_Surface* surface = SDL_GetWindowSurface(sdl->Window(Tavrik.window));
        SDL_Surface* rgb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGB888, 0);
        const uint32_t pixel =
            static_cast<const uint32_t*>(rgb->pixels)[y * (rgb->pitch / 4) + x] & 0xFFFFFF;
        SDL_FreeSurface(rgb);
        return pixel;
    }
};

// Colours as the window shows them: 16-bit channels widened, within a step of 16-bit colour.
MATCHER_P(ShowsColour, rgb, "") {
    for (int shift : {0, 8, 16}) {
        const int got = (arg >> shift) & 0xFF, want = (rgb >> shift) & 0xFF;
        if (got - want > 7 || want - got > 7) return false;
    }
    return true;
}

TEST_F(SdlPresentationTest, AutoWithoutGlUsesTheFramebufferAndReportsItHonestly) {
    ASSERT_TRUE(Tavrik.Initialize(0, 720, 720));
    EXPECT_TRUE(sdl->Presentation().software);
    EXPECT_FALSE(sdl->Presentation().glAvailable);
    EXPECT_NE(Log().find("  WinDX:: Front Buffer NOT IN VIDEO MEMORY.\n"), std::string::npos);
    EXPECT_TRUE(Tavrik.CleanUp());
}

TEST_F(SdlPresentationTest, TheFramebufferShowsThePictureScaledWithBars) {
    platform::PresentationSettings settings;
    settings.renderer = platform::RendererChoice::Software;
    sdl->SetPresentation(settings);
    ASSERT_TRUE(Tavrik.Initialize(0, 720, 720));
    const uint16_t white = 0xFFFF, red = 0xF800;
    ASSERT_TRUE(Tavrik.LockBuffer());
    Tavrik.ClearBuffer();
    Tavrik.frame[0] = white;
    Tavrik.frame[1] = red;
    Tavrik.UnlockBuffer();
    ASSERT_TRUE(Tavrik.ViewUpdate());
    EXPECT_THAT(WindowPixel(0, 0), ShowsColour(0xFFFFFFu));
    EXPECT_THAT(WindowPixel(1, 0), ShowsColour(0xFF0000u));

    // A 1640 x 1440 window: the picture doubles to 1440 x 1440, with bars of 100 pixels left
    // and right.
    SDL_SetWindowSize(sdl->Window(Tavrik.window), 1640, 1440);
    Pump();
    ASSERT_TRUE(Tavrik.ViewUpdate());  // the same frame, shown again after the resize
    EXPECT_THAT(WindowPixel(0, 0), ShowsColour(0x000000u));    // bar
    EXPECT_THAT(WindowPixel(99, 1), ShowsColour(0x000000u));   // bar
    EXPECT_THAT(WindowPixel(100, 0), ShowsColour(0xFFFFFFu));  // picture pixel (0, 0), 2 x 2
    EXPECT_THAT(WindowPixel(101, 1), ShowsColour(0xFFFFFFu));
    EXPECT_THAT(WindowPixel(102, 0), ShowsColour(0xFF0000u));  // picture pixel (1, 0)
    EXPECT_THAT(WindowPixel(1540, 0), ShowsColour(0x000000u));  // right bar

    // Another back buffer presented to the same window shows its own pixels.
    platform::SurfaceDesc request;
    request.caps = DDSCAPS_OFFSCREENPLAIN;
    request.width = request.height = 720;
    platform::Surface* other = nullptr;
    ASSERT_EQ(Tavrik.directDraw->CreateSurface(request, &other), DD_OK);
    platform::SurfaceDesc locked;
    ASSERT_EQ(other->Lock(&locked, 0), DD_OK);
    static_cast<uint16_t*>(locked.memory)[0] = red;
    other->Unlock();
    ASSERT_EQ(Tavrik.primary->BltFast(0, 0, other, 0), DD_OK);
    EXPECT_THAT(WindowPixel(100, 0), ShowsColour(0xFF0000u));
    other->Release();
    EXPECT_TRUE(Tavrik.CleanUp());
}

TEST_F(SdlPresentationTest, FullScreenKeysNeverReachTheGame) {
    ASSERT_TRUE(Tavrik.Initialize(0, 720, 720));
    Pump();
    SDL_Event event{};
    event.key.windowID = static_cast<uint32_t>(Tavrik.window);
    auto key = [&](uint32_t type, int32_t sym, uint16_t mod) {
        event.type = type;
        event.key.keysym.sym = sym;
        event.key.keysym.mod = mod;
        sdl->Translate(event);
    };
    // Alt+Enter, with Alt let go before Enter; then F11; then a plain Enter.
    key(SDL_KEYDOWN, SDLK_LALT, KMOD_LALT);
    key(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT);
    key(SDL_KEYUP, SDLK_LALT, KMOD_NONE);
    key(SDL_KEYUP, SDLK_RETURN, KMOD_NONE);
    key(SDL_KEYDOWN, SDLK_F11, KMOD_NONE);
    key(SDL_KEYUP, SDLK_F11, KMOD_NONE);
    key(SDL_KEYDOWN, SDLK_RETURN, KMOD_NONE);
    std::vector<std::pair<unsigned, uintptr_t>> seen;
    platform::Message m;
    for (int frame = 0; frame < 8; ++frame) {
        while (sdl->PeekMessage(&m)) {
            if (m.message >= WM_KEYDOWN && m.message <= WM_SYSKEYUP) seen.emplace_back(m.message, m.param1);
        }
    }
    const std::vector<std::pair<unsigned, uintptr_t>> expected = {
        {WM_SYSKEYDOWN, VK_MENU}, {WM_SYSKEYUP, VK_MENU}, {WM_KEYDOWN, VK_RETURN}};
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(Tavrik.CleanUp());
}

// What another window left in ours, as the window system would leave it on uncovering.
void Scribble(SDL_Window* window) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 255, 0));
}

void Expose(SDL_Window* window) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_EXPOSED;
    event.window.windowID = SDL_GetWindowID(window);
    SDL_PushEvent(&event);
}

void Draw(uint16_t first) {
    ASSERT_TRUE(Tavrik.LockBuffer());
    Tavrik.ClearBuffer();
    Tavrik.frame[0] = first;
    Tavrik.UnlockBuffer();
}

// Uncovered while another window has the focus, the window shows the frame it last presented
// again at once, not what covered it; and not a frame drawn since, which an inactive window
// does not present.
TEST_F(SdlPresentationTest, AnExposedWindowShowsItsLastFrameAgainWhateverTheFocus) {
    platform::PresentationSettings settings;
    settings.renderer = platform::RendererChoice::Software;
    sdl->SetPresentation(settings);
    ASSERT_TRUE(Tavrik.Initialize(0, 720, 720));
    SDL_Window* window = sdl->Window(Tavrik.window);
    Pump();
    Draw(0xFFFF);
    ASSERT_TRUE(Tavrik.ViewUpdate());
    ASSERT_THAT(WindowPixel(0, 0), ShowsColour(0xFFFFFFu));

    SDL_Event lost{};
    lost.type = SDL_WINDOWEVENT;
    lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    lost.window.windowID = SDL_GetWindowID(window);
    SDL_PushEvent(&lost);
    platform::Message m;
    while (sdl->PeekMessage(&m)) sdl->DispatchMessage(m);
    ASSERT_EQ(Tavrik.active, 0);
    Draw(0xF800);
    ASSERT_TRUE(Tavrik.ViewUpdate());  // inactive: not presented
    Scribble(window);
    ASSERT_THAT(WindowPixel(0, 0), ShowsColour(0x00FF00u));
    Expose(window);
    while (sdl->PeekMessage(&m)) sdl->DispatchMessage(m);
    EXPECT_THAT(WindowPixel(0, 0), ShowsColour(0xFFFFFFu));
    EXPECT_THAT(WindowPixel(1, 0), ShowsColour(0x000000u));
    EXPECT_THAT(WindowPixel(719, 719), ShowsColour(0x000000u));
    EXPECT_EQ(Tavrik.active, 0);  // still inactive: the repaint took no focus
    EXPECT_TRUE(Tavrik.CleanUp());
}

// Off (the default), an inactive window presents nothing; on, it presents every frame the
// game draws, until the back buffer it presented is gone.
TEST_F(SdlPresentationTest, PresentingWhileInactiveIsTheProgramsChoice) {
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on ? "on" : "off");
        platform::PresentationSettings settings;
        settings.renderer = platform::RendererChoice::Software;
        sdl->SetPresentation(settings);
        EXPECT_FALSE(sdl->PresentsWhileInactive());
        sdl->SetPresentWhileInactive(on);
        ASSERT_TRUE(Tavrik.Initialize(0, 720, 720));
        Pump();
        Draw(0xFFFF);
        ASSERT_TRUE(Tavrik.ViewUpdate());
        Tavrik.active = 0;  // another window has the focus
        Draw(0xF800);
        ASSERT_TRUE(Tavrik.ViewUpdate());
        EXPECT_THAT(WindowPixel(0, 0), ShowsColour(on ? 0xFF0000u : 0xFFFFFFu));
        Draw(0x001F);
        ASSERT_TRUE(Tavrik.ViewUpdate());
        EXPECT_THAT(WindowPixel(0, 0), ShowsColour(on ? 0x0000FFu : 0xFFFFFFu));

        // Another back buffer presented, then released: nothing is left to present, and
        // nothing released is read.
        platform::SurfaceDesc request;
        request.caps = DDSCAPS_OFFSCREENPLAIN;
        request.width = request.height = 720;
        platform::Surface* other = nullptr;
        ASSERT_EQ(Tavrik.directDraw->CreateSurface(request, &other), DD_OK);
        ASSERT_EQ(Tavrik.primary->BltFast(0, 0, other, 0), DD_OK);
        other->Release();
        Draw(0xFFFF);
        ASSERT_TRUE(Tavrik.ViewUpdate());
        EXPECT_THAT(WindowPixel(0, 0), ShowsColour(0x000000u));
        EXPECT_TRUE(Tavrik.CleanUp());
        sdl = std::make_unique<platform::SdlPlatform>();
        platform::SetHost(sdl.get());
    }
}

// --scale larger than the screen: the first window keeps the largest whole scale that fits
// (the dummy driver's screen is 1024 x 768, so only 1), and that is the scale it opened at, so
// that closing it is no change of the player's.
TEST_F(SdlPresentationTest, TheFirstWindowFitsTheScreen) {
    for (const int scale : {1, 2, 8}) {
        SCOPED_TRACE(scale);
        platform::PresentationSettings settings;
        settings.scale = scale;
        sdl->SetPresentation(settings);
        ASSERT_TRUE(Tavrik.Initialize(0, 720, 720));
        SDL_Rect usable{};
        ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
        ASSERT_LT(usable.h, 1440);
        int w = 0, h = 0;
        SDL_GetWindowSize(sdl->Window(Tavrik.window), &w, &h);
        EXPECT_EQ(w, 720);
        EXPECT_EQ(h, 720);
        EXPECT_EQ(sdl->OpeningScale(), 1);
        EXPECT_EQ(sdl->WindowScale(), sdl->OpeningScale());
        EXPECT_TRUE(Tavrik.CleanUp());
        sdl = std::make_unique<platform::SdlPlatform>();
        platform::SetHost(sdl.get());
    }
}

}  // namespace

namespace {

// M mutes: with a handler set, the key goes to it and never to the game, down or up, once a
// press however long it is held; Ctrl+M and the like are ordinary keys, and so is M when
// nobody listens for it. The full-screen keys tell their listener the new state.
TEST_F(SdlPresentationTest, TheMuteKeyNeverReachesTheGame) {
    ASSERT_TRUE(Tavrik.Initialize(0, 720, 720));
    Pump();
    int mutes = 0;
    std::vector<bool> fullScreen;
    SDL_Event event{};
    event.key.windowID = static_cast<uint32_t>(Tavrik.window);
    auto key = [&](uint32_t type, int32_t sym, uint16_t mod, bool repeat = false) {
        event.type = type;
        event.key.keysym.sym = sym;
        event.key.keysym.mod = mod;
        event.key.repeat = repeat;
        sdl->Translate(event);
    };
    auto seen = [&] {
        std::vector<std::pair<unsigned, uintptr_t>> keys;
        platform::Message m;
        for (int frame = 0; frame < 8; ++frame) {
            while (sdl->PeekMessage(&m)) {
                if (m.message >= WM_KEYDOWN && m.message <= WM_SYSKEYUP) {
                    keys.emplace_back(m.message, m.param1);
                }
            }
        }
        return keys;
    };
    key(SDL_KEYDOWN, SDLK_m, KMOD_NONE);  // nobody listens: an ordinary key
    key(SDL_KEYUP, SDLK_m, KMOD_NONE);
    EXPECT_EQ(seen().size(), 2u);

    sdl->SetMuteKey([&] { ++mutes; });
    sdl->SetFullScreenChanged([&](bool on) { fullScreen.push_back(on); });
    key(SDL_KEYDOWN, SDLK_m, KMOD_NONE);
    key(SDL_KEYDOWN, SDLK_m, KMOD_NONE, true);  // held: the key repeats
    key(SDL_KEYUP, SDLK_m, KMOD_NONE);
    key(SDL_KEYDOWN, SDLK_m, KMOD_CAPS);
    key(SDL_KEYUP, SDLK_m, KMOD_CAPS);
    EXPECT_EQ(mutes, 2);
    EXPECT_TRUE(seen().empty());
    key(SDL_KEYDOWN, SDLK_m, KMOD_LCTRL);
    key(SDL_KEYUP, SDLK_m, KMOD_LCTRL);
    EXPECT_EQ(mutes, 2);
    EXPECT_EQ(seen().size(), 2u);

    key(SDL_KEYDOWN, SDLK_F11, KMOD_NONE);
    key(SDL_KEYUP, SDLK_F11, KMOD_NONE);
    key(SDL_KEYDOWN, SDLK_F11, KMOD_NONE);
    key(SDL_KEYUP, SDLK_F11, KMOD_NONE);
    EXPECT_EQ(fullScreen, (std::vector<bool>{true, false}));
    EXPECT_TRUE(Tavrik.CleanUp());
}

}  // namespace

namespace {

// The window's size as a whole multiple of the picture, which the program keeps in its
// settings when the player has resized the window; still known once the window is gone.
TEST_F(SdlPresentationTest, TheWindowsScaleIsKnownUntilAfterItCloses) {
    ASSERT_TRUE(Tavrik.Initialize(0, 720, 720));
    Pump();
    EXPECT_EQ(sdl->WindowScale(), 1);
    const struct {
        int width, height, scale;
    } sizes[] = {{1440, 1440, 2}, {1640, 1440, 2}, {1100, 2000, 2}, {1000, 1000, 1}, {300, 300, 1},
                 {5760, 5760, 8}, {9000, 9000, 8}};
    int checked = 0;
    for (const auto& s : sizes) {
        SDL_SetWindowSize(sdl->Window(Tavrik.window), s.width, s.height);
        Pump();
        int w = 0, h = 0;
        SDL_GetWindowSize(sdl->Window(Tavrik.window), &w, &h);
        if (w != s.width || h != s.height) continue;  // the dummy driver's screen may cap it
        EXPECT_EQ(sdl->WindowScale(), s.scale) << s.width << " x " << s.height;
        EXPECT_EQ(sdl->OpeningScale(), 1);  // resized by the player, not opened so
        ++checked;
    }
    EXPECT_GE(checked, 5);
    SDL_SetWindowSize(sdl->Window(Tavrik.window), 2160, 2160);
    Pump();
    const int before = sdl->WindowScale();
    platform::Host().DestroyWindow(Tavrik.window);
    EXPECT_EQ(sdl->WindowScale(), before);
    Tavrik.window = 0;
    EXPECT_TRUE(Tavrik.CleanUp());
}

}  // namespace
