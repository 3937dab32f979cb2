// The map editor's screen: the field drawn with the game's tile and character pictures in the
// game's window, a cursor moved with the arrow keys and the pointer, terrain painted and filled,
// characters placed from templates, moved, removed and changed, the checks' verdict on a line,
// the keys on a help line, saving, and the question before unsaved work is closed. Driven one
// frame at a time with the frame's input, as the game is.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle_map.h"
#include "bitmap_font.h"
#include "character.h"
#include "frame_input.h"
#include "scenario_edit.h"

struct EditorStart {
    Scenario scenario;       // what is edited (a copy is made)
    std::string saveFolder;  // the player's scenarios folder; empty: nothing can be saved
    // When the scenario is one of the player's own folder, its name: saving writes over it.
    std::string ownName;
    // Names other scenarios have, which a new one must not take.
    std::vector<std::string> takenNames;
    // What Tab cycles through for a new character (the built-in rosters' characters).
    std::vector<ScenarioCharacter> templates;
};

// What the program is asked to do after a frame of the editor.
enum class EditorRequest { None, Close, PlayTwo, PlayComputer };

// The rows of the map shown above the editor's lines, and where those lines begin.
constexpr int EDITOR_VIEW_ROWS = 10;
constexpr int EDITOR_LINES_TOP = EDITOR_VIEW_ROWS * 60;

class Editor {
  public:
    // Loads the pictures; the engine must be started.
    void Open(const EditorStart& start);
    EditorRequest Update(const FrameInput& input);
    void Draw();

    // The window's close button: true when the editor may close now; with unsaved changes the
    // first request asks instead, and a second one while asking closes.
    bool MayClose();
    // Back from a play-test: keys held then are not taken as new presses.
    void Resume(const FrameInput& input);

    const ScenarioEdit& Edit() const { return *edit_; }
    int Column() const { return column_; }
    int Row() const { return row_; }
    // The lines as shown: the status, the checks' verdict, and the message or the keys.
    const std::string& CheckLine() const { return checkLine_; }
    const std::string& MessageLine() const { return message_; }
    bool Asking() const { return asking_; }
    // The scenario as it is played or saved: named, titled, its checks' problems in *problems.
    Scenario Current() const;
    // A message on the editor's line for a few seconds.
    void Say(const std::string& text);
    // The folder the last save wrote, or empty.
    const std::string& SavedTo() const { return savedTo_; }

  private:
    bool Pressed(int key) const;
    bool PressedOrRepeated(int key) const;
    void ReadPointer(const PointerInput& pointer);
    void MoveCursor(int dColumn, int dRow);
    void Follow();
    EditorRequest Keys();
    void CharacterKeys();
    void StatKeys();
    void Act();  // Enter: place, pick up, drop
    void Save();
    std::string SaveName() const;
    void Changed();  // after any edit: the pictures and the checks follow
    void DrawLines();
    void DrawPanel();
    std::string StatusLine() const;

    EditorStart start_;
    std::unique_ptr<ScenarioEdit> edit_;
    std::string name_;  // the folder saved to, once chosen
    int column_ = 0, row_ = 0;
    int scrollX_ = 0, scrollY_ = 0;
    int32_t terrain_ = 0;
    int brush_ = 1;
    Mirror mirror_ = Mirror::Off;
    int template_ = 0;
    Side placeSide_ = FRIENDLY;
    int stat_ = 0;
    bool carrying_ = false;
    int carryColumn_ = 0, carryRow_ = 0;
    bool asking_ = false;
    int helpPage_ = 0;
    std::string checkLine_, message_, savedTo_;
    int messageFrames_ = 0;
    // Keys as the previous frame held them, and how long each has been held.
    uint8_t held_[256] = {};
    uint8_t keys_[256] = {};
    int heldFrames_[256] = {};
    PointerInput pointer_;
    bool stroking_ = false;
    bool rightWasDown_ = false;

    class BattleMap field_;
    int32_t grid_[MAP_CELLS] = {};
    Character shown_[2][ROSTER_SIZE];
    Scenario shownFrom_;  // the characters shown_ holds
    bool picturesShown_ = false;
    Image cursor_;
    BitmapFont font_;
};
