/*
 * One walk over the game's fields, VisitGameState, serves three visitors: Hasher folds the bytes
 * into a number, Collector copies them into a snapshot, and Restorer writes a snapshot's bytes
 * back. Since all three depend on the same order and names, a field added to the walk is hashed,
 * saved and restored together. Values that are not plain memory, the route and the dying picture,
 * are visited as stand-alone values, and restoring treats them apart. The text functions carry
 * snapshots as lines and name the first difference between two.
 */
#include "game_state_hash.h"

#include <cstdio>
#include <cstring>
#include <sstream>

#include "after_move_menu.h"
#include "attribute_panel.h"
#include "battle_map.h"
#include "battle_result.h"
#include "combat.h"
#include "escape_menu.h"
#include "game_state.h"
#include "map_cursor.h"
#include "movement_rules.h"
#include "pointer_control.h"
#include "result_screen.h"
#include "roster.h"
#include "route.h"
#include "turn_banner.h"
#include "windx.h"

namespace {

// The picture Combat shows for a fallen character, as (side, index, picture) instead of an
// address, so that the field compares across processes: -1 for none.
int32_t DyingPictureId() {
    if (!Combat.dyingPicture) return -1;
    for (int side = 0; side < 2; ++side) {
        const Roster& roster = side == 0 ? FriendlyRoster : EnemyRoster;
        for (int i = 0; i < ROSTER_SIZE; ++i) {
            for (int p = 0; p < 6; ++p) {
                // Packs side, index and picture into one number: Enemy character 2 with picture 3
                // gives (1 * 8 + 2) * 6 + 3 = 63. RestoreGameState unpacks it by the same sizes,
                // so a change to ROSTER_SIZE or to the number of pictures must be made in both
                // places.
                if (Combat.dyingPicture == &roster[i].pictures[p]) return (side * 8 + i) * 6 + p;
            }
        }
    }
    return -2;  // a picture that belongs to no character
}

class Hasher : public GameStateVisitor {
  public:
    void Field(const char*, const void* data, size_t size) override {
        // The hash so far is the seed for the next field, so the result equals one pass over all
        // the bytes joined together. Names and sizes do not enter it.
        hash = Fnv1a(data, size, hash);
    }
    uint64_t hash = FNV_OFFSET;
};

class Collector : public GameStateVisitor {
  public:
    void Field(const char* name, const void* data, size_t size) override {
        snapshot.names.emplace_back(name);
        // The length is given explicitly, so zero bytes inside a value do not cut it short.
        snapshot.values.emplace_back(static_cast<const char*>(data), size);
    }
    GameStateSnapshot snapshot;
};

std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    // Reading each byte as unsigned keeps c >> 4 between 0 and 15; a negative char would index
    // outside digits.
    for (unsigned char c : bytes) {
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text;
}

// A value as a reader wants it: a number for 1, 2 and 4 bytes, hex for the rest.
std::string Shown(const std::string& bytes) {
    if (bytes.size() == 4) {
        int32_t v = 0;
        std::memcpy(&v, bytes.data(), 4);
        return std::to_string(v);
    }
    if (bytes.size() == 1) return std::to_string(static_cast<unsigned char>(bytes[0]));
    return Hex(bytes);
}

}  // namespace

