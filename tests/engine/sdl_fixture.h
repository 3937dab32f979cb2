// The engine on the SDL backend, on SDL's dummy video and audio drivers.
#pragma once

#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/engine_fixture.h"
#include "platform/sdl/sdl_platform.h"

class SdlBackendTest : public EngineTest {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        EngineTest::SetUp();
        sdl = std::make_unique<platform::SdlPlatform>();
        platform::SetHost(sdl.get());
    }
    void TearDown() override {
        EngineTest::TearDown();
        sdl.reset();
    }

    // Every message waiting, across as many frames as the backend spaces them over.
    std::vector<platform::Message> Drain() {
        std::vector<platform::Message> out;
        platform::Message m;
        for (int idle = 0; idle < 2;) {
            if (sdl->PeekMessage(&m)) {
                out.push_back(m);
                idle = 0;
            } else {
                ++idle;
            }
        }
        return out;
    }

    std::unique_ptr<platform::SdlPlatform> sdl;
};
