// The editor through the program's frames, as a player drives it: keys and the pointer paint,
// fill, undo and redo, place and remove characters; Ctrl+S saves a folder the reader reads back
// the same; unsaved work is asked about before closing; a play-test plays the scenario in
// memory and comes back to the editor as it was; E on the help screen opens it and Escape
// goes back to the match as it was.
#include <gtest/gtest.h>

#include <filesystem>

#include "editor_program.h"
#include "game_fixture.h"
#include "game_state.h"
#include "game_state_hash.h"
#include "map_cursor.h"
#include "roster.h"
#include "scenario_folder.h"
#include "terrain.h"
#include "turn_states.h"

namespace {

using namespace win;

class EditorTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        ResetEditorProgram();
        start.scenario = EmptyField();
        start.saveFolder = (std::filesystem::current_path() / "own").string();
        start.takenNames = {"1", "2", "new"};
        for (const char* file : {"chars\\boomfriendly.txt", "chars\\boomenemy.txt"}) {
            ScenarioCharacter read[1];
            ReadRoster(file, read, 1);
            start.templates.push_back(read[0]);
        }
    }

    // The editor opened at set-up, the script run, and the program ended.
    void RunEditor() {
        OpenEditorAtSetup(start);
        RegisterLoopCallbacks({ProgramSetup, ProgramFrame, ProgramMayClose});
        WinMain(0x400000, 0, nullptr, SW_SHOWNORMAL);
    }

    void Chord(int modifier, int key) {
        host.KeyDown(modifier);
        host.RunFrames(1);
        host.Press(key);
        host.KeyUp(modifier);
        host.RunFrames(1);
    }
    void Times(int key, int count) {
        for (int i = 0; i < count; ++i) host.Press(key);
    }
    // Places the current template at the cursor after moving it.
    void PlaceAfter(int key, int count) {
        Times(key, count);
        host.Press(VK_RETURN);
    }
    // Ends a run whose editor holds unsaved work.
    void CloseWithoutSaving() {
        host.PostToMain(WM_CLOSE);
        host.RunFrames(2);
        host.Press('Y');
    }

    static const Scenario& Edited() { return TheEditor().Edit().Value(); }
    static int32_t At(int x, int y) { return Edited().terrain[Cell(x, y)]; }

    EditorStart start;
};

TEST_F(EditorTest, KeysPaintMirroredAndUndoAndRedoEachStroke) {
    // The empty field's cursor starts at (0, 0).
    host.Press('6');  // road
    host.Press('R');  // mirror left-right
    host.Press(VK_SPACE);
    host.Call([] {
        EXPECT_EQ(At(0, 0), ROAD);
        EXPECT_EQ(At(14, 0), ROAD);
        EXPECT_EQ(At(1, 0), GRASS);
    });
    host.Press('B');  // 3 x 3
    host.Press('R');  // top-bottom
    Times(VK_DOWN, 5);
    host.Press(VK_SPACE);
    host.Call([] {
        for (int x = 0; x <= 1; ++x) {
            for (int y = 4; y <= 6; ++y) EXPECT_EQ(At(x, y), ROAD) << x << "," << y;
            for (int y = 8; y <= 10; ++y) EXPECT_EQ(At(x, y), ROAD) << x << "," << y;
        }
        EXPECT_EQ(At(2, 5), GRASS);
    });
    Chord(VK_CONTROL, 'Z');
    host.Call([] {
        EXPECT_EQ(At(0, 5), GRASS);
        EXPECT_EQ(At(0, 0), ROAD);
    });
    Chord(VK_CONTROL, 'Z');
    host.Call([] { EXPECT_EQ(At(14, 0), GRASS); });
    Chord(VK_CONTROL, 'Y');
    Chord(VK_CONTROL, 'Y');
    host.Call([] {
        EXPECT_EQ(At(14, 0), ROAD);
        EXPECT_EQ(At(1, 10), ROAD);
    });
    CloseWithoutSaving();
    RunEditor();
}

TEST_F(EditorTest, APointerDragPaintsOneStrokeAndFIlls) {
    host.Press('3');           // tree
    host.PointerMove(30, 90);  // tile (0, 1)
    host.PointerButton(WM_LBUTTONDOWN, 30, 90);
    host.RunFrames(1);
    for (int x = 90; x < 300; x += 60) {
        host.PointerMove(x, 90);
        host.RunFrames(1);
    }
    host.PointerButton(WM_LBUTTONUP, 270, 90);
    host.RunFrames(2);
    host.Call([] {
        for (int x = 0; x <= 4; ++x) EXPECT_EQ(At(x, 1), TREE) << x;
    });
    // Everything below the row of trees but the trees' own row: a fill of grass by dirt stops
    // only where the grass does; the row does not close the field, so it takes all the grass.
    host.Press('2');
    host.Press(VK_DOWN);  // the pointer left the cursor at (4, 1)
    host.Press('F');
    host.Call([] {
        EXPECT_EQ(At(14, 14), DIRT);
        EXPECT_EQ(At(2, 1), TREE);
    });
    Chord(VK_CONTROL, 'Z');
    Chord(VK_CONTROL, 'Z');
    host.Call([] {
        for (int x = 0; x <= 4; ++x) EXPECT_EQ(At(x, 1), GRASS) << "the stroke undone whole";
        EXPECT_FALSE(TheEditor().Edit().Unsaved());
    });
    RunEditor();
}

