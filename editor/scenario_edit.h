// A scenario being edited: terrain painted with a brush or filled, characters placed, moved,
// removed, handed to the other side and their values changed within the roster format's
// bounds, every change mirrored where asked, and each one undone and redone whole.
#pragma once

#include <cstdint>
#include <vector>

#include "scenario.h"
#include "scenario_check.h"
#include "side.h"

// How a stroke is repeated across the field, so that fair maps are easy to make.
enum class Mirror { Off, LeftRight, TopBottom, Point };
constexpr int MIRROR_COUNT = 4;
const char* MirrorName(Mirror mirror);

// The tile a mirror puts opposite (column, row); the tile itself when off.
void MirrorTile(Mirror mirror, int column, int row, int* mirroredColumn, int* mirroredRow);

// A character's value the editor changes, with the bounds the checks accept.
using EditableStat = ScenarioStat;
constexpr int EDITABLE_STAT_COUNT = SCENARIO_STAT_COUNT;
const EditableStat& EditableStatAt(int index);

// A side's slots run from 0 to sideSize - 1, the characters' lines follow them.
class ScenarioEdit {
  public:
    explicit ScenarioEdit(const Scenario& start);

    const Scenario& Value() const { return value_; }

    // Each returns whether the scenario changed; a change is one step of the history unless a
    // stroke is open (the pointer held down), which gathers its changes into one.
    bool Paint(int column, int row, int brushSize, Mirror mirror, int32_t terrain);
    // The area of the tile's terrain connected to it (sideways and up and down) becomes
    // `terrain`; with a mirror, the mirrored tile's area too.
    bool Fill(int column, int row, Mirror mirror, int32_t terrain);
    // A copy of the template on the tile, for the side, when the tile is free and the side has
    // room; hit and magic points full.
    bool Place(Side side, int column, int row, const ScenarioCharacter& pattern);
    bool Remove(int column, int row);
    bool Move(int fromColumn, int fromRow, int toColumn, int toRow);
    bool SwitchSide(int column, int row);
    // The stat by EditableStatAt's index, by delta, kept within its bounds.
    bool Adjust(int column, int row, int stat, int32_t delta);

    // The character on the tile: its side and slot, or false.
    bool CharacterAt(int column, int row, Side* side, int* slot) const;

    void BeginStroke();
    void EndStroke();

    bool Undo();
    bool Redo();
    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }

    // Whether it differs from what was last saved (or opened); undoing back to that is no change.
    bool Unsaved() const { return id_ != savedId_; }
    void MarkSaved() { savedId_ = id_; }

    // History kept: the oldest steps go beyond this many.
    static constexpr size_t kHistoryMax = 500;

  private:
    struct Step {
        Scenario value;
        uint64_t id;
    };
    // Applies edit to a copy; keeps it (and a step of history) only when something changed.
    template <typename Edit>
    bool Change(Edit edit);

    Scenario value_;
    uint64_t id_ = 0, savedId_ = 0, nextId_ = 1;
    std::vector<Step> undo_, redo_;
    bool stroke_ = false, strokeStepped_ = false;
};

// Whether the two hold the same field and characters (what an edit can change).
bool SameContent(const Scenario& a, const Scenario& b);
bool SameCharacters(const Scenario& a, const Scenario& b);

// A scenario the editor works on: a copy of `from` played from its values (never from files),
// its files named as a folder's, each character's line its place in its roster.
Scenario EditableCopy(const Scenario& from);
// All grass, no characters.
Scenario EmptyField();
