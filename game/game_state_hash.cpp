#include "game_state_hash.h"

#include <cstdio>
#include <cstring>
#include <sstream>

#include "after_move_menu.h"
#include "attribute_panel.h"
#include "battle_map.h"
#include "combat.h"
#include "escape_menu.h"
#include "game_state.h"
#include "map_cursor.h"
#include "battle_result.h"
#include "movement_rules.h"
#include "pointer_control.h"
#include "result_screen.h"
#include "roster.h"
#include "route.h"
#include "turn_banner.h"
#include "windx.h"

namespace {

template <typename T>
void Visit(GameStateVisitor& v, const char* name, const T& field) {
    v.Field(name, &field, sizeof field);
}

void VisitCharacter(GameStateVisitor& v, const char* roster, int index, const Character& c) {
    char name[64];
    auto at = [&](const char* field) {
        std::snprintf(name, sizeof name, "%s[%d].%s", roster, index, field);
        return name;
    };
    Visit(v, at("x"), c.x);
    Visit(v, at("y"), c.y);
    Visit(v, at("pixelX"), c.pixelX);
    Visit(v, at("pixelY"), c.pixelY);
    Visit(v, at("facing"), c.facing);
    Visit(v, at("frameCounter"), c.frameCounter);
    Visit(v, at("name"), c.name);
    Visit(v, at("title"), c.title);
    Visit(v, at("hp"), c.hp);
    Visit(v, at("maxHp"), c.maxHp);
    Visit(v, at("mp"), c.mp);
    Visit(v, at("maxMp"), c.maxMp);
    Visit(v, at("attack"), c.attack);
    Visit(v, at("defense"), c.defense);
    Visit(v, at("skill"), c.skill);
    Visit(v, at("moveRange"), c.moveRange);
    Visit(v, at("attackRange"), c.attackRange);
    Visit(v, at("spell"), c.spell);
    Visit(v, at("done"), c.done);
    Visit(v, at("removed"), c.removed);
}

// The picture Combat shows for a fallen character, as (side, index, picture) instead of an
// address, so that the field compares across processes: -1 for none.
int32_t DyingPictureId() {
    if (!Combat.dyingPicture) return -1;
    for (int side = 0; side < 2; ++side) {
        const Roster& roster = side == 0 ? FriendlyRoster : EnemyRoster;
        for (int i = 0; i < ROSTER_SIZE; ++i) {
            for (int p = 0; p < 6; ++p) {
                if (Combat.dyingPicture == &roster[i].pictures[p]) return (side * 8 + i) * 6 + p;
            }
        }
    }
    return -2;  // a picture that belongs to no character
}

class Hasher : public GameStateVisitor {
  public:
    void Field(const char*, const void* data, size_t size) override {
        hash = Fnv1a(data, size, hash);
    }
    uint64_t hash = FNV_OFFSET;
};

class Collector : public GameStateVisitor {
  public:
    void Field(const char* name, const void* data, size_t size) override {
        snapshot.names.emplace_back(name);
        snapshot.values.emplace_back(static_cast<const char*>(data), size);
    }
    GameStateSnapshot snapshot;
};

std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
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

void VisitGameState(GameStateVisitor& v) {
    Visit(v, "GameState", GameState);
    Visit(v, "ScrollX", ScrollX);
    Visit(v, "ScrollY", ScrollY);
    Visit(v, "ReturnSide", ReturnSide);
    Visit(v, "SelectedFriendly", SelectedFriendly);
    Visit(v, "SelectedEnemy", SelectedEnemy);
    Visit(v, "SavedX", SavedX);
    Visit(v, "SavedY", SavedY);
    Visit(v, "DestX", DestX);
    Visit(v, "DestY", DestY);
    Visit(v, "TargetX", TargetX);
    Visit(v, "TargetY", TargetY);
    Visit(v, "TargetEnemy", TargetEnemy);
    Visit(v, "TargetFriendly", TargetFriendly);
    Visit(v, "AttackerHpAfter", AttackerHpAfter);
    Visit(v, "DefenderHpAfter", DefenderHpAfter);
    Visit(v, "ScenarioLoads", ScenarioLoads);
    Visit(v, "CurrentScenario", CurrentScenario);
    Visit(v, "TurnCount", TurnCount);
    Visit(v, "MatchOutcome", MatchOutcome);
    Visit(v, "DecidedTurn", DecidedTurn);
    Visit(v, "DamageTaken", DamageTaken);
    Visit(v, "LastDamageTurn", LastDamageTurn);
    Visit(v, "TerrainGrid", TerrainGrid);
    Visit(v, "MoveGrid", MoveGrid);
    Visit(v, "StepCost", StepCost);
    const std::vector<int32_t> route(Route.begin(), Route.end());
    v.Field("Route", route.data(), route.size() * sizeof(int32_t));
    for (int i = 0; i < ROSTER_SIZE; ++i) VisitCharacter(v, "FriendlyRoster", i, FriendlyRoster[i]);
    for (int i = 0; i < ROSTER_SIZE; ++i) VisitCharacter(v, "EnemyRoster", i, EnemyRoster[i]);

    Visit(v, "MapCursor.upArmed", MapCursor.upArmed);
    Visit(v, "MapCursor.downArmed", MapCursor.downArmed);
    Visit(v, "MapCursor.leftArmed", MapCursor.leftArmed);
    Visit(v, "MapCursor.rightArmed", MapCursor.rightArmed);
    Visit(v, "MapCursor.enterArmed", MapCursor.enterArmed);
    Visit(v, "MapCursor.escapeArmed", MapCursor.escapeArmed);
    Visit(v, "MapCursor.column", MapCursor.column);
    Visit(v, "MapCursor.row", MapCursor.row);

    Visit(v, "AfterMoveMenu.upArmed", AfterMoveMenu.upArmed);
    Visit(v, "AfterMoveMenu.downArmed", AfterMoveMenu.downArmed);
    Visit(v, "AfterMoveMenu.enterArmed", AfterMoveMenu.enterArmed);
    Visit(v, "AfterMoveMenu.escapeArmed", AfterMoveMenu.escapeArmed);
    Visit(v, "AfterMoveMenu.attackAvailable", AfterMoveMenu.attackAvailable);
    Visit(v, "AfterMoveMenu.magicAvailable", AfterMoveMenu.magicAvailable);
    Visit(v, "AfterMoveMenu.column", AfterMoveMenu.column);
    Visit(v, "AfterMoveMenu.row", AfterMoveMenu.row);
    Visit(v, "AfterMoveMenu.pixelX", AfterMoveMenu.pixelX);
    Visit(v, "AfterMoveMenu.pixelY", AfterMoveMenu.pixelY);
    Visit(v, "AfterMoveMenu.selection", AfterMoveMenu.selection);
    Visit(v, "AfterMoveMenu.itemText", AfterMoveMenu.itemText);

    Visit(v, "EscapeMenu.upArmed", EscapeMenu.upArmed);
    Visit(v, "EscapeMenu.downArmed", EscapeMenu.downArmed);
    Visit(v, "EscapeMenu.enterArmed", EscapeMenu.enterArmed);
    Visit(v, "EscapeMenu.escapeArmed", EscapeMenu.escapeArmed);
    Visit(v, "EscapeMenu.selection", EscapeMenu.selection);
    Visit(v, "EscapeMenu.endTurnOffered", EscapeMenu.endTurnOffered);
    Visit(v, "EscapeMenu.itemText", EscapeMenu.itemText);

    Visit(v, "AttributePanel.enterArmed", AttributePanel.enterArmed);
    Visit(v, "AttributePanel.escapeArmed", AttributePanel.escapeArmed);
    Visit(v, "TurnBanner.enterArmed", TurnBanner.enterArmed);
    Visit(v, "TurnBanner.side", TurnBanner.side);
    Visit(v, "ResultScreen.enterArmed", ResultScreen.enterArmed);
    Visit(v, "ResultScreen.escapeArmed", ResultScreen.escapeArmed);

    Visit(v, "Combat.attackerColumn", Combat.attackerColumn);
    Visit(v, "Combat.attackerRow", Combat.attackerRow);
    Visit(v, "Combat.defenderColumn", Combat.defenderColumn);
    Visit(v, "Combat.defenderRow", Combat.defenderRow);
    Visit(v, "Combat.numberX", Combat.numberX);
    Visit(v, "Combat.numberY", Combat.numberY);
    Visit(v, "Combat.animFrame", Combat.animFrame);
    Visit(v, "Combat.phase", Combat.phase);
    Visit(v, "Combat.tick", Combat.tick);
    Visit(v, "Combat.countdown", Combat.countdown);
    Visit(v, "Combat.damage", Combat.damage);
    Visit(v, "Combat.counterDamage", Combat.counterDamage);
    Visit(v, "Combat.numberText", Combat.numberText);
    const int32_t dying = DyingPictureId();
    Visit(v, "Combat.dyingPicture", dying);

    const PointerMemory& pointer = PointerControlMemory();
    Visit(v, "PointerControl.x", pointer.x);
    Visit(v, "PointerControl.y", pointer.y);
    Visit(v, "PointerControl.left", pointer.left);
    Visit(v, "PointerControl.right", pointer.right);
    Visit(v, "PointerControl.enter", pointer.enter);
    Visit(v, "PointerControl.escape", pointer.escape);
    Visit(v, "PointerControl.column", pointer.column);
    Visit(v, "PointerControl.row", pointer.row);
    Visit(v, "PointerControl.edgeFrames", pointer.edgeFrames);
}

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
    return std::move(collector.snapshot);
}

std::string GameStateDifference(const GameStateSnapshot& a, const GameStateSnapshot& b) {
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
