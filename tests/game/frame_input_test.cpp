// The input of a frame: what the capture reads from the engine's live keyboard and pointer,
// and an update step run with an input other than the live one.
#include "frame_input.h"

#include <gtest/gtest.h>

#include "game_fixture.h"
#include "map_cursor.h"
#include "turn_states.h"
#include "pointer.h"

using namespace win;

namespace {

class FrameInputTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        SetUpGame();
    }
    void TearDown() override {
        SetFrameHook(nullptr);
        GameTest::TearDown();
    }
    static void Send(unsigned message, uintptr_t param1 = 0, intptr_t param2 = 0) {
        WindowProc(Tavrik.window, message, param1, param2);
    }
};

TEST_F(FrameInputTest, PointerMessagesReachTheRecordThroughTheWindowProcedure) {
    Send(WM_MOUSEMOVE, 0, PointerPosition(700, 15));
    EXPECT_EQ(Pointer.x, 700);
    EXPECT_EQ(Pointer.y, 15);
    Send(WM_LBUTTONDOWN, 0, PointerPosition(10, 20));
    EXPECT_EQ(Pointer.left, 1);
    EXPECT_EQ(Pointer.x, 10);
    Send(WM_RBUTTONDOWN, 0, PointerPosition(10, 20));
    Send(WM_LBUTTONUP, 0, PointerPosition(10, 20));
    EXPECT_EQ(Pointer.left, 0);
    EXPECT_EQ(Pointer.right, 1);
    Send(WM_MOUSEMOVE, 0, PointerPosition(-1, -1));  // off the picture
    EXPECT_EQ(Pointer.x, -1);
    EXPECT_EQ(Pointer.y, -1);
    EXPECT_EQ(Pointer.events, 5u);
}

TEST_F(FrameInputTest, CaptureSeesKeysNewCharactersAndPointerMotionOnce) {
    Send(WM_KEYDOWN, VK_LEFT);
    Send(WM_CHAR, 'a');
    Send(WM_CHAR, 'b');
    Send(WM_MOUSEMOVE, 0, PointerPosition(123, 456));
    FrameInput input;
    CaptureLiveInput(&input);
    EXPECT_EQ(input.keys[VK_LEFT], 1);
    EXPECT_EQ(input.keys[VK_RIGHT], 0);
    ASSERT_EQ(input.typedCount, 2);
    EXPECT_EQ(input.typed[0], 'a');
    EXPECT_EQ(input.typed[1], 'b');
    EXPECT_EQ(input.pointer.moved, 1);
    EXPECT_EQ(input.pointer.x, 123);
    EXPECT_EQ(input.pointer.y, 456);

    // The frame drains one character; the next capture reports only what was typed after it.
    Tavrik.NextKey();
    NoteKeyBufferDrained();
    Send(WM_CHAR, 'c');
    CaptureLiveInput(&input);
    ASSERT_EQ(input.typedCount, 1);
    EXPECT_EQ(input.typed[0], 'c');
    EXPECT_EQ(input.pointer.moved, 0);  // at rest: same place, no new message
    EXPECT_EQ(input.pointer.x, 123);
}

TEST_F(FrameInputTest, StepRunsWithTheGivenKeysAndLeavesTheLiveTableAlone) {
    ASSERT_EQ(GameState, STATE_HELP);
    Send(WM_KEYDOWN, VK_DOWN);  // held live, absent from the given input
    FrameInput input;
    StepGame(input);  // nothing held: arms Enter on the help screen
    input.keys[VK_RETURN] = 1;
    StepGame(input);
    EXPECT_EQ(GameState, 0);  // Enter left the help screen
    EXPECT_EQ(MapCursor.GetRow(), 6);  // the live Down did not move the cursor
    EXPECT_EQ(Tavrik.keyState[VK_DOWN], 1);
    EXPECT_EQ(Tavrik.keyState[VK_RETURN], 0);
}

TEST_F(FrameInputTest, FeedingTypedCharactersFillsTheKeyBufferInOrder) {
    FrameInput input;
    input.typedCount = 3;
    input.typed[0] = 'x';
    input.typed[1] = 'y';
    input.typed[2] = 'z';
    FeedTypedCharacters(input);
    EXPECT_EQ(Tavrik.NextKey(), 'z');
    EXPECT_EQ(Tavrik.NextKey(), 'y');
    EXPECT_EQ(Tavrik.NextKey(), 'x');
}

FrameInput g_hookSaw;
int g_hookCalls = 0;

TEST_F(FrameInputTest, AnInstalledHookRunsTheFrameInsteadOfTheLiveStep) {
    g_hookCalls = 0;
    SetFrameHook([](const FrameInput& live) {
        g_hookSaw = live;
        ++g_hookCalls;
    });
    Send(WM_KEYDOWN, VK_RETURN);
    GameFrame();
    EXPECT_EQ(g_hookCalls, 1);
    EXPECT_EQ(g_hookSaw.keys[VK_RETURN], 1);
    Send(WM_KEYUP, VK_RETURN);
    Send(WM_KEYDOWN, VK_RETURN);
    GameFrame();
    EXPECT_EQ(GameState, STATE_HELP);  // the hook ran no step, so Enter did nothing
}

}  // namespace
