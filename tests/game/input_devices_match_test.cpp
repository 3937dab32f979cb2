// One match played three times through the real entry point on the in-memory backend: with
// the keyboard, with the mouse alone and with gamepads alone. Each play runs in a child
// process of its own (fresh globals), takes a snapshot of the game after every action, and
// the three series of snapshots must be identical: the devices reach exactly the same states.
// The match crosses every part of the interface: far cursor moves that scroll the view in both
// directions, both panels, a walk, an attack and a spell with their exchanges, a move undone,
// Status, Rest, End Turn and the banner, Help, and Next Map.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "after_move_menu.h"
#include "escape_menu.h"
#include "map_cursor.h"
#include "platform/pad_mapping.h"
#include "pointer.h"
#include "pointer_control.h"
#include "roster.h"
#include "scenario_fixture.h"
#include "turn_banner.h"
#include "turn_states.h"

using namespace win;
using platform::PadAxis;
using platform::PadButton;

namespace {

enum class Menu { AfterMove, Escape };

std::string Line(int x, int y, const char* name, int move, int range = 1, int mp = 0,
                 int spell = 0, int hp = 100, int attack = 30, int defense = 10) {
    return RosterEntry{.x = x, .y = y, .name = name, .hp = hp, .mp = mp, .attack = attack,
                       .defense = defense, .move = move, .range = range, .spell = spell}
        .Line();
}

// Friendly: a fighter on the cursor's start tile, a fire mage, a swordsman to move, undo and
// rest, a target for the Enemy's archer, four in the bottom row out of the first view.
const std::string kFriendly =
    Line(5, 6, "Aldric", 4, 1, 0, 0, 100, 40) + Line(4, 9, "Mirela", 3, 1, 10, 1) +
    Line(3, 5, "Bryn", 3) + Line(11, 5, "Fenn", 3) + Line(9, 14, "F4", 3) + Line(10, 14, "F5", 3) +
    Line(11, 14, "F6", 3) + Line(12, 14, "F7", 3);
// Enemy: a knight beside the fighter's reach, a frail archer in the mage's, an archer with
// range 2 in the top-right, and four in the top row out of the first view.
const std::string kEnemy = Line(8, 6, "Gorath", 3, 1, 0, 0, 100, 35, 20) +
                           Line(6, 10, "Vyra", 3, 1, 0, 0, 30, 20, 5) + Line(13, 2, "Kell", 3, 2) +
                           Line(9, 0, "E3", 3) + Line(10, 0, "E4", 3) + Line(11, 0, "E5", 3) +
                           Line(12, 0, "E6", 3) + Line(13, 0, "E7", 3);

// What a player does, whatever the device. The player keeps a model of the cursor and the view
// (the view follows the cursor by the least scroll that shows it, as it does for the arrows);
// the snapshots check the model against the game.
class Player {
  public:
    explicit Player(platform::HeadlessPlatform& host) : host_(host) {}
    virtual ~Player() = default;

    // Puts the cursor on (column, row).
    void Cursor(int column, int row) {
        MoveCursor(column, row);
        column_ = column;
        row_ = row;
        Follow(column, &scrollX_);
        Follow(row, &scrollY_);
    }
    void NextMapLoaded() {
        column_ = 2;
        row_ = 5;
        scrollX_ = scrollY_ = 1;
    }
    // Enter on the cursor's tile in a cursor state, else Enter where the player is.
    virtual void Enter(bool onCursor) = 0;
    virtual void Escape() = 0;
    // Chooses a menu item: `steps` Down presses (Up when negative) and Enter from the keys.
    virtual void Choose(Menu menu, int item, int steps) = 0;

  protected:
    virtual void MoveCursor(int column, int row) = 0;
    static void Follow(int position, int* scroll) {
        if (position >= *scroll + VIEW_TILES) *scroll = position - VIEW_TILES + 1;
        if (position < *scroll) *scroll = position;
    }

    platform::HeadlessPlatform& host_;
    int column_ = 5, row_ = 6, scrollX_ = 1, scrollY_ = 1;
};

// Presses arrows one tile at a time, across first; keys or pad buttons alike.
class StepPlayer : public Player {
  public:
    using Player::Player;
    void Enter(bool) override { Push(VK_RETURN); }
    void Escape() override { Push(VK_ESCAPE); }
    void Choose(Menu, int, int steps) override {
        for (int i = 0; i < std::abs(steps); ++i) Push(steps > 0 ? VK_DOWN : VK_UP);
        Push(VK_RETURN);
    }