// The order here is part of the hash and of every snapshot: moving, adding or renaming an entry
// makes older snapshots fail to restore, and moving or adding one can change the hash. A field
// must be passed as itself, not as a copy, unless Restorer has a case for its name.
void VisitGameState(GameStateVisitor& v) {
    VisitField(v, "GameState", GameState);
    VisitField(v, "ScrollX", ScrollX);
    VisitField(v, "ScrollY", ScrollY);
    VisitField(v, "ReturnSide", ReturnSide);
    VisitField(v, "SelectedFriendly", SelectedFriendly);
    VisitField(v, "SelectedEnemy", SelectedEnemy);
    VisitField(v, "SavedX", SavedX);
    VisitField(v, "SavedY", SavedY);
    VisitField(v, "DestX", DestX);
    VisitField(v, "DestY", DestY);
    VisitField(v, "TargetX", TargetX);
    VisitField(v, "TargetY", TargetY);
    VisitField(v, "TargetEnemy", TargetEnemy);
    VisitField(v, "TargetFriendly", TargetFriendly);
    VisitField(v, "AttackerHpAfter", AttackerHpAfter);
    VisitField(v, "DefenderHpAfter", DefenderHpAfter);
    VisitField(v, "ScenarioLoads", ScenarioLoads);
    VisitField(v, "CurrentScenario", CurrentScenario);
    VisitField(v, "TurnCount", TurnCount);
    VisitField(v, "MatchOutcome", MatchOutcome);
    VisitField(v, "DecidedTurn", DecidedTurn);
    VisitField(v, "DamageTaken", DamageTaken);
    VisitField(v, "LastDamageTurn", LastDamageTurn);
    VisitField(v, "TerrainGrid", TerrainGrid);
    VisitField(v, "MoveGrid", MoveGrid);
    VisitField(v, "StepCost", StepCost);
    // A deque does not keep its elements in one block, so they are copied into a vector to be
    // handed over as a single run of bytes. This field's size changes with the route's length.
    const std::vector<int32_t> route(Route.begin(), Route.end());
    v.Field("Route", route.data(), route.size() * sizeof(int32_t));
    for (int i = 0; i < ROSTER_SIZE; ++i) FriendlyRoster[i].VisitFields(v, "FriendlyRoster", i);
    for (int i = 0; i < ROSTER_SIZE; ++i) EnemyRoster[i].VisitFields(v, "EnemyRoster", i);
    MapCursor.VisitFields(v);
    AfterMoveMenu.VisitFields(v);
    EscapeMenu.VisitFields(v);
    AttributePanel.VisitFields(v);
    TurnBanner.VisitFields(v);
    ResultScreen.VisitFields(v);
    Combat.VisitFields(v, DyingPictureId());
    const PointerMemory& pointer = PointerControlMemory();
    VisitField(v, "PointerControl.x", pointer.x);
    VisitField(v, "PointerControl.y", pointer.y);
    VisitField(v, "PointerControl.left", pointer.left);
    VisitField(v, "PointerControl.right", pointer.right);
    VisitField(v, "PointerControl.enter", pointer.enter);
    VisitField(v, "PointerControl.escape", pointer.escape);
    VisitField(v, "PointerControl.column", pointer.column);
    VisitField(v, "PointerControl.row", pointer.row);
    VisitField(v, "PointerControl.edgeFrames", pointer.edgeFrames);
}

// Passing an earlier result as hash continues that hash, and a size of zero returns it unchanged.
// The multiplication is meant to wrap at 64 bits, which unsigned arithmetic defines.
uint64_t Fnv1a(const void* data, size_t size, uint64_t hash) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

uint64_t GameStateHash() {
    Hasher hasher;
    VisitGameState(hasher);
    return hasher.hash;
}

GameStateSnapshot TakeGameStateSnapshot() {
    Collector collector;
    VisitGameState(collector);
    // A member of a local object is not moved on return by itself; without std::move every name
    // and value would be copied.
    return std::move(collector.snapshot);
}

namespace {

// Writes each field's saved bytes where the field lives now. The route and the dying picture are
// handed to visitors as values made for the visit; they are put back from their values after.
class Restorer : public GameStateVisitor {
  public:
    explicit Restorer(const GameStateSnapshot& snapshot) : snapshot_(snapshot) {}
    void Field(const char* name, const void* data, size_t size) override {
        // Counts every visited field, even after a mismatch, so that Matches can compare the total
        // with the snapshot's. From the first mismatch on, nothing more is written.
        const size_t i = next_++;
        if (!matches_ || i >= snapshot_.names.size() || snapshot_.names[i] != name) {
            matches_ = false;
            return;
        }
        const std::string& value = snapshot_.values[i];
        // The saved route may be longer or shorter than the present one, and data points at the
        // temporary copy made for the visit, so Route itself is refilled from the saved values.
        if (std::strcmp(name, "Route") == 0) {
            std::vector<int32_t> route(value.size() / sizeof(int32_t));
            if (!route.empty())
                std::memcpy(route.data(), value.data(), route.size() * sizeof(int32_t));
            Route.assign(route.begin(), route.end());
        } else if (std::strcmp(name, "Combat.dyingPicture") == 0) {
            // Only the number is kept here; RestoreGameState turns it back into a pointer once the
            // visit is over.
            std::memcpy(&dyingPicture_, value.data(), sizeof dyingPicture_);
        } else if (value.size() == size) {
            // Visitors receive const data, so const is cast away to write into the field where it
            // lives.
            if (size) std::memcpy(const_cast<void*>(data), value.data(), size);
        } else {
            matches_ = false;
        }
    }
    // The count also catches a snapshot that holds more fields than the visit reached.
    bool Matches() const { return matches_ && next_ == snapshot_.names.size(); }
    int32_t DyingPicture() const { return dyingPicture_; }

