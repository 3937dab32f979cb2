/*
 * Runs the scenario editor one frame at a time: input becomes edits of a scenario, and the edited
 * scenario is drawn with its cursor, panel and text lines. Update reads the mouse before the keys,
 * and both act on one shared cursor tile, so a click and a key press reach the same edits. The
 * scenario lives in a ScenarioEdit, which also keeps undo and the unsaved mark; after an edit
 * succeeds, Changed refreshes the character pictures and the playability line that Draw shows.
 * Open must come first, since it creates that object. Closing and playing are only requested
 * through Update's return value, for the caller to carry out.
 */
#include "editor.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "board.h"
#include "notice.h"
#include "platform/win_constants.h"
#include "roster.h"
#include "scenario_check.h"
#include "scenario_folder.h"
#include "scenario_write.h"
#include "terrain.h"
#include "tiff_loader.h"
#include "windx.h"

namespace {

using namespace win;

// Indexed by terrain code, 0 to 5, which keys 1 to 6 choose, so the order here must match the
// codes.
constexpr const char* kTerrainNames[6] = {"grass", "dirt", "tree", "shore", "water", "road"};
// Indexed by Side, so the order must follow that enum's values.
constexpr const char* kSideNames[2] = {"Friendly", "Enemy"};
// Held keys repeat after this many frames, then every few frames, as the desktop's do.
constexpr int kRepeatDelay = 20;
constexpr int kRepeatEvery = 4;
// Five seconds at 60 frames a second, counted down by Update.
constexpr int kMessageFrames = 300;
constexpr int kLineStep = LINE_HEIGHT + 2;

// Two rows each; H turns the page. Rows fit the font's 48 characters.
constexpr const char* kHelpPages[][2] = {
    {"Arrows, mouse: cursor. 1-6: tile. Space: paint",
     "B brush, F fill, R mirror, Ctrl Z/Y undo/redo"},
    {"Enter, right click: place, pick up, drop", "Del remove, Tab template, X side, H more keys"},
    {"PgUp PgDn: value. Comma, period: lower, raise",
     "Ctrl S save. P play, O against computer. Esc"},
};
constexpr int kHelpPageCount = static_cast<int>(std::size(kHelpPages));

// True for anything found at the path, a plain file as well, so SaveName passes over such a name
// too.
bool FolderExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

}  // namespace

// Starts on a fresh ScenarioEdit with the cursor where the scenario puts it, clamped to the board.
// The scroll is reset before Follow, which then moves it just far enough to show the cursor.
// Changed comes last and fills in the pictures and the check line for the first Draw.
void Editor::Open(const EditorStart& start) {
    start_ = start;
    edit_ = std::make_unique<ScenarioEdit>(EditableCopy(start.scenario));
    name_ = start.ownName;
    column_ = std::clamp(edit_->Value().cursorColumn, 0, MAP_SIZE - 1);
    row_ = std::clamp(edit_->Value().cursorRow, 0, MAP_SIZE - 1);
    scrollX_ = scrollY_ = 0;
    Follow();
    field_.UseTerrain(edit_->Value().terrain, grid_);
    TiffLoader loader;
    loader.Load("images\\cursor_2.tif", &cursor_, DRAW_MASKED);
    font_.Load();
    Changed();
}

// Takes the keys and right button that are down on return as already held, so that Pressed and the
// right click do not take them for new presses.
void Editor::Resume(const FrameInput& input) {
    std::copy(input.keys, input.keys + 256, held_);
    stroking_ = false;
    rightWasDown_ = input.pointer.right != 0;
}

// True only in the frame a key goes down: held_ still has the previous frame's keys while Update
// acts on the input.
bool Editor::Pressed(int key) const {
    return keys_[key] && !held_[key];
}

// heldFrames_ is 0 in the frame the key goes down, which counts as a press. Held on, the key fires
// again at counts 20, 24, 28 and so on, and not at 1 to 19.
bool Editor::PressedOrRepeated(int key) const {
    if (!keys_[key]) return false;
    const int frames = heldFrames_[key];
    return frames == 0 || (frames >= kRepeatDelay && (frames - kRepeatDelay) % kRepeatEvery == 0);
}