  protected:
    void MoveCursor(int column, int row) override {
        const int dx = column - column_, dy = row - row_;
        for (int i = 0; i < std::abs(dx); ++i) Push(dx > 0 ? VK_RIGHT : VK_LEFT);
        for (int i = 0; i < std::abs(dy); ++i) Push(dy > 0 ? VK_DOWN : VK_UP);
    }
    virtual void Push(int key) = 0;
};

class KeyboardPlayer : public StepPlayer {
  public:
    using StepPlayer::StepPlayer;

  protected:
    void Push(int key) override { host_.Press(key, 2, 2); }
};

// Two pads share the seat: pad 1 presses with its d-pad and South, pad 2 with its stick and
// South; Escape alternates between East and Start. Halfway pad 2 is unplugged and a third pad
// takes its place.
class PadPlayer : public StepPlayer {
  public:
    using StepPlayer::StepPlayer;

    void SwapSecondPad() {
        host_.PadUnplug(second_);
        second_ = 3;
    }

  protected:
    void Push(int key) override {
        const bool first = (turn_++ % 2) == 0;
        const int pad = first ? 1 : second_;
        switch (key) {
            case VK_RETURN: host_.PadPress(pad, PadButton::South); return;
            case VK_ESCAPE: host_.PadPress(pad, first ? PadButton::East : PadButton::Start); return;
            default: break;
        }
        if (first) {
            const PadButton dpad = key == VK_LEFT    ? PadButton::DpadLeft
                                   : key == VK_RIGHT ? PadButton::DpadRight
                                   : key == VK_UP    ? PadButton::DpadUp
                                                     : PadButton::DpadDown;
            host_.PadPress(pad, dpad);
            return;
        }
        const bool across = key == VK_LEFT || key == VK_RIGHT;
        const int full = (key == VK_LEFT || key == VK_UP) ? -32768 : 32767;
        const PadAxis axis = across ? PadAxis::LeftX : PadAxis::LeftY;
        host_.PadSetAxis(pad, axis, full);
        host_.RunFrames(2);
        host_.PadSetAxis(pad, axis, across ? 900 : -700);  // back near the centre, not quite on it
        host_.RunFrames(2);
    }

  private:
    int turn_ = 0;
    int second_ = 2;
};

// Points and clicks: moves over tiles, rests on edge tiles to scroll the view, finds menu items
// where the menu shows them.
class MousePlayer : public Player {
  public:
    using Player::Player;

    void Enter(bool onCursor) override {
        if (onCursor) Move((column_ - scrollX_) * TILE_SIZE + 30, (row_ - scrollY_) * TILE_SIZE + 30);
        Click(false);
    }
    void Escape() override { Click(true); }
    void Choose(Menu menu, int item, int) override {
        host_.Call([this, menu, item] {
            int left = SCREEN_SIZE, right = -1, top = SCREEN_SIZE, bottom = -1;
            for (int y = 0; y < SCREEN_SIZE; y += 2) {
                for (int x = 0; x < SCREEN_SIZE; x += 2) {
                    const int at = menu == Menu::AfterMove ? AfterMoveMenu.ItemAt(x, y, ScrollX, ScrollY)
                                                           : EscapeMenu.ItemAt(x, y);
                    if (at != item) continue;
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
            }
            x_ = (left + right) / 2;
            y_ = (top + bottom) / 2;
            host_.Deliver(WM_MOUSEMOVE, 0, PointerPosition(x_, y_));
        });
        host_.RunFrames(2);
        Click(false);
    }

  protected:
    void MoveCursor(int column, int row) override {
        // Out of view: rest on the edge tile of one axis (the middle of the other) until the
        // view has scrolled far enough, one tile per POINTER_EDGE_FRAMES frames.
        const int last = VIEW_TILES - 1;
        const int middle = 5 * TILE_SIZE + 30;
        if (column > scrollX_ + last || column < scrollX_) {
            const int tiles = column > scrollX_ + last ? column - scrollX_ - last : scrollX_ - column;
            Move(column > scrollX_ ? last * TILE_SIZE + 30 : 30, middle, POINTER_EDGE_FRAMES * tiles + 5);
        }
        if (row > scrollY_ + last || row < scrollY_) {
            const int tiles = row > scrollY_ + last ? row - scrollY_ - last : scrollY_ - row;
            Move(middle, row > scrollY_ ? last * TILE_SIZE + 30 : 30, POINTER_EDGE_FRAMES * tiles + 5);
        }
        int sx = scrollX_, sy = scrollY_;
        Follow(column, &sx);
        Follow(row, &sy);
        Move((column - sx) * TILE_SIZE + 30, (row - sy) * TILE_SIZE + 30);
    }

  private:
    void Move(int x, int y, int frames = 2) {
        host_.Call([this, x, y] {
            x_ = x;
            y_ = y;
            host_.Deliver(WM_MOUSEMOVE, 0, PointerPosition(x, y));
        });
        host_.RunFrames(frames);
    }
    void Click(bool right) {
        for (bool down : {true, false}) {
            host_.Call([this, right, down] {
                const unsigned message = right ? (down ? WM_RBUTTONDOWN : WM_RBUTTONUP)
                                               : (down ? WM_LBUTTONDOWN : WM_LBUTTONUP);
                host_.Deliver(message, 0, PointerPosition(x_, y_));
            });
            host_.RunFrames(2);
        }
    }

    int x_ = 390, y_ = 390;  // where the pointer is; it starts over the picture's middle
};

enum class Device { Keyboard, Mouse, Pad };

class InputDevicesMatchTest : public ScenarioTest {
  protected:
    // The game as a list of numbers: everything a device could make differ.
    static void Snap(std::vector<int32_t>* out) {
        for (int32_t v : {GameState, MapCursor.GetColumn(), MapCursor.GetRow(), ScrollX, ScrollY,
                          TurnBanner.side, AfterMoveMenu.GetSelection(), EscapeMenu.GetSelection(),
                          SelectedFriendly, SelectedEnemy, TargetEnemy, TargetFriendly}) {
            out->push_back(v);
        }
        for (const Roster* roster : {&FriendlyRoster, &EnemyRoster}) {
            for (const Character& c : *roster) {
                for (int32_t v : {c.x, c.y, c.hp, c.mp, static_cast<int32_t>(c.done),
                                  static_cast<int32_t>(c.removed)}) {
                    out->push_back(v);
                }
            }
        }
    }

