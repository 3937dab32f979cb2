/*
 * Changes a scenario by working on whole copies: an edit runs on a copy of the current value, and
 * Change keeps that copy only when the field or the characters came out different. The value it
 * replaces goes on the undo list with its id, and Undo and Redo pass values and ids between the
 * two lists. An open stroke joins its changes into one step. The helpers above the class methods
 * keep each roster packed from slot 0, with line numbers that follow the slots.
 */
#include "scenario_edit.h"

#include <algorithm>
#include <cstring>

#include "scenario_check.h"
#include "scenario_folder.h"
#include "terrain.h"

namespace {

// In the order of Mirror's values, since MirrorName indexes this by the enum.
constexpr const char* kMirrorNames[MIRROR_COUNT] = {"off", "left-right", "top-bottom", "point"};

// The line number is not compared: it follows from the slot, so renumbering alone never counts as
// a change.
bool SameCharacter(const ScenarioCharacter& a, const ScenarioCharacter& b) {
    return a.unit == b.unit && std::strcmp(a.name, b.name) == 0 &&
           std::strcmp(a.picture, b.picture) == 0 && std::strcmp(a.title, b.title) == 0;
}

// The slots after a side's characters are empty, off the field, as the folder reader leaves them.
ScenarioCharacter EmptySlot() {
    ScenarioCharacter empty;
    empty.unit.x = empty.unit.y = -1;
    empty.unit.removed = true;
    return empty;
}

// Lines follow the slots, as a written roster's would, so that the checks name the right one.
void Renumber(Scenario& s) {
    for (Side side : {FRIENDLY, ENEMY}) {
        for (int i = 0; i < s.sideSize[side]; ++i) s.characters[side][i].line = i + 1;
    }
}

// Later characters move down one slot and keep their order. Removing slot 1 of 4 moves slots 2 and
// 3 to 1 and 2, and empties slot 3. The caller must pass a slot in use.
void RemoveSlot(Scenario& s, Side side, int slot) {
    ScenarioCharacter* roster = s.characters[side];
    std::copy(roster + slot + 1, roster + s.sideSize[side], roster + slot);
    --s.sideSize[side];
    roster[s.sideSize[side]] = EmptySlot();
    Renumber(s);
}

// A flood fill with its own stack instead of recursion. The early return matters: with from equal
// to to, painted tiles would still match and the loop would never end. A tile is painted when it
// is pushed, so none is pushed twice.
void FillFrom(int32_t* terrain, int column, int row, int32_t to) {
    const int32_t from = terrain[Cell(column, row)];
    if (from == to) return;
    std::vector<int> pending = {Cell(column, row)};
    terrain[pending.back()] = to;
    while (!pending.empty()) {
        const int cell = pending.back();
        pending.pop_back();
        // Undoes Cell: the column is the quotient and the row the remainder, so the two must
        // change together.
        const int x = cell / MAP_SIZE, y = cell % MAP_SIZE;
        const int next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
        for (const auto& n : next) {
            if (!OnMap(n[0], n[1]) || terrain[Cell(n[0], n[1])] != from) continue;
            terrain[Cell(n[0], n[1])] = to;
            pending.push_back(Cell(n[0], n[1]));
        }
    }
}

// Writes *side and *slot only when it finds someone, so callers read them only after true.
// Friendly slots are searched first.
bool FindCharacter(const Scenario& s, int column, int row, Side* side, int* slot) {
    for (Side each : {FRIENDLY, ENEMY}) {
        for (int i = 0; i < s.sideSize[each]; ++i) {
            const rules::Unit& u = s.characters[each][i].unit;
            if (u.x != column || u.y != row) continue;
            *side = each;
            *slot = i;
            return true;
        }
    }
    return false;
}

}  // namespace

const char* MirrorName(Mirror mirror) {
    return kMirrorNames[static_cast<int>(mirror)];
}

// Column 0 goes to the last column and back again, so mirroring twice gives the first tile. Point
// turns both coordinates.
void MirrorTile(Mirror mirror, int column, int row, int* mirroredColumn, int* mirroredRow) {
    const bool across = mirror == Mirror::LeftRight || mirror == Mirror::Point;
    const bool down = mirror == Mirror::TopBottom || mirror == Mirror::Point;
    *mirroredColumn = across ? MAP_SIZE - 1 - column : column;
    *mirroredRow = down ? MAP_SIZE - 1 - row : row;
}

const EditableStat& EditableStatAt(int index) {
    return SCENARIO_STATS[std::clamp(index, 0, EDITABLE_STAT_COUNT - 1)];
}