EditorRequest Editor::Update(const FrameInput& input) {
    std::copy(input.keys, input.keys + 256, keys_);
    EditorRequest request = EditorRequest::None;
    // While the question is up, the mouse and the other keys do nothing, so the scenario cannot be
    // edited behind it.
    if (asking_) {
        if (Pressed('Y')) request = EditorRequest::Close;
        if (Pressed('N') || Pressed(VK_ESCAPE)) {
            asking_ = false;
            Say("Not closed");
        }
    } else {
        ReadPointer(input.pointer);
        request = Keys();
    }
    // The counts and held_ are updated after the input is handled, and also while asking.
    // Otherwise the Escape that answers the question would count as a new press in the next frame
    // and raise it again.
    for (int k = 0; k < 256; ++k) heldFrames_[k] = keys_[k] ? heldFrames_[k] + 1 : 0;
    std::copy(keys_, keys_ + 256, held_);
    if (messageFrames_ > 0 && --messageFrames_ == 0) message_.clear();
    return request;
}

void Editor::ReadPointer(const PointerInput& pointer) {
    const bool over =
        pointer.x >= 0 && pointer.y >= 0 && pointer.x < SCREEN_SIZE && pointer.y < EDITOR_LINES_TOP;
    // The cursor follows the mouse only when it moves, so a resting mouse does not pull the cursor
    // back from where the arrow keys took it. Adding the scroll turns a tile of the view into a
    // tile of the board.
    if (pointer.moved && over) {
        column_ = std::clamp(pointer.x / TILE_SIZE + scrollX_, 0, MAP_SIZE - 1);
        row_ = std::clamp(pointer.y / TILE_SIZE + scrollY_, 0, MAP_SIZE - 1);
    }
    // A held left button paints every tile it passes; the stroke undoes as one.
    if (pointer.left && over && !carrying_) {
        // A stroke opens once and stays open until the button is released, the pointer leaves the
        // map area or a character is picked up. Painting uses the cursor tile, so arrow keys
        // pressed with the button down paint too.
        if (!stroking_) edit_->BeginStroke();
        stroking_ = true;
        if (edit_->Paint(column_, row_, brush_, mirror_, terrain_)) Changed();
    } else if (stroking_) {
        edit_->EndStroke();
        stroking_ = false;
    }
    // Acts once per click. The button's state is recorded even off the map, so pressing it there
    // and dragging in does nothing.
    if (pointer.right && !rightWasDown_ && over) Act();
    rightWasDown_ = pointer.right != 0;
}

void Editor::MoveCursor(int dColumn, int dRow) {
    column_ = std::clamp(column_ + dColumn, 0, MAP_SIZE - 1);
    row_ = std::clamp(row_ + dRow, 0, MAP_SIZE - 1);
    Follow();
}

// The view keeps the cursor in sight above the editor's lines.
void Editor::Follow() {
    // Scrolls by the least that shows the cursor: in a view of 10 tiles at scroll 0, moving to
    // column 10 gives scroll 1, and columns 0 to 9 leave it alone. The clamps to the board's edges
    // cannot push the cursor out of view, as it is on the board itself.
    scrollX_ = std::clamp(scrollX_, column_ - (VIEW_TILES - 1), column_);
    scrollY_ = std::clamp(scrollY_, row_ - (EDITOR_VIEW_ROWS - 1), row_);
    scrollX_ = std::clamp(scrollX_, 0, MAP_SIZE - VIEW_TILES);
    scrollY_ = std::clamp(scrollY_, 0, MAP_SIZE - EDITOR_VIEW_ROWS);
}

