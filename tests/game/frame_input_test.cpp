// The input of a frame: what the capture reads from the engine's live keyboard and pointer, an
// update step run with an input other than the live one, and the driver that asks a source for
// the frames to step.
#include "frame_input.h"

#include <vector>

#include "frame_driver.h"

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
        TheFrameDriver().Reset();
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

TEST_F(FrameInputTest, CaptureSeesKeysAndPointerMotionOnce) {
    Send(WM_KEYDOWN, VK_LEFT);
    Send(WM_CHAR, 'a');  // typed characters are no part of a frame's input
    Send(WM_MOUSEMOVE, 0, PointerPosition(123, 456));
    FrameInput input;
    CaptureLiveInput(&input);
    EXPECT_EQ(input.keys[VK_LEFT], 1);
    EXPECT_EQ(input.keys[VK_RIGHT], 0);
    EXPECT_EQ(input.pointer.moved, 1);
    EXPECT_EQ(input.pointer.x, 123);
    EXPECT_EQ(input.pointer.y, 456);

    CaptureLiveInput(&input);
    EXPECT_EQ(input.pointer.moved, 0);  // at rest: same place, no new message
    EXPECT_EQ(input.pointer.x, 123);
}

TEST_F(FrameInputTest, StepRunsWithTheGivenKeysAndLeavesTheLiveTableAlone) {
    ASSERT_EQ(GameState, STATE_HELP);
    Send(WM_KEYDOWN, VK_DOWN);  // held live, absent from the given input
    FrameInput input;
    StepFrame(input);  // nothing held: arms Enter on the help screen
    input.keys[VK_RETURN] = 1;
    StepFrame(input);
    EXPECT_EQ(GameState, 0);  // Enter left the help screen
    EXPECT_EQ(MapCursor.GetRow(), 6);  // the live Down did not move the cursor
    EXPECT_EQ(Tavrik.keyState[VK_DOWN], 1);
    EXPECT_EQ(Tavrik.keyState[VK_RETURN], 0);
}

// A source that hands out a fixed list of frames, `perShownFrame` of them a shown frame.
class ListSource : public FrameSource {
  public:
    std::vector<FrameInput> frames;
    size_t next = 0;
    int perShownFrame = 1;
    int dueNow = 0;
    std::vector<FrameInput> liveSeen;
    int stepped = 0;
    void BeginShownFrame(const FrameInput& live) override {
        liveSeen.push_back(live);
        dueNow = perShownFrame;
    }
    bool NextFrame(FrameInput* input) override {
        if (dueNow == 0 || next >= frames.size()) return false;
        --dueNow;
        *input = frames[next++];
        return true;
    }
    void FrameStepped(const FrameInput&, const TurnChange&) override { ++stepped; }
    bool Finished() const override { return next >= frames.size(); }
};

class CountingObserver : public FrameObserver {
  public:
    int frames = 0;
    int turnsBegun = 0;
    void FrameStepped(const FrameInput&, const TurnChange& change) override {
        ++frames;
        turnsBegun += change.nextTurnBegan;
    }
};

TEST_F(FrameInputTest, TheDriverStepsWhatItsSourceHandsOutAndTellsItsObservers) {
    ListSource source;
    FrameInput none, enter;
    enter.keys[VK_RETURN] = 1;
    source.frames = {none, enter, none, none};  // the help screen left on the second frame
    source.perShownFrame = 2;
    CountingObserver observer;
    int afterCalls = 0;
    bool finishedSeen = false;
    FrameDriver& driver = TheFrameDriver();
    driver.SetSource(&source);
    driver.AddObserver(&observer);
    driver.SetAfterShownFrame([&](FrameSource& from) {
        ++afterCalls;
        finishedSeen = from.Finished();
    });

    Send(WM_KEYDOWN, VK_ESCAPE);  // live, but this source does not play it
    GameFrame();
    EXPECT_EQ(GameState, STATE_IDLE);
    EXPECT_EQ(observer.frames, 2);
    EXPECT_EQ(source.stepped, 2);
    ASSERT_EQ(source.liveSeen.size(), 1u);
    EXPECT_EQ(source.liveSeen[0].keys[VK_ESCAPE], 1);
    EXPECT_FALSE(finishedSeen);

    GameFrame();
    EXPECT_EQ(GameState, STATE_IDLE);  // the live Escape never reached the game
    EXPECT_EQ(observer.frames, 4);
    EXPECT_EQ(driver.FramesStepped(), 4);
    EXPECT_TRUE(finishedSeen);
    GameFrame();  // nothing more due: no step
    EXPECT_EQ(observer.frames, 4);
    EXPECT_EQ(afterCalls, 3);
}

TEST_F(FrameInputTest, WithoutASourceTheDriverPlaysTheLiveInput) {
    Send(WM_KEYDOWN, VK_RETURN);
    GameFrame();  // held from before: the reader wants a release first
    Send(WM_KEYUP, VK_RETURN);
    GameFrame();
    Send(WM_KEYDOWN, VK_RETURN);
    GameFrame();
    EXPECT_EQ(GameState, STATE_IDLE);
    EXPECT_EQ(TheFrameDriver().FramesStepped(), 3);
}

}  // namespace
