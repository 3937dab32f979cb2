// Plays the real game through its entry point on the in-memory backend in a scenario made for
// the test, pressing keys as a player does: key-down, a few frames, key-up, a few frames. The
// test writes its own maps and rosters in place of the game's, so that every distance,
// position and value is known.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "game_fixture.h"
#include "game_state.h"
#include "turn_states.h"

// One roster line: x y name picture title hp mp attack defense skill move range spell.
struct RosterEntry {
    int x = 0, y = 0;
    const char* name = "X";
    const char* picture = "knight_blue";
    int hp = 100, mp = 0, attack = 30, defense = 10, skill = 5, move = 3, range = 1, spell = 0;

    std::string Line() const {
        return std::to_string(x) + " " + std::to_string(y) + " " + name + " " + picture +
               " Title " + std::to_string(hp) + " " + std::to_string(mp) + " " +
               std::to_string(attack) + " " + std::to_string(defense) + " " +
               std::to_string(skill) + " " + std::to_string(move) + " " + std::to_string(range) +
               " " + std::to_string(spell) + "\n";
    }
};

class ScenarioTest : public GameTest {
  protected:
    // Both scenarios on open grass. The second scenario's rosters default to the first's.
    void WriteScenario(const std::string& friendly, const std::string& enemy,
                       const std::string& secondFriendly = "",
                       const std::string& secondEnemy = "") {
        for (const char* folder : {"chars", "maps"}) {
            std::filesystem::remove(folder);
            std::filesystem::create_directory(folder);
        }
        std::string grass;
        for (int row = 0; row < 15; ++row) {
            for (int column = 0; column < 15; ++column) grass += column ? " 0" : "0";
            grass += "\n";
        }
        for (const char* map : {"maps/boommap.txt", "maps/newmap.txt"}) Write(map, grass);
        Write("chars/boomfriendly.txt", friendly);
        Write("chars/boomenemy.txt", enemy);
        Write("chars/friendly.txt", secondFriendly.empty() ? friendly : secondFriendly);
        Write("chars/enemy.txt", secondEnemy.empty() ? enemy : secondEnemy);
        // A key already down when the first frame runs is not taken; start with a frame.
        host.RunFrames(1);
    }

    static void Write(const char* path, const std::string& text) { std::ofstream(path) << text; }

    void Press(int vk) { host.Press(vk, 2, 2); }
    // Moves the cursor from where the script has left it, one press per tile.
    void MoveCursor(int dx, int dy) {
        for (int i = 0; i < std::abs(dx); ++i) Press(dx > 0 ? win::VK_RIGHT : win::VK_LEFT);
        for (int i = 0; i < std::abs(dy); ++i) Press(dy > 0 ? win::VK_DOWN : win::VK_UP);
    }
    void Expect(std::function<void()> check) { host.Call(std::move(check)); }
    void ExpectState(int state) {
        host.Call([state] { EXPECT_EQ(GameState, state); });
    }
    void LeaveHelp() {
        Press(win::VK_RETURN);
        ExpectState(STATE_IDLE);
    }
    // Selects the character under the cursor and walks it dx, dy tiles (straight lines).
    void MoveSelected(int dx, int dy, int side = 0) {
        Press(win::VK_RETURN);
        ExpectState(side * ENEMY_STATES + STATE_CHOOSE_DESTINATION);
        MoveCursor(dx, dy);
        Press(win::VK_RETURN);
        host.RunFrames(40 * (std::abs(dx) + std::abs(dy)) + 5);
        ExpectState(side * ENEMY_STATES + STATE_AFTER_MOVE_MENU);
    }
};
