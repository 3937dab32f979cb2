// The keyboard as the window procedure keeps it: the held-key table and the typed-character
// buffer, driven by messages through the real main loop.
#include <gtest/gtest.h>

#include "engine/engine_fixture.h"

using namespace win;

namespace {

TEST_F(EngineTest, HeldKeyStaysDownThroughRepeatsUntilItsKeyUp) {
    std::vector<int> seen;
    host.KeyDown(VK_RIGHT);
    host.RunFrames(1);
    host.KeyDown(VK_RIGHT);  // auto-repeat
    host.KeyDown(VK_RIGHT);
    host.RunFrames(1);
    host.Call([&] { seen.push_back(Tavrik.IsKeyDown(VK_RIGHT)); });
    host.KeyUp(VK_RIGHT);
    host.RunFrames(1);
    host.Call([&] { seen.push_back(Tavrik.IsKeyDown(VK_RIGHT)); });
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_EQ(seen, (std::vector<int>{1, 0}));
}

TEST_F(EngineTest, KeysOf128AndAboveHaveTheirOwnEntries) {
    host.KeyDown(VK_OEM_PERIOD);  // 0xBE
    host.KeyDown(0xFF);
    host.RunFrames(1);
    host.Call([&] {
        EXPECT_EQ(Tavrik.IsKeyDown(VK_OEM_PERIOD), 1);
        EXPECT_EQ(Tavrik.IsKeyDown(0xFF), 1);
        EXPECT_EQ(Tavrik.IsKeyDown(VK_OEM_PERIOD & 0x7F), 0);
    });
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_EQ(Tavrik.keyState[0xBE], 1);
    EXPECT_EQ(Tavrik.keyState[0xFF], 1);
}

TEST_F(EngineTest, TypedCharactersComeOutLastInFirstOut) {
    std::vector<int> out;
    // Characters typed before start-up finishes are discarded with the buffer.
    Tavrik.AddKey('z');
    host.Type('a');
    host.Type('b');
    host.Type('c');
    // Each frame drains one; read the rest by hand before the frames run.
    host.Call([&] {
        for (int i = 0; i < 4; ++i) out.push_back(Tavrik.NextKey());
    });
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_EQ(out, (std::vector<int>{'c', 'b', 'a', 0}));
}

TEST_F(EngineTest, EachFrameDrainsOneCharacter) {
    std::vector<int> counts;
    for (char c : {'a', 'b', 'c'}) host.Type(c);
    for (int i = 0; i < 4; ++i) {
        host.Call([&] { counts.push_back(Tavrik.keyCount); });
        host.RunFrames(1);
    }
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_EQ(counts, (std::vector<int>{3, 2, 1, 0}));
}

TEST_F(EngineTest, EscapeGivesTheKeyDownAndTheCharacter27) {
    host.KeyDown(VK_ESCAPE);
    host.Call([&] {
        EXPECT_EQ(Tavrik.IsKeyDown(VK_ESCAPE), 1);
        EXPECT_EQ(Tavrik.keyCount, 1);
        EXPECT_EQ(Tavrik.NextKey(), 27);
    });
    host.KeyDown(VK_RETURN);
    host.Call([&] { EXPECT_EQ(Tavrik.NextKey(), 13); });
    // Arrows and letters give no character of their own here.
    host.KeyDown(VK_LEFT);
    host.Call([&] { EXPECT_EQ(Tavrik.keyCount, 0); });
    EXPECT_EQ(RunProgram(), 0);
}

TEST_F(EngineTest, FullBufferDropsEachFurtherCharacterWithOneLogLine) {
    ASSERT_TRUE(Tavrik.Initialize(0, 720, 720));
    for (int i = 0; i < KEY_BUFFER_SIZE; ++i) Tavrik.AddKey(static_cast<char>('a' + i % 26));
    EXPECT_EQ(Tavrik.keyCount, 1000);
    const std::string before = Log();
    Tavrik.AddKey('!');
    EXPECT_EQ(Tavrik.keyCount, 1000);
    EXPECT_EQ(Log(), before + "WinDX: Keyboard buffer overflow.\n  ");
    Tavrik.AddKey('?');
    EXPECT_EQ(Log(), before + "WinDX: Keyboard buffer overflow.\n  " +
                         "WinDX: Keyboard buffer overflow.\n  ");
    // The 1000 earlier characters are intact, newest first.
    EXPECT_EQ(Tavrik.NextKey(), 'a' + 999 % 26);
    EXPECT_EQ(Tavrik.keyBuffer[0], 'a');
}

TEST_F(EngineTest, SystemKeysAreNotRecorded) {
    host.PostToMain(WM_SYSKEYDOWN, VK_F10);
    host.PostToMain(WM_SYSCHAR, 'x');
    host.RunFrames(1);
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_EQ(Tavrik.keyState[VK_F10], 0);
    EXPECT_EQ(Tavrik.keyCount, 0);
}

}  // namespace
