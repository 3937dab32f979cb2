// The game's invariants, checked after every frame by the soaks: a listed state, the cursor
// and the view on the map, every character either removed off the map or on it with its points
// within their bounds, and no two characters on one tile (but an ally the walker passes).
#pragma once

#include <string>

#include "board.h"
#include "game_state.h"
#include "map_cursor.h"
#include "roster.h"
#include "turn_states.h"
#include "windx.h"

inline bool ListedState(int state) {
    return (state >= 0 && state <= STATE_RESULT_MENU) ||
           (state >= ENEMY_STATES && state <= ENEMY_STATES + STATE_RESULT_MENU) ||
           state == STATE_HELP;
}

// The first broken invariant after a frame, or an empty text.
inline std::string BrokenInvariant() {
    if (!ListedState(GameState)) return "GameState " + std::to_string(GameState);
    if (!OnMap(MapCursor.GetColumn(), MapCursor.GetRow())) {
        return "cursor at " + std::to_string(MapCursor.GetColumn()) + "," +
               std::to_string(MapCursor.GetRow());
    }
    const int maxScroll = MAP_SIZE - VIEW_TILES;
    if (ScrollX < 0 || ScrollX > maxScroll || ScrollY < 0 || ScrollY > maxScroll) {
        return "view origin " + std::to_string(ScrollX) + "," + std::to_string(ScrollY);
    }
    if (Tavrik.status != 19) return "engine status " + std::to_string(Tavrik.status);
    // The walker's tile is the one it is walking into, which may hold an ally it passes.
    const Character* walker = GameState == STATE_WALKING ? &FriendlyRoster[SelectedFriendly]
                              : GameState == ENEMY_STATES + STATE_WALKING
                                  ? &EnemyRoster[SelectedEnemy]
                                  : nullptr;
    const Character* all[16];
    for (int i = 0; i < 8; ++i) {
        all[i] = &FriendlyRoster[i];
        all[8 + i] = &EnemyRoster[i];
    }
    for (int i = 0; i < 16; ++i) {
        const Character& c = *all[i];
        const std::string who = std::string(i < 8 ? "Friendly " : "Enemy ") +
                                std::to_string(i % 8) + " (" + c.name + ")";
        if (c.removed) {
            if (c.x != -1 || c.y != -1) return who + " removed but at " + std::to_string(c.x);
            continue;
        }
        if (!OnMap(c.x, c.y)) {
            return who + " off the map at " + std::to_string(c.x) + "," + std::to_string(c.y);
        }
        if (c.hp < 0 || c.hp > c.maxHp) return who + " hp " + std::to_string(c.hp);
        if (c.mp < 0 || c.mp > c.maxMp) return who + " mp " + std::to_string(c.mp);
        for (int j = i + 1; j < 16; ++j) {
            const Character& d = *all[j];
            if (d.removed || d.x != c.x || d.y != c.y) continue;
            const bool sameSide = (i < 8) == (j < 8);
            if (sameSide && (&c == walker || &d == walker)) continue;
            return who + " shares " + std::to_string(c.x) + "," + std::to_string(c.y) + " with " +
                   d.name;
        }
    }
    return "";
}