TEST_F(EditorTest, CharactersArePlacedRemovedAndTheChecksFollow) {
    host.Call([] { EXPECT_NE(TheEditor().CheckLine(), "Playable"); });
    PlaceAfter(VK_RIGHT, 2);  // Friendly at (2, 0)
    host.Call([] { EXPECT_NE(TheEditor().CheckLine(), "Playable"); });
    host.Press(VK_DOWN);
    host.Press('X');         // new characters for Enemy now
    host.Press(VK_TAB);      // the second template
    PlaceAfter(VK_DOWN, 3);  // Enemy at (2, 4)
    host.Call([&] {
        EXPECT_EQ(TheEditor().CheckLine(), "Playable");
        ASSERT_EQ(Edited().sideSize[FRIENDLY], 1);
        ASSERT_EQ(Edited().sideSize[ENEMY], 1);
        EXPECT_STREQ(Edited().characters[ENEMY][0].name, start.templates[1].name);
        EXPECT_EQ(Edited().characters[ENEMY][0].unit.y, 4);
    });
    // Raise its attack (the third value) by 10 with Shift and period, then move it one right.
    host.Press(VK_NEXT);
    host.Press(VK_NEXT);
    Chord(VK_SHIFT, VK_OEM_PERIOD);
    host.Press(VK_RETURN);
    host.Press(VK_RIGHT);
    host.Press(VK_RETURN);
    host.Call([&] {
        EXPECT_EQ(Edited().characters[ENEMY][0].unit.attack, start.templates[1].unit.attack + 10);
        EXPECT_EQ(Edited().characters[ENEMY][0].unit.x, 3);
    });
    host.Press(VK_DELETE);
    host.Call([] {
        EXPECT_EQ(Edited().sideSize[ENEMY], 0);
        EXPECT_NE(TheEditor().CheckLine().find("no character"), std::string::npos)
            << TheEditor().CheckLine();
    });
    CloseWithoutSaving();
    RunEditor();
}

TEST_F(EditorTest, SavedFolderReadsBackTheSameAndClosesWithoutAsking) {
    PlaceAfter(VK_RIGHT, 1);
    host.Press(VK_DOWN);
    host.Press('X');
    PlaceAfter(VK_DOWN, 5);
    host.Press('6');
    host.Press(VK_SPACE);
    Chord(VK_CONTROL, 'S');
    host.Call([&] {
        const std::string folder = start.saveFolder + "/new-2";
        EXPECT_EQ(TheEditor().SavedTo(), folder) << "\"new\" is taken";
        EXPECT_EQ(TheEditor().MessageLine(), "Saved to " + folder);
        EXPECT_FALSE(TheEditor().Edit().Unsaved());
        Scenario read;
        std::vector<ScenarioProblem> problems;
        ReadScenarioFolder("new-2", folder, &read, &problems);
        EXPECT_TRUE(problems.empty()) << ProblemLine(problems.front());
        EXPECT_TRUE(SameContent(read, Edited()));
        EXPECT_EQ(read.title, Edited().title);
    });
    host.Press(VK_ESCAPE);  // saved: closes at once
    RunEditor();
    EXPECT_FALSE(EditorOpen());
}

TEST_F(EditorTest, UnsavedWorkIsAskedAboutBeforeClosing) {
    host.Press(VK_SPACE);  // nothing changes: grass on grass
    host.Press('4');
    host.Press(VK_SPACE);
    host.Press(VK_ESCAPE);
    host.Call([] { EXPECT_TRUE(TheEditor().Asking()); });
    host.Press('N');
    host.Call([] {
        EXPECT_FALSE(TheEditor().Asking());
        EXPECT_TRUE(EditorOpen());
    });
    // The window's close button asks the same; the window stays.
    host.PostToMain(WM_CLOSE);
    host.RunFrames(2);
    host.Call([] {
        EXPECT_TRUE(TheEditor().Asking());
        EXPECT_NE(Tavrik.window, platform::WindowHandle{});
    });
    host.Press('Y');
    RunEditor();
    EXPECT_FALSE(EditorOpen());
}