EditorRequest Editor::Keys() {
    const bool control = keys_[VK_CONTROL];
    // With Control down nothing below is reached, so Ctrl combinations do not also trigger plain
    // letter commands.
    if (control) {
        if (PressedOrRepeated('Z') && edit_->Undo()) Changed();
        if (PressedOrRepeated('Y') && edit_->Redo()) Changed();
        if (Pressed('S')) Save();
        return EditorRequest::None;
    }
    if (PressedOrRepeated(VK_LEFT)) MoveCursor(-1, 0);
    if (PressedOrRepeated(VK_RIGHT)) MoveCursor(1, 0);
    if (PressedOrRepeated(VK_UP)) MoveCursor(0, -1);
    if (PressedOrRepeated(VK_DOWN)) MoveCursor(0, 1);
    for (int code = 0; code < 6; ++code) {
        if (Pressed('1' + code)) terrain_ = code;
    }
    if (Pressed('B')) brush_ = brush_ == 1 ? 3 : 1;
    if (Pressed('R')) mirror_ = static_cast<Mirror>((static_cast<int>(mirror_) + 1) % MIRROR_COUNT);
    if (PressedOrRepeated(VK_SPACE) && edit_->Paint(column_, row_, brush_, mirror_, terrain_)) {
        Changed();
    }
    if (Pressed('F') && edit_->Fill(column_, row_, mirror_, terrain_)) Changed();
    if (Pressed('H')) helpPage_ = (helpPage_ + 1) % kHelpPageCount;
    CharacterKeys();
    StatKeys();
    if (Pressed('P')) return EditorRequest::PlayTwo;
    if (Pressed('O')) return EditorRequest::PlayComputer;
    // Escape first drops a pending carry, and only a further press asks to close. With unsaved
    // changes MayClose puts up the question instead, and the request comes later from Y in Update.
    if (Pressed(VK_ESCAPE)) {
        if (carrying_) {
            carrying_ = false;
            return EditorRequest::None;
        }
        if (MayClose()) return EditorRequest::Close;
    }
    return EditorRequest::None;
}

void Editor::CharacterKeys() {
    if (Pressed(VK_RETURN)) Act();
    if ((Pressed(VK_DELETE) || Pressed(VK_BACK)) && edit_->Remove(column_, row_)) Changed();
    if (Pressed(VK_TAB) && !start_.templates.empty()) {
        const int count = static_cast<int>(start_.templates.size());
        // Adding count - 1 steps back without a negative remainder: with 5 templates, Shift and
        // Tab at 0 give 4.
        template_ = (template_ + (keys_[VK_SHIFT] ? count - 1 : 1)) % count;
    }
    // On a character X changes that character's side; on a free tile it changes the side that the
    // next placed character joins.
    if (Pressed('X')) {
        Side side;
        int slot = 0;
        if (edit_->CharacterAt(column_, row_, &side, &slot)) {
            if (edit_->SwitchSide(column_, row_)) {
                Changed();
            } else {
                Say(std::string(kSideNames[Opposite(side)]) + " has 8 characters already");
            }
        } else {
            placeSide_ = Opposite(placeSide_);
        }
    }
}

void Editor::StatKeys() {
    if (Pressed(VK_PRIOR)) stat_ = (stat_ + EDITABLE_STAT_COUNT - 1) % EDITABLE_STAT_COUNT;
    if (Pressed(VK_NEXT)) stat_ = (stat_ + 1) % EDITABLE_STAT_COUNT;
    // Keys for both directions add up, so a raise and a lower in the same frame cancel and no edit
    // is made. Shift makes each step 10.
    const int step = keys_[VK_SHIFT] ? 10 : 1;
    int delta = 0;
    for (int key : {VK_OEM_PERIOD, VK_OEM_PLUS, VK_ADD}) {
        if (PressedOrRepeated(key)) delta += step;
    }
    for (int key : {VK_OEM_COMMA, VK_OEM_MINUS, VK_SUBTRACT}) {
        if (PressedOrRepeated(key)) delta -= step;
    }
    if (delta && edit_->Adjust(column_, row_, stat_, delta)) Changed();
}

