// libFuzzer target for the map file: any bytes as "maps\fuzz.txt", read by the game's own
// BattleMap::Load into TerrainGrid, then used as the game uses a map: drawn at every scroll
// origin the cursor can give, and searched for a character's moves with routes traced back to
// each reachable tile. The cells must match a plain reading of the token rules, and the
// search must match the depth-first search the rules are written as; the sanitizers watch the
// rest.
#include <cstdint>
#include <cstring>
#include <string_view>

#include "battle_map.h"
#include "data_file_support.h"
#include "game_state.h"
#include "movement_rules.h"
#include "roster.h"
#include "route.h"

namespace {

constexpr int32_t kBefore = 7;  // what every cell holds before a load, to see it kept

// The movement search exactly as the rules state it, recursion and all: every improvement of
// a step count is passed on to the neighbours, in the order right, left, down, up.
uint8_t g_moveGrid[MAP_SIZE * MAP_SIZE];
int32_t g_stepCost[MAP_SIZE * MAP_SIZE];

bool OpponentOn(int x, int y) {
    return EnemyIndexAt(x, y) >= 0;
}

void Spread(int self, int x, int y, int limit, int steps) {
    const bool ally = AllyAt(FRIENDLY, x, y, self);
    const int32_t code = TerrainGrid[Cell(x, y)];
    if (code != TREE && code != WATER && !ally && !OpponentOn(x, y)) {
        g_moveGrid[Cell(x, y)] = 1;
        g_stepCost[Cell(x, y)] = steps;
    } else if (ally) {
        g_stepCost[Cell(x, y)] = steps;
    }
    if (steps >= limit || g_stepCost[Cell(x, y)] == -1) return;
    constexpr int kOrder[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& d : kOrder) {
        const int nx = x + d[0], ny = y + d[1];
        if (!OnMap(nx, ny)) continue;
        const int32_t known = g_stepCost[Cell(nx, ny)];
        if (known == -1 || known > steps + 1) Spread(self, nx, ny, limit, steps + 1);
    }
}

// Follows Route from the mover's tile, as the walk takes it: the back first.
void CheckRoute(int fromX, int fromY, int toX, int toY) {
    FindRoute(toX, toY);
    FUZZ_CHECK(static_cast<int32_t>(Route.size()) == StepCost[Cell(toX, toY)]);
    int x = fromX, y = fromY;
    while (!Route.empty()) {
        const int code = Route.back();
        Route.pop_back();
        x += code == STEP_RIGHT ? 1 : code == STEP_LEFT ? -1 : 0;
        y += code == STEP_DOWN ? 1 : code == STEP_UP ? -1 : 0;
        FUZZ_CHECK(OnMap(x, y));
        FUZZ_CHECK(StepCost[Cell(x, y)] >= 0);  // never through water, trees or opponents
    }
    FUZZ_CHECK(x == toX && y == toY);
}

// Characters placed from the input's length and bytes, so that allies and opponents stand in
// the way of the search; the rest are off the map.
void PlaceCharacters(const uint8_t* data, size_t size) {
    for (Roster* roster : {&FriendlyRoster, &EnemyRoster}) {
        for (Character& c : *roster) c.SetRemoved(true);
    }
    Character& mover = FriendlyRoster[0];
    mover.removed = false;
    mover.PlaceAt(static_cast<int>(size % MAP_SIZE), static_cast<int>(size / MAP_SIZE % MAP_SIZE));
    // Range 12 crosses the whole map from its middle and keeps the literal search quick.
    mover.moveRange = static_cast<int32_t>(size % 13);
    for (int i = 1; i < 4 && static_cast<size_t>(i) * 2 + 1 < size; ++i) {
        Character& ally = FriendlyRoster[i];
        Character& foe = EnemyRoster[i];
        ally.removed = foe.removed = false;
        ally.PlaceAt(data[i * 2] % MAP_SIZE, data[i * 2 + 1] % MAP_SIZE);
        foe.PlaceAt(data[i * 2 + 1] % MAP_SIZE, data[i * 2] % MAP_SIZE);
    }
}

void CheckMoves(const uint8_t* data, size_t size) {
    PlaceCharacters(data, size);
    const Character& mover = FriendlyRoster[0];
    ComputeMoveRange(FRIENDLY, 0);
    std::memset(g_moveGrid, 0, sizeof g_moveGrid);
    for (int32_t& cost : g_stepCost) cost = -1;
    Spread(0, mover.x, mover.y, mover.moveRange, 0);
    FUZZ_CHECK(std::memcmp(g_moveGrid, MoveGrid, sizeof g_moveGrid) == 0);
    FUZZ_CHECK(std::memcmp(g_stepCost, StepCost, sizeof g_stepCost) == 0);
    for (int x = 0; x < MAP_SIZE; ++x) {
        for (int y = 0; y < MAP_SIZE; ++y) {
            if (MoveGrid[Cell(x, y)]) CheckRoute(mover.x, mover.y, x, y);
        }
    }
}

// Every scroll origin the view can settle on with the cursor on the map.
void Draw() {
    for (int scroll = 0; scroll <= MAP_SIZE - VIEW_TILES; ++scroll) {
        FUZZ_CHECK(Tavrik.LockBuffer());
        BattleMap.Draw(scroll, MAP_SIZE - VIEW_TILES - scroll, TerrainGrid);
        Tavrik.UnlockBuffer();
    }
    FUZZ_CHECK(Tavrik.status == 19);  // no picture drawn by a routine not made for it
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartInFreshDirectory("maps");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::WriteInput("maps/fuzz.txt", data, size);
    for (int32_t& code : TerrainGrid) code = kBefore;
    BattleMap.Load("maps\\fuzz.txt", TerrainGrid);
    fuzz::g_host->messageBoxes.clear();

    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const bool marked = input.starts_with("\xEF\xBB\xBF");  // an editor's mark, skipped
    fuzz::PlainTokens tokens(marked ? input.substr(3) : input);
    bool complete = true;
    for (int y = 0; y < MAP_SIZE; ++y) {
        for (int x = 0; x < MAP_SIZE; ++x) {
            int32_t expected = kBefore;
            complete = tokens.Int(expected) && complete;
            FUZZ_CHECK(TerrainGrid[Cell(x, y)] == expected);
        }
    }
    // One warning exactly when the map stopped short or has more than its codes.
    const int warnings = fuzz::DataFileWarnings("maps\\fuzz.txt", input);
    FUZZ_CHECK(warnings == (complete && tokens.AtEnd() ? 0 : 1));
    Draw();
    CheckMoves(data, size);
    return 0;
}