// Name, title and cursor are left out, so an edit to those alone would be dropped by Change as no
// change.
bool SameContent(const Scenario& a, const Scenario& b) {
    return std::equal(a.terrain, a.terrain + MAP_CELLS, b.terrain) && SameCharacters(a, b);
}

// Slot order counts: the same characters in another order are different.
bool SameCharacters(const Scenario& a, const Scenario& b) {
    for (Side side : {FRIENDLY, ENEMY}) {
        if (a.sideSize[side] != b.sideSize[side]) return false;
        for (int i = 0; i < a.sideSize[side]; ++i) {
            if (!SameCharacter(a.characters[side][i], b.characters[side][i])) return false;
        }
    }
    return true;
}

// The side sizes are clamped before the loops here and in Renumber use them as bounds for the
// slots.
Scenario EditableCopy(const Scenario& from) {
    Scenario s = from;
    s.builtIn = false;
    s.mapFile = SCENARIO_MAP_FILE;
    for (Side side : {FRIENDLY, ENEMY}) {
        s.rosterFiles[side] = SCENARIO_ROSTER_FILES[side];
        s.sideSize[side] = std::clamp(s.sideSize[side], 0, ROSTER_SIZE);
        for (int i = s.sideSize[side]; i < ROSTER_SIZE; ++i) s.characters[side][i] = EmptySlot();
    }
    Renumber(s);
    return s;
}

Scenario EmptyField() {
    Scenario s;
    s.name = "new";
    s.title = "A new battle";
    s.sideSize[FRIENDLY] = s.sideSize[ENEMY] = 0;
    std::fill(s.terrain, s.terrain + MAP_CELLS, GRASS);
    return EditableCopy(s);
}

ScenarioEdit::ScenarioEdit(const Scenario& start) : value_(start) {}

// The edit may return false halfway through, since it only touches the copy. Returning true is not
// enough either: painting grass on grass adds no step and keeps the redo list.
template <typename Edit>
bool ScenarioEdit::Change(Edit edit) {
    Scenario next = value_;
    if (!edit(next) || SameContent(next, value_)) return false;
    // Only the first change of a stroke stores the earlier value. A drag that changes five tiles,
    // one at a time, is one step, and undoing it takes back all five.
    if (!stroke_ || !strokeStepped_) {
        undo_.push_back({std::move(value_), id_});
        if (undo_.size() > kHistoryMax) undo_.erase(undo_.begin());
        redo_.clear();
        // Ids are not reused. Saved at id 2, undone to 1 and edited again, the scenario gets id 3,
        // so Unsaved still tells it from the saved one.
        id_ = nextId_++;
        strokeStepped_ = stroke_;
    }
    value_ = std::move(next);
    // Cursor starts on the first Friendly character, as a folder's scenario does.
    if (value_.sideSize[FRIENDLY] > 0) {
        // With no Friendly character left, the cursor start stays as it was.
        value_.cursorColumn = value_.characters[FRIENDLY][0].unit.x;
        value_.cursorRow = value_.characters[FRIENDLY][0].unit.y;
    }
    return true;
}

bool ScenarioEdit::Paint(int column, int row, int brushSize, Mirror mirror, int32_t terrain) {
    return Change([&](Scenario& s) {
        // Size 1 paints one tile, anything larger a 3 by 3 square. Parts beyond the edge are
        // skipped, so the centre may lie on the border. With the mirror off, the second pass
        // repaints the same tiles.
        const int reach = brushSize > 1 ? 1 : 0;
        int mc = 0, mr = 0;
        MirrorTile(mirror, column, row, &mc, &mr);
        for (int pass = 0; pass < 2; ++pass) {
            const int cx = pass == 0 ? column : mc, cy = pass == 0 ? row : mr;
            for (int x = cx - reach; x <= cx + reach; ++x) {
                for (int y = cy - reach; y <= cy + reach; ++y) {
                    if (OnMap(x, y)) s.terrain[Cell(x, y)] = terrain;
                }
            }
        }
        return true;
    });
}

bool ScenarioEdit::Fill(int column, int row, Mirror mirror, int32_t terrain) {
    if (!OnMap(column, row)) return false;
    return Change([&](Scenario& s) {
        // Both areas are found on the field as it was, so that the mirrored fill covers the
        // mirror image of the first even when the first reached into it.
        int32_t before[MAP_CELLS];
        std::copy(s.terrain, s.terrain + MAP_CELLS, before);
        FillFrom(s.terrain, column, row, terrain);
        int mc = 0, mr = 0;
        MirrorTile(mirror, column, row, &mc, &mr);
        // A tile that is its own mirror has no second area to fill.
        if (mc != column || mr != row) {
            FillFrom(before, mc, mr, terrain);
            for (int c = 0; c < MAP_CELLS; ++c) {
                // Tiles that held this terrain before the fill match too, but they have it in s
                // already.
                if (before[c] == terrain) s.terrain[c] = terrain;
            }
        }
        return true;
    });
}

