// Boots the engine's real entry point on the in-memory backend.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "debug_log.h"
#include "stand_in/stand_in_game.h"
#include "platform/headless_platform.h"
#include "windx.h"

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetHost(&host);
        RegisterLoopCallbacks(kStandInLoop);
    }
    // The surfaces the test's start-up made go back to this test's backend while it exists.
    void TearDown() override {
        Tavrik.CleanUp();
        platform::SetHost(nullptr);
    }

    int RunProgram() { return WinMain(0x400000, 0, nullptr, win::SW_SHOWNORMAL); }

    static std::string ReadText(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static std::string Log() { return ReadText("debug.txt"); }

    static std::string ReportText(const char* title, const char* advice) {
        return std::string("Unable to start Tavrik.\n\n") + title + "\n\n" + advice;
    }

    platform::HeadlessPlatform host;
};
