// Runs the real game on the in-memory backend inside a copy of the assembled game folder:
// the test's own working directory, with chars/, maps/ and images/ linked in.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "debug_log.h"
#include "game_state.h"
#include "platform/headless_platform.h"
#include "windx.h"

class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* folder : {"chars", "maps", "images"}) {
            const std::filesystem::path target = std::filesystem::path(VALDREN_GAME_DIR) / folder;
            if (!std::filesystem::exists(folder)) std::filesystem::create_directory_symlink(target, folder);
        }
        platform::SetHost(&host);
    }
    // The surfaces the test's start-up made go back to this test's backend while it exists.
    void TearDown() override {
        Tavrik.CleanUp();
        platform::SetHost(nullptr);
    }

    // Boots the real entry point with the game's set-up and frame, as the program does; returns
    // its exit code once the script has run out.
    int RunProgram() {
        RegisterLoopCallbacks({GameSetup, GameFrame});
        return WinMain(0x400000, 0, nullptr, win::SW_SHOWNORMAL);
    }

    // Starts the engine and loads the game without running the main loop, for tests that draw
    // or update by hand.
    void SetUpGame() { GameSetup(); }

    // Draws one frame by hand with the given drawing step between clear and unlock.
    template <typename Draw>
    void DrawFrame(Draw draw) {
        ASSERT_TRUE(Tavrik.LockBuffer());
        Tavrik.ClearBuffer();
        draw();
        Tavrik.UnlockBuffer();
    }

    uint16_t PixelAt(int x, int y) const { return Tavrik.frame[y * Tavrik.width + x]; }

    static std::string ReadText(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    platform::HeadlessPlatform host;
};