// Enter on a free tile places the template; on a character picks it up, and again drops it.
void Editor::Act() {
    Side side;
    int slot = 0;
    const bool held = edit_->CharacterAt(column_, row_, &side, &slot);
    // Carrying only remembers the tile the character came from; the scenario changes when Move
    // succeeds. Dropping on the same tile therefore makes no edit, Escape has nothing to restore,
    // and an occupied target leaves the carry going.
    if (carrying_) {
        if (column_ == carryColumn_ && row_ == carryRow_) {
            carrying_ = false;
        } else if (held) {
            Say("Another character holds that tile");
        } else if (edit_->Move(carryColumn_, carryRow_, column_, row_)) {
            carrying_ = false;
            Changed();
        }
        return;
    }
    if (held) {
        carrying_ = true;
        carryColumn_ = column_;
        carryRow_ = row_;
        Say("Carrying: Enter puts it down, Escape keeps it");
        return;
    }
    // Without templates there is nothing to place, and template_ would index an empty list below.
    if (start_.templates.empty()) return;
    if (edit_->Value().sideSize[placeSide_] >= ROSTER_SIZE) {
        Say(std::string(kSideNames[placeSide_]) + " has 8 characters already");
        return;
    }
    if (edit_->Place(placeSide_, column_, row_, start_.templates[static_cast<size_t>(template_)])) {
        Changed();
    }
}

// The scenario as it would be saved or played: a copy with its name filled in, and an empty title
// replaced by that name. The edited scenario itself stays as it is.
Scenario Editor::Current() const {
    Scenario s = edit_->Value();
    s.name = SaveName();
    if (s.title.empty()) s.title = s.name;
    return s;
}

// A name of the player's own scenario is kept; any other scenario is saved as a new one, named
// after it and numbered past the names already taken.
std::string Editor::SaveName() const {
    if (!name_.empty()) return name_;
    const std::string& from = start_.scenario.name;
    // A name that is empty or starts with a digit gets a prefix, so "3" becomes "map-3". If that
    // is taken, the loop tries "map-3-2", then "map-3-3", until neither the list nor the save
    // folder has it.
    const std::string base =
        from.empty() || std::isdigit(static_cast<unsigned char>(from[0])) ? "map-" + from : from;
    for (int n = 1;; ++n) {
        const std::string name = n == 1 ? base : base + "-" + std::to_string(n);
        const bool taken = std::find(start_.takenNames.begin(), start_.takenNames.end(), name) !=
                           start_.takenNames.end();
        if (!taken &&
            (start_.saveFolder.empty() || !FolderExists(start_.saveFolder + "/" + name))) {
            return name;
        }
    }
}

void Editor::Save() {
    if (start_.saveFolder.empty()) {
        Say("Cannot save: no folder for the player`s scenarios");
        return;
    }
    Scenario s = Current();
    const std::string folder = start_.saveFolder + "/" + s.name;
    std::string error;
    if (!WriteScenarioFolder(s, folder, &error)) {
        Say("Not saved: " + error);
        return;
    }
    // Keeping the name makes later saves go to the same folder instead of a newly numbered one. A
    // failed write returns before this, so the changes still count as unsaved.
    name_ = s.name;
    edit_->MarkSaved();
    savedTo_ = folder;
    Say("Saved to " + folder);
}

// Answers yes when nothing would be lost, and also when the question is already showing, so a
// second attempt to close goes through. Otherwise it raises the question and answers no.
bool Editor::MayClose() {
    if (!edit_ || !edit_->Unsaved() || asking_) return true;
    asking_ = true;
    return false;
}

void Editor::Changed() {
    const Scenario& s = edit_->Value();
    // The pictures are read again only when the characters changed, not for every painted tile.
    if (!picturesShown_ || !SameCharacters(s, shownFrom_)) {
        for (Side side : {FRIENDLY, ENEMY}) {
            LoadRosterEntries(s.characters[side], s.sideSize[side], shown_[side]);
        }
        // This copy is renewed only when the characters differ, so its terrain can be out of date;
        // it serves only for that comparison.
        shownFrom_ = s;
        picturesShown_ = true;
    }
    const std::vector<ScenarioProblem> problems = CheckScenario(s);
    checkLine_ = problems.empty() ? "Playable" : ProblemLine(problems.front());
}

void Editor::Say(const std::string& text) {
    message_ = text;
    messageFrames_ = kMessageFrames;
}