    // Plays the match with one device; the snapshots after every action.
    void Script(Device device, std::vector<int32_t>* snaps) {
        // The player lives as long as the fixture: its script steps run after this returns.
        std::unique_ptr<Player>& owner = player_;
        PadPlayer* pad = nullptr;
        switch (device) {
            case Device::Keyboard: owner = std::make_unique<KeyboardPlayer>(host); break;
            case Device::Mouse: owner = std::make_unique<MousePlayer>(host); break;
            case Device::Pad: owner = std::make_unique<PadPlayer>(host), pad = static_cast<PadPlayer*>(owner.get()); break;
        }
        Player& p = *owner;
        auto snap = [&] { host.Call([snaps] { Snap(snaps); }); };
        auto walk = [&](int steps) { host.RunFrames(40 * steps + 5); };
        auto exchange = [&] { host.RunFrames(600); };

        p.Enter(false);  // the help screen
        snap();
        // ---- Friendly turn
        p.Cursor(13, 0);  // E7, up and right out of the view
        snap();
        p.Enter(true);  // its panel
        snap();
        p.Escape();
        snap();
        p.Cursor(5, 6);  // Aldric
        p.Enter(true);
        snap();
        p.Cursor(7, 6);
        p.Enter(true);
        walk(2);
        snap();
        p.Choose(Menu::AfterMove, 0, 0);  // Attack
        snap();
        p.Cursor(8, 6);  // Gorath
        p.Enter(true);
        exchange();
        snap();
        p.Cursor(4, 9);  // Mirela stays where she is
        p.Enter(true);
        p.Enter(true);
        host.RunFrames(10);
        snap();
        p.Choose(Menu::AfterMove, 2, 1);  // Status
        snap();
        p.Enter(false);  // back to the menu
        snap();
        p.Choose(Menu::AfterMove, 1, -1);  // Magic
        snap();
        p.Cursor(6, 10);  // Vyra
        p.Enter(true);
        exchange();
        snap();
        p.Cursor(3, 5);  // Bryn walks up, and the move is undone
        p.Enter(true);
        p.Cursor(3, 3);
        p.Enter(true);
        walk(2);
        snap();
        p.Escape();
        snap();
        p.Cursor(3, 5);
        p.Enter(true);
        p.Cursor(4, 5);
        p.Enter(true);
        walk(1);
        p.Choose(Menu::AfterMove, 3, 1);  // Rest
        snap();
        p.Escape();
        snap();
        p.Choose(Menu::Escape, 0, 0);  // End Turn
        snap();
        p.Enter(false);  // the banner
        snap();
        // ---- Enemy turn
        p.Cursor(12, 14);  // F7, down out of the view
        p.Enter(true);
        snap();
        p.Enter(false);
        snap();
        p.Cursor(13, 2);  // Kell
        p.Enter(true);
        snap();
        p.Cursor(11, 3);
        p.Enter(true);
        walk(3);
        snap();
        p.Choose(Menu::AfterMove, 0, 0);  // Attack Fenn, two tiles down
        p.Cursor(11, 5);
        p.Enter(true);
        exchange();
        snap();
        if (pad) pad->SwapSecondPad();
        p.Escape();
        p.Choose(Menu::Escape, 3, -1);  // Help
        snap();
        p.Enter(false);
        snap();
        p.Escape();
        p.Choose(Menu::Escape, 2, 1);  // Next Map
        p.NextMapLoaded();
        snap();
        p.Cursor(5, 6);
        p.Enter(true);
        snap();
        p.Escape();
        snap();
    }