  private:
    const GameStateSnapshot& snapshot_;
    size_t next_ = 0;
    bool matches_ = true;
    int32_t dyingPicture_ = -1;
};

}  // namespace

bool RestoreGameState(const GameStateSnapshot& snapshot) {
    // Checked whole before anything is written.
    const GameStateSnapshot now = TakeGameStateSnapshot();
    if (now.names != snapshot.names) return false;
    Restorer restorer(snapshot);
    VisitGameState(restorer);
    const int32_t id = restorer.DyingPicture();
    // Cleared first, so that -1 (no picture) and -2 (a picture of no character) both end as null.
    Combat.dyingPicture = nullptr;
    if (id >= 0 && id < 2 * ROSTER_SIZE * 6) {
        // Undoes DyingPictureId's packing: with eight characters a side, 63 gives 63 / 48 = 1, the
        // Enemy side, then 63 / 6 = 10 and 10 % 8 = 2 for the character, and 63 % 6 = 3 for the
        // picture.
        Roster& roster = id / 48 == 0 ? FriendlyRoster : EnemyRoster;
        Combat.dyingPicture = &roster[(id / 6) % ROSTER_SIZE].pictures[id % 6];
    }
    return restorer.Matches();
}

std::string GameStateDifference(const GameStateSnapshot& a, const GameStateSnapshot& b) {
    // Only the fields both snapshots have are compared in the loop. A difference in count is
    // reported last, so a named field is preferred whenever one differs.
    const size_t count = a.names.size() < b.names.size() ? a.names.size() : b.names.size();
    for (size_t i = 0; i < count; ++i) {
        if (a.names[i] != b.names[i]) return "field " + a.names[i] + " vs " + b.names[i];
        if (a.values[i] != b.values[i]) {
            return a.names[i] + ": " + Shown(a.values[i]) + " vs " + Shown(b.values[i]);
        }
    }
    if (a.names.size() != b.names.size()) return "different numbers of fields";
    return "";
}

std::string SnapshotText(const GameStateSnapshot& snapshot) {
    std::string text;
    for (size_t i = 0; i < snapshot.names.size(); ++i) {
        // Bytes are written in memory order: on a little-endian machine a GameState of 5 becomes
        // "GameState 05000000". An empty route leaves just its name and the space, which
        // SnapshotFromText reads back as an empty value.
        text += snapshot.names[i] + " " + Hex(snapshot.values[i]) + "\n";
    }
    return text;
}

bool SnapshotFromText(const std::string& text, GameStateSnapshot* out) {
    *out = GameStateSnapshot{};
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t space = line.find(' ');
        // The first space ends the name, so field names must not contain one. What follows must be
        // whole pairs of digits: "GameState 05000000" has 18 characters with the space at 9,
        // leaving 8. A blank line has no space and is refused. After a refusal, out still holds
        // the lines read before it.
        if (space == std::string::npos || (line.size() - space - 1) % 2) return false;
        std::string bytes;
        for (size_t i = space + 1; i + 1 < line.size(); i += 2) {
            bytes += static_cast<char>(std::stoi(line.substr(i, 2), nullptr, 16));
        }
        out->names.push_back(line.substr(0, space));
        out->values.push_back(bytes);
    }
    return true;
}