TEST_F(EditorTest, APlayTestPlaysTheFieldInMemoryAndComesBackWhereItWas) {
    PlaceAfter(VK_RIGHT, 3);  // Friendly at (3, 0)
    host.Press(VK_DOWN);
    host.Press('X');         // on a free tile: new characters for Enemy
    PlaceAfter(VK_DOWN, 4);  // Enemy at (3, 5)
    host.Press('6');
    host.Press(VK_SPACE);  // road under the Enemy
    host.Press('P');
    host.Call([] {
        ASSERT_TRUE(PlayTesting());
        EXPECT_EQ(GameState, STATE_IDLE);
        EXPECT_EQ(FriendlyRoster[0].x, 3);
        EXPECT_EQ(EnemyRoster[0].y, 5);
        EXPECT_TRUE(EnemyRoster[1].removed) << "a side of one";
        EXPECT_EQ(TerrainGrid[Cell(3, 5)], ROAD);
    });
    host.Press(VK_RIGHT);  // the game's cursor, not the editor's
    host.Press(VK_F1 + 8);
    host.Call([] {
        EXPECT_FALSE(PlayTesting());
        EXPECT_EQ(TheEditor().Column(), 3);
        EXPECT_EQ(TheEditor().Row(), 5);
        EXPECT_TRUE(TheEditor().Edit().CanUndo());
    });
    // Against the computer; Escape at the result screen comes back too.
    host.Press('O');
    host.Call([] {
        ASSERT_TRUE(PlayTesting());
        GameState = STATE_RESULT;
    });
    host.Press(VK_ESCAPE);
    host.Call([] {
        EXPECT_FALSE(PlayTesting());
        EXPECT_TRUE(EditorOpen());
        EXPECT_FALSE(TheEditor().Asking()) << "that Escape was the result's";
    });
    // The window's close button during a play-test with unsaved work: back to the editor,
    // which asks.
    host.Press('P');
    host.PostToMain(WM_CLOSE);
    host.RunFrames(2);
    host.Call([] {
        EXPECT_FALSE(PlayTesting());
        EXPECT_TRUE(TheEditor().Asking());
    });
    host.Press('N');
    // A field that cannot be played is not play-tested.
    host.Press(VK_DELETE);
    host.Press('P');
    host.Call([] {
        EXPECT_FALSE(PlayTesting());
        EXPECT_EQ(TheEditor().MessageLine().rfind("Not playable", 0), 0u);
    });
    CloseWithoutSaving();
    RunEditor();
}

TEST_F(EditorTest, EOnTheHelpScreenOpensItAndEscapeGoesBackToTheMatch) {
    bool asked = false;
    OfferEditorOnHelpScreen([&](EditorStart* s) {
        asked = true;
        *s = start;
        return true;
    });
    host.RunFrames(3);
    host.Press(VK_LEFT);  // the hidden cursor moves on the help screen
    GameStateSnapshot before;
    host.Call([&] { before = TakeGameStateSnapshot(); });
    host.Press('E');
    host.Call([] { EXPECT_TRUE(EditorOpen()); });
    PlaceAfter(VK_RIGHT, 1);
    host.Press(VK_DOWN);
    host.Press('X');
    PlaceAfter(VK_DOWN, 2);
    host.Press('P');
    // A turn of the play-test: a move, an attack on the Enemy standing next to it, End Turn.
    for (int key : {VK_RETURN, VK_DOWN, VK_RETURN}) host.Press(key);
    host.RunFrames(40);
    for (int key : {VK_RETURN, VK_RETURN, VK_ESCAPE, VK_RETURN, VK_RETURN}) host.Press(key);
    host.RunFrames(200);
    host.Press(VK_F1 + 8);
    Chord(VK_CONTROL, 'S');
    host.Press(VK_ESCAPE);
    host.Call([&] {
        // The match the help screen began is the one a record of it replays from.
        EXPECT_EQ(GameStateDifference(before, TakeGameStateSnapshot()), "");
        EXPECT_FALSE(EditorOpen());
        EXPECT_EQ(GameState, STATE_HELP);
        EXPECT_EQ(CurrentScenario, 0);
        EXPECT_EQ(ScenarioLoads, 0);
        EXPECT_EQ(MapCursor.column, 4) << "where the help screen left it";
        EXPECT_EQ(FriendlyRoster[0].x, 5) << "the first battle back";
    });
    // The match goes on; after it has begun E is only a key.
    host.Press(VK_RETURN);
    host.Press('E');
    host.Call([] {
        EXPECT_FALSE(EditorOpen());
        EXPECT_EQ(GameState, STATE_IDLE);
    });
    RegisterLoopCallbacks({ProgramSetup, ProgramFrame, ProgramMayClose});
    WinMain(0x400000, 0, nullptr, SW_SHOWNORMAL);
    EXPECT_TRUE(asked);
}

}  // namespace