    // Runs the match in a child process and returns its snapshots.
    std::vector<int32_t> Play(Device device) {
        int fds[2];
        if (pipe(fds) != 0) return {};
        const pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            ResetFrameInput();
            Pointer = PointerState{};
            std::vector<int32_t> snaps;
            Script(device, &snaps);
            RunProgram();
            const char* data = reinterpret_cast<const char*>(snaps.data());
            size_t left = snaps.size() * sizeof(int32_t);
            while (left > 0) {
                const ssize_t n = write(fds[1], data, left);
                if (n <= 0) _exit(2);
                data += n;
                left -= static_cast<size_t>(n);
            }
            _exit(0);
        }
        close(fds[1]);
        std::vector<int32_t> snaps;
        int32_t buffer[1024];
        std::string bytes;
        for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) {
            bytes.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(n));
        }
        close(fds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "play ended with " << status;
        snaps.resize(bytes.size() / sizeof(int32_t));
        std::memcpy(snaps.data(), bytes.data(), snaps.size() * sizeof(int32_t));
        return snaps;
    }

    std::unique_ptr<Player> player_;
};

constexpr size_t kSnapSize = 12 + 16 * 6;

void ExpectSameMatch(const std::vector<int32_t>& keys, const std::vector<int32_t>& other) {
    ASSERT_EQ(other.size(), keys.size());
    for (size_t at = 0; at < keys.size(); at += kSnapSize) {
        const std::vector<int32_t> a(keys.begin() + at, keys.begin() + at + kSnapSize);
        const std::vector<int32_t> b(other.begin() + at, other.begin() + at + kSnapSize);
        ASSERT_EQ(b, a) << "after action " << at / kSnapSize;
    }
}

TEST_F(InputDevicesMatchTest, MouseAloneAndPadsAloneReachTheStatesOfTheKeyboard) {
    WriteScenario(kFriendly, kEnemy);
    const std::vector<int32_t> keys = Play(Device::Keyboard);
    ASSERT_EQ(keys.size() % kSnapSize, 0u);
    ASSERT_GE(keys.size() / kSnapSize, 25u);
    // The keyboard's match went where the script says: a few landmarks.
    auto at = [&](size_t action, size_t field) { return keys[action * kSnapSize + field]; };
    constexpr size_t kEnemies = 12 + 8 * 6;
    EXPECT_EQ(at(1, 3), 2);  // view scrolled right...
    EXPECT_EQ(at(1, 4), 0);  // ...and up
    EXPECT_EQ(at(2, 0), STATE_ENEMY_PANEL);
    EXPECT_EQ(at(5, 0), STATE_AFTER_MOVE_MENU);
    EXPECT_EQ(at(7, 0), STATE_IDLE);
    EXPECT_EQ(at(7, kEnemies + 2), 80);  // Gorath hurt
    EXPECT_EQ(at(9, 0), STATE_OWN_PANEL);
    EXPECT_EQ(at(12, kEnemies + 6 + 5), 1);  // Vyra fell
    EXPECT_EQ(at(14, 12 + 2 * 6 + 1), 5);  // Bryn's move undone
    EXPECT_EQ(at(15, 12 + 2 * 6 + 4), 1);  // Bryn rests
    EXPECT_EQ(at(17, 0), STATE_END_OF_TURN);
    EXPECT_EQ(at(19, 0), ENEMY_STATES + STATE_FRIENDLY_PANEL);
    EXPECT_EQ(at(19, 4), 3);  // view at the bottom
    EXPECT_EQ(at(23, 12 + 3 * 6 + 2), 80);  // Fenn hit by Kell
    EXPECT_EQ(at(24, 0), STATE_HELP);
    EXPECT_EQ(at(26, 0), STATE_IDLE);  // Next Map
    EXPECT_EQ(at(26, 1), 2);
    EXPECT_EQ(at(27, 0), STATE_CHOOSE_DESTINATION);
    EXPECT_EQ(keys.size() / kSnapSize, 29u);

    SCOPED_TRACE("mouse");
    ExpectSameMatch(keys, Play(Device::Mouse));
    SCOPED_TRACE("pads");
    ExpectSameMatch(keys, Play(Device::Pad));
}

}  // namespace