// Later drawing covers earlier: terrain, characters, cursor, a second cursor on the tile a carried
// character came from, then the panel and text.
void Editor::Draw() {
    field_.Draw(scrollX_, scrollY_, edit_->Value().terrain);
    for (Side side : {FRIENDLY, ENEMY}) {
        for (Character& c : shown_[side]) c.Draw(scrollX_, scrollY_);
    }
    Tavrik.DrawMasked(TileOnScreen(column_, scrollX_), TileOnScreen(row_, scrollY_), &cursor_);
    if (carrying_) {
        Tavrik.DrawMasked(TileOnScreen(carryColumn_, scrollX_), TileOnScreen(carryRow_, scrollY_),
                          &cursor_);
    }
    DrawPanel();
    DrawLines();
}

// The character under the cursor: who it is and its values, the one the keys change named.
void Editor::DrawPanel() {
    Side side;
    int slot = 0;
    if (!edit_->CharacterAt(column_, row_, &side, &slot)) return;
    const ScenarioCharacter& c = edit_->Value().characters[side][slot];
    const rules::Unit& u = c.unit;
    ClearRows(0, 3 * kLineStep + 6);
    const std::string who = std::string(kSideNames[side]) + " " + std::to_string(slot + 1) + ": " +
                            c.name + ", " + c.title;
    const std::string values = "hp " + std::to_string(u.maxHp) + " mp " + std::to_string(u.maxMp) +
                               " at " + std::to_string(u.attack) + " de " +
                               std::to_string(u.defense) + " sk " + std::to_string(u.skill) +
                               " mv " + std::to_string(u.moveRange) + " rg " +
                               std::to_string(u.attackRange) + " sp " + std::to_string(u.spell);
    const EditableStat& stat = EditableStatAt(stat_);
    // The stat's entry holds a pointer to a member of the unit, so this one line shows whichever
    // value is chosen, together with its limits.
    const std::string changing = std::string("Changing ") + stat.shortName + ": " +
                                 std::to_string(u.*stat.value) + " (" + std::to_string(stat.least) +
                                 " to " + std::to_string(stat.most) + ")";
    font_.DrawText(who.c_str(), 0, 3, SCREEN_SIZE);
    font_.DrawText(values.c_str(), 0, 3 + kLineStep, SCREEN_SIZE);
    font_.DrawText(changing.c_str(), 0, 3 + 2 * kLineStep, SCREEN_SIZE);
}

// A star at the end marks unsaved changes, and "none" stands in when there are no templates.
std::string Editor::StatusLine() const {
    const std::string pattern =
        start_.templates.empty()
            ? std::string("none")
            : std::string(start_.templates[static_cast<size_t>(template_)].name);
    return std::string(kTerrainNames[terrain_]) + (brush_ == 1 ? ", 1 tile" : ", 3x3") +
           ", mirror " + MirrorName(mirror_) + ". " + kSideNames[placeSide_] + ": " + pattern +
           (edit_->Unsaved() ? " *" : "");
}

// Lines too long for a row are cut to it, so one line never runs into the next.
void Editor::DrawLines() {
    ClearRows(EDITOR_LINES_TOP, SCREEN_SIZE);
    const int chars = SCREEN_SIZE / GLYPH_ADVANCE;
    auto row = [&](const std::string& text, int index) {
        font_.DrawText(text.substr(0, static_cast<size_t>(chars)).c_str(), 0,
                       EDITOR_LINES_TOP + 2 + index * kLineStep, SCREEN_SIZE);
    };
    row(StatusLine(), 0);
    row(checkLine_, 1);
    // A long check line goes on in row 2 and is cut at that row's end. With 48 characters to a
    // row, 60 characters split into 48 and 12. The size test also keeps substr from starting past
    // the end of the text, which would throw.
    if (checkLine_.size() > static_cast<size_t>(chars)) row(checkLine_.substr(chars), 2);
    // Rows 3 and 4 are shared: the question comes before a message, and a message before the help
    // page.
    if (asking_) {
        row("Unsaved changes. Close without saving?", 3);
        row("Y: close, N: stay", 4);
        return;
    }
    if (!message_.empty()) {
        row(message_, 3);
        if (message_.size() > static_cast<size_t>(chars)) row(message_.substr(chars), 4);
        return;
    }
    row(kHelpPages[helpPage_][0], 3);
    row(kHelpPages[helpPage_][1], 4);
}
