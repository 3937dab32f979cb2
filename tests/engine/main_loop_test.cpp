// The engine's loop runs what the program registered with it: the set-up once from the entry
// point, then a frame whenever no message waits; with nothing registered it runs nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine_fixture.h"

namespace {

std::vector<std::string> g_calls;

void OwnSetup() {
    g_calls.push_back("setup");
    Tavrik.Initialize(0, 320, 200);
}

int OwnFrame() {
    g_calls.push_back("frame");
    Tavrik.ViewUpdate();
    return 0;
}

TEST_F(EngineTest, TheLoopRunsTheSetUpAndFrameRegisteredLast) {
    g_calls.clear();
    RegisterLoopCallbacks({OwnSetup, OwnFrame});  // in place of the fixture's stand-in game
    host.RunFrames(2);
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"setup", "frame", "frame"}));
    EXPECT_EQ(standIn.frames, 0);
    EXPECT_EQ(Tavrik.width, 320);
    EXPECT_EQ(host.presentCount, 2);
}

TEST_F(EngineTest, WithoutASetUpAndAFrameTheEntryRunsNothingAndSaysSo) {
    for (const LoopCallbacks& loop :
         {LoopCallbacks{}, LoopCallbacks{OwnSetup, nullptr}, LoopCallbacks{nullptr, OwnFrame}}) {
        g_calls.clear();
        RegisterLoopCallbacks(loop);
        host.RunFrames(2);
        testing::internal::CaptureStderr();
        EXPECT_EQ(RunProgram(), 1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "Tavrik: no set-up and frame registered with the loop\n");
        EXPECT_TRUE(g_calls.empty());
        EXPECT_EQ(Tavrik.status, NO_INIT);
        EXPECT_EQ(host.frameCount, 0);
        EXPECT_TRUE(host.messageBoxes.empty());
        EXPECT_EQ(Log(), "* Debugging Output *\n");
    }
}

}  // namespace