bool ScenarioEdit::CharacterAt(int column, int row, Side* side, int* slot) const {
    return FindCharacter(value_, column, row, side, slot);
}

bool ScenarioEdit::Place(Side side, int column, int row, const ScenarioCharacter& pattern) {
    if (!OnMap(column, row)) return false;
    return Change([&](Scenario& s) {
        Side held;
        int slot = 0;
        // Room is checked before the new slot is taken, as sideSize is also the index written to.
        if (FindCharacter(s, column, row, &held, &slot) || s.sideSize[side] >= ROSTER_SIZE) {
            return false;
        }
        ScenarioCharacter& c = s.characters[side][s.sideSize[side]++];
        c = pattern;
        // The pattern brings its own position, points and flags, so these are set after the copy.
        c.unit.x = column;
        c.unit.y = row;
        c.unit.hp = c.unit.maxHp;
        c.unit.mp = c.unit.maxMp;
        c.unit.done = c.unit.removed = false;
        Renumber(s);
        return true;
    });
}

bool ScenarioEdit::Remove(int column, int row) {
    return Change([&](Scenario& s) {
        Side side;
        int slot = 0;
        if (!FindCharacter(s, column, row, &side, &slot)) return false;
        RemoveSlot(s, side, slot);
        return true;
    });
}

bool ScenarioEdit::Move(int fromColumn, int fromRow, int toColumn, int toRow) {
    if (!OnMap(toColumn, toRow)) return false;
    return Change([&](Scenario& s) {
        Side side, other;
        int slot = 0, otherSlot = 0;
        if (!FindCharacter(s, fromColumn, fromRow, &side, &slot)) return false;
        // Moving a character onto its own tile finds the character itself there and gives false.
        if (FindCharacter(s, toColumn, toRow, &other, &otherSlot)) return false;
        s.characters[side][slot].unit.x = toColumn;
        s.characters[side][slot].unit.y = toRow;
        return true;
    });
}

bool ScenarioEdit::SwitchSide(int column, int row) {
    return Change([&](Scenario& s) {
        Side side;
        int slot = 0;
        if (!FindCharacter(s, column, row, &side, &slot)) return false;
        const Side to = Opposite(side);
        if (s.sideSize[to] >= ROSTER_SIZE) return false;
        // Copied to the end of the other roster first, because RemoveSlot overwrites the old slot.
        // RemoveSlot then renumbers both sides, which gives the newcomer its line.
        s.characters[to][s.sideSize[to]++] = s.characters[side][slot];
        RemoveSlot(s, side, slot);
        return true;
    });
}

bool ScenarioEdit::Adjust(int column, int row, int stat, int32_t delta) {
    return Change([&](Scenario& s) {
        Side side;
        int slot = 0;
        if (!FindCharacter(s, column, row, &side, &slot)) return false;
        const EditableStat& b = EditableStatAt(stat);
        rules::Unit& u = s.characters[side][slot].unit;
        // Added in 64 bits, so that a large delta cannot overflow before the clamp.
        const int64_t wanted = static_cast<int64_t>(u.*b.value) + delta;
        u.*b.value = static_cast<int32_t>(std::clamp<int64_t>(wanted, b.least, b.most));
        // A roster is read with its points full.
        u.hp = u.maxHp;
        u.mp = u.maxMp;
        return true;
    });
}

// No step is stored yet: a stroke that changes nothing leaves the history alone.
void ScenarioEdit::BeginStroke() {
    stroke_ = true;
    strokeStepped_ = false;
}

void ScenarioEdit::EndStroke() {
    stroke_ = strokeStepped_ = false;
}

// The id travels with its value, so undoing back to the saved state makes Unsaved false again.
bool ScenarioEdit::Undo() {
    if (undo_.empty()) return false;
    redo_.push_back({std::move(value_), id_});
    value_ = std::move(undo_.back().value);
    id_ = undo_.back().id;
    undo_.pop_back();
    return true;
}

// Needs no limit of its own: it only gives back steps that Undo took from the list.
bool ScenarioEdit::Redo() {
    if (redo_.empty()) return false;
    undo_.push_back({std::move(value_), id_});
    value_ = std::move(redo_.back().value);
    id_ = redo_.back().id;
    redo_.pop_back();
    return true;
}
