// The player's aids: what they draw (hit-point bars by share left, the reach of the opponent
// under the cursor, the danger zone, the turn line), the next-character key, and that they are
// presentation only: the same input gives the same state after every frame with them shown or
// hidden, and a match played with them shown replays to the same state without them.
#include "aids.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "after_move_menu.h"
#include "attribute_panel.h"
#include "battle_now.h"
#include "battle_result.h"
#include "computer_source.h"
#include "frame_driver.h"
#include "frame_input.h"
#include "game_fixture.h"
#include "game_state.h"
#include "game_state_hash.h"
#include "map_cursor.h"
#include "match_files.h"
#include "match_harness.h"
#include "match_progress.h"
#include "menu_pictures.h"
#include "notice.h"
#include "pixel_format.h"
#include "pointer.h"
#include "roster.h"
#include "support/program_state.h"
#include "support/run_program.h"
#include "support/test_dir.h"
#include "turn_states.h"
#include "version.h"

namespace {

uint16_t Colour(int r, int g, int b) {
    return static_cast<uint16_t>(((r >> (8 - redBits)) << redShift) |
                                 ((g >> (8 - greenBits)) << greenShift) |
                                 ((b >> (8 - blueBits)) << blueShift));
}

class AidsTest : public GameTest {
  protected:
    void Frame(int key = 0) {
        FrameInput input;
        if (key) input.keys[key] = 1;
        StepFrame(input);
    }
    void Draw() {
        DrawFrame([] {
            DrawScene();
            DrawNotices();
        });
    }
    // The idle state of the first turn, the help screen left.
    void StartOnTheMap() {
        SetUpGame();
        GameState = STATE_IDLE;
    }
    // A character standing in the view, of `side`.
    int InView(Side side) {
        for (int i = 0; i < ROSTER_SIZE; ++i) {
            const Character& c = RosterOf(side)[i];
            if (c.x >= ScrollX && c.x < ScrollX + VIEW_TILES && c.y >= ScrollY &&
                c.y < ScrollY + VIEW_TILES)
                return i;
        }
        return -1;
    }
    bool Occupied(int x, int y) {
        for (Side side : {FRIENDLY, ENEMY}) {
            if (rules::IndexAt(BattleNow(), side, x, y) >= 0) return true;
        }
        return false;
    }
    uint16_t TilePixel(int cell, int inset) {
        return PixelAt(TileOnScreen(cell / MAP_SIZE, ScrollX) + inset,
                       TileOnScreen(cell % MAP_SIZE, ScrollY) + inset);
    }
    bool InViewCell(int cell) {
        const int x = cell / MAP_SIZE, y = cell % MAP_SIZE;
        return x >= ScrollX && x < ScrollX + VIEW_TILES && y >= ScrollY && y < ScrollY + VIEW_TILES;
    }
};

// The bar under a character is green above half its hit points, yellow above a quarter, red
// below, and as long as the share left; hidden aids draw none.
TEST_F(AidsTest, TheHitPointBarShowsTheShareLeftInItsColour) {
    StartOnTheMap();
    const int i = InView(FRIENDLY);
    ASSERT_GE(i, 0);
    Character& c = FriendlyRoster[i];
    const int left = TileOnScreen(c.x, ScrollX) + 8, top = TileOnScreen(c.y, ScrollY) + 52;
    const struct {
        int hp;  // of 120
        uint16_t colour;
        int filled;  // pixels of the 44
    } cases[] = {
        {120, Colour(60, 200, 70), 44},
        {90, Colour(60, 200, 70), 33},
        {40, Colour(236, 200, 40), 15},
        {16, Colour(220, 40, 30), 6},
        {0, 0, 0},
    };
    c.maxHp = 120;
    Draw();
    const uint16_t plain = PixelAt(left, top + 2);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.hp);
        c.hp = k.hp;
        SetAidsShown(true);
        Draw();
        if (k.filled > 0) {
            EXPECT_EQ(PixelAt(left, top + 2), k.colour);
            EXPECT_EQ(PixelAt(left + k.filled - 1, top + 2), k.colour);
        }
        EXPECT_EQ(PixelAt(left + k.filled, top + 2), 0) << "the rest of the track is black";
        SetAidsShown(false);
        Draw();
        EXPECT_EQ(PixelAt(left, top + 2), plain) << "hidden aids draw no bar";
    }
}

// With an opponent under the cursor, its movement reach is outlined in blue and the tiles it
// could attack from there in red; the danger zone outlines every tile the other side can
// attack next turn.
TEST_F(AidsTest, TheReachOfTheOpponentUnderTheCursorAndTheDangerZoneAreOutlined) {
    StartOnTheMap();
    SetAidsShown(true);
    const int e = InView(ENEMY);
    ASSERT_GE(e, 0);
    MapCursor.column = EnemyRoster[e].x;
    MapCursor.row = EnemyRoster[e].y;
    Draw();
    uint8_t move[MAP_CELLS];
    int32_t cost[MAP_CELLS];
    rules::SearchMoveRange(BattleNow(), ENEMY, e, move, cost);
    int checked = 0;
    for (int cell = 0; cell < MAP_CELLS; ++cell) {
        if (!move[cell] || !InViewCell(cell) || Occupied(cell / MAP_SIZE, cell % MAP_SIZE))
            continue;
        EXPECT_EQ(TilePixel(cell, 2), Colour(80, 160, 255)) << "cell " << cell;
        ++checked;
    }
    EXPECT_GT(checked, 0);

    // Away from every opponent: no reach is drawn, but the danger zone is.
    MapCursor.column = FriendlyRoster[0].x;
    MapCursor.row = FriendlyRoster[0].y;
    SetDangerZoneShown(true);
    Draw();
    int zone = 0;
    for (int cell = 0; cell < MAP_CELLS; ++cell) {
        if (!InViewCell(cell) || Occupied(cell / MAP_SIZE, cell % MAP_SIZE)) continue;
        zone += TilePixel(cell, 7) == Colour(255, 140, 0);
        EXPECT_NE(TilePixel(cell, 2), Colour(80, 160, 255)) << "cell " << cell;
    }
    EXPECT_GT(zone, 0);
}

TEST_F(AidsTest, TheTurnLineNamesTheSideTheTurnAndWhoIsLeftToAct) {
    SetUpGame();
    EXPECT_EQ(TurnLine(), "") << "not on the help screen";
    GameState = STATE_IDLE;
    EXPECT_EQ(TurnLine(), "Friendly turn 1: 8 to act");
    FriendlyRoster[2].SetDone(true);
    FriendlyRoster[5].SetRemoved(true);
    EXPECT_EQ(TurnLine(), "Friendly turn 1: 6 to act");
    for (Character& c : FriendlyRoster) c.SetDone(true);
    EXPECT_EQ(TurnLine(), "Friendly turn 1: End Turn is next");
    GameState = ENEMY_STATES + STATE_CHOOSE_DESTINATION;
    TurnCount = 4;
    EXPECT_EQ(TurnLine(), "Enemy turn 4: 8 to act");
    GameState = ENEMY_STATES + STATE_END_OF_TURN;
    EXPECT_EQ(TurnLine(), "") << "the banner says it";

    // Drawn only while the aids are shown, as a panel at the top.
    GameState = STATE_IDLE;
    MapCursor.row = ScrollY + 5;
    Draw();
    const uint16_t hidden = PixelAt(5, 5);
    SetAidsShown(true);
    Draw();
    EXPECT_EQ(PixelAt(5, 5), Colour(236, 190, 70)) << "the panel's gold edge";
    EXPECT_NE(hidden, PixelAt(5, 5));
}

// N puts the cursor on the next character of the side still to act, once a press, whether the
// aids are shown or not: it is part of the match's input.
TEST_F(AidsTest, TheNextCharacterKeyMovesTheCursorToWhoHasStillToAct) {
    for (bool shown : {false, true}) {
        SCOPED_TRACE(shown);
        StartOnTheMap();
        SetAidsShown(shown);
        FriendlyRoster[1].SetDone(true);
        MapCursor.column = FriendlyRoster[0].x;
        MapCursor.row = FriendlyRoster[0].y;
        Frame();
        Frame('N');
        EXPECT_EQ(MapCursor.GetColumn(), FriendlyRoster[2].x);
        EXPECT_EQ(MapCursor.GetRow(), FriendlyRoster[2].y);
        Frame('N');  // held: no second move
        EXPECT_EQ(MapCursor.GetColumn(), FriendlyRoster[2].x);
        for (Character& c : FriendlyRoster) c.SetDone(true);
        FriendlyRoster[0].SetDone(false);
        Frame();
        Frame('N');
        EXPECT_EQ(MapCursor.GetColumn(), FriendlyRoster[0].x) << "round to the first";
        EXPECT_EQ(MapCursor.GetRow(), FriendlyRoster[0].y);
        FriendlyRoster[0].SetDone(true);
        const int column = MapCursor.GetColumn(), row = MapCursor.GetRow();
        Frame();
        Frame('N');
        EXPECT_EQ(MapCursor.GetColumn(), column) << "nobody left to act: the cursor stays";
        EXPECT_EQ(MapCursor.GetRow(), row);
    }
}

// With an opponent where the game opens the after-move menu, the aids draw it on the other
// side of the character. A click is read where the menu is drawn and goes into the input at the
// game's own place of the menu, so the match (and its record) is the same as with the aids
// hidden; the game's place, which now shows the map, takes no click.
TEST_F(AidsTest, AMenuDrawnAsideIsClickedWhereItIsDrawnAndRecordedWhereTheGameHasIt) {
    StartOnTheMap();
    Character& c = FriendlyRoster[0];
    c.PlaceAt(4, 6);
    EnemyRoster[0].PlaceAt(5, 6);  // where the menu opens, right of the character
    SelectedFriendly = 0;
    SavedX = c.x;
    SavedY = c.y;
    AfterMoveMenu.SetColumn(c.x);
    AfterMoveMenu.SetRow(c.y);
    AfterMoveMenu.SetAttackAvailable(true);
    AfterMoveMenu.SetMagicAvailable(false);
    GameState = STATE_AFTER_MOVE_MENU;
    int gameX = 0, gameY = 0, x = 0, y = 0;
    AfterMoveMenu.ScreenOrigin(ScrollX, ScrollY, &gameX, &gameY);
    MenuOrigin(&x, &y);
    EXPECT_EQ(x, gameX) << "hidden aids leave the menu where the game has it";
    Draw();
    const uint16_t menuPixel = PixelAt(gameX + 3, gameY + 3);

    SetAidsShown(true);
    MenuOrigin(&x, &y);
    EXPECT_TRUE(x != gameX || y != gameY);
    const int enemyX = TileOnScreen(5, ScrollX), enemyY = TileOnScreen(6, ScrollY);
    EXPECT_TRUE(x >= enemyX + TILE_SIZE || x + AfterMoveMenu.Width() <= enemyX ||
                y >= enemyY + TILE_SIZE || y + 4 * MENU_ITEM_HEIGHT <= enemyY)
        << "the opponent is not covered: " << x << "," << y;
    Draw();
    EXPECT_EQ(PixelAt(x + 3, y + 3), menuPixel);
    EXPECT_NE(PixelAt(gameX + 3, gameY + 3), menuPixel) << "the opponent is seen";

    auto capture = [](int px, int py, bool left) {
        Pointer.x = px;
        Pointer.y = py;
        Pointer.left = left ? 1 : 0;
        ++Pointer.events;
        FrameInput input;
        CaptureLiveInput(&input);
        return input;
    };
    const int restY = 3 * MENU_ITEM_HEIGHT + 5;
    // Over the game's place, not over the drawn menu: nowhere.
    FrameInput input = capture(gameX + AfterMoveMenu.Width() - 2, gameY + 5, false);
    EXPECT_EQ(input.pointer.x, -1);
    // Over Rest where it is drawn: Rest where the game has it.
    input = capture(x + 10, y + restY, false);
    EXPECT_EQ(input.pointer.x, gameX + 10);
    EXPECT_EQ(input.pointer.y, gameY + restY);
    StepFrame(input);
    EXPECT_EQ(AfterMoveMenu.GetSelection(), 3);
    StepFrame(capture(x + 10, y + restY, true));
    StepFrame(capture(x + 10, y + restY, false));
    EXPECT_TRUE(FriendlyRoster[0].done) << "the click chose Rest";
    EXPECT_EQ(GameState, STATE_IDLE);

    // Hidden aids hand the pointer on as it is.
    SetAidsShown(false);
    GameState = STATE_AFTER_MOVE_MENU;
    input = capture(x + 10, y + restY, false);
    EXPECT_EQ(input.pointer.x, x + 10);
    EXPECT_EQ(input.pointer.y, y + restY);
}

// A character's attribute panel, across the top where the game has it, moves to the bottom with
// the aids shown when the top would hide the character; a character low in the view keeps it
// at the top.
TEST_F(AidsTest, TheAttributePanelOpensAwayFromTheCharacterItDescribes) {
    StartOnTheMap();
    Character& c = FriendlyRoster[0];
    SelectedFriendly = 0;
    GameState = STATE_FRIENDLY_PANEL;
    const int height = AttributePanel::Height();
    const int bottom = SCREEN_SIZE - height;
    const struct {
        int row;  // in the view
        bool aids;
        int top;
    } cases[] = {
        {0, false, 0},
        {0, true, bottom},
        {1, true, bottom},
        {VIEW_TILES - 1, true, 0},
        {VIEW_TILES - 1, false, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "row " << k.row << (k.aids ? " aids" : ""));
        c.PlaceAt(ScrollX + 5, ScrollY + k.row);
        SetAidsShown(false);
        Draw();
        const uint16_t panelPixel = PixelAt(400, 10);  // the panel's background, drawn at the top
        SetAidsShown(k.aids);
        EXPECT_EQ(PanelTop(c, FRIENDLY, height), k.top);
        Draw();
        EXPECT_EQ(PixelAt(400, k.top + 10), panelPixel);
        if (k.top != 0) {
            const int x = TileOnScreen(c.x, ScrollX) + 24, y = TileOnScreen(c.y, ScrollY) + 20;
            const uint16_t withPanel = PixelAt(x, y);
            GameState = STATE_IDLE;
            SetAidsShown(false);  // no turn line over the top row
            Draw();
            EXPECT_EQ(withPanel, PixelAt(x, y)) << "the character is in view";
            GameState = STATE_FRIENDLY_PANEL;
        }
    }
}

// Whole matches: the e2e group.
class AidsMatchTest : public AidsTest {};

// The same random keys, N among them, played twice from the start: with the aids hidden, and
// with them and the danger zone shown and every frame drawn. The state after every frame is
// the same, and drawing the aids changes nothing of it.
TEST_F(AidsMatchTest, TheAidsChangeNothingOfTheMatch) {
    constexpr int kFrames = 6000;
    const int keys[] = {win::VK_RETURN, win::VK_ESCAPE, win::VK_LEFT, win::VK_UP,
                        win::VK_RIGHT,  win::VK_DOWN,   'N',          0};
    const uint32_t weights[] = {25, 3, 12, 12, 12, 12, 8, 16};
    std::vector<uint64_t> hashes[2];
    for (int run = 0; run < 2; ++run) {
        if (run == 1) {
            Tavrik.CleanUp();
            ResetProgramState();
            platform::SetHost(&host);
        }
        SetUpGame();
        SetAidsShown(run == 1);
        SetDangerZoneShown(run == 1);
        std::mt19937 random(77);
        std::discrete_distribution<int> pick(std::begin(weights), std::end(weights));
        int key = 0, left = 0;
        for (int frame = 0; frame < kFrames; ++frame) {
            if (left-- <= 0) {
                key = keys[pick(random)];
                left = static_cast<int>(random() % 6);
            }
            Frame(frame % 2 ? key : 0);
            hashes[run].push_back(GameStateHash());
            if (run == 1) {
                Draw();
                ASSERT_EQ(GameStateHash(), hashes[run].back()) << "drawing changed the state";
            }
        }
    }
    for (int frame = 0; frame < kFrames; ++frame) {
        ASSERT_EQ(hashes[0][static_cast<size_t>(frame)], hashes[1][static_cast<size_t>(frame)])
            << "frame " << frame;
    }
    EXPECT_NE(hashes[0].front(), hashes[0].back()) << "the keys played a match";
}

// A match of the computer against itself, recorded while the real program's frames drew the
// aids, replays headless, where nothing is drawn, to the same state and hash.
TEST_F(AidsMatchTest, AMatchPlayedWithTheAidsReplaysToTheSameStateWithout) {
    const std::string records = TestDirectory() + "/records";
    std::filesystem::create_directory(records);
    matches::StartRecording(records, VALDREN_VERSION);
    SetAidsShown(true);
    SetDangerZoneShown(true);
    LiveSource live;
    ComputerSettings settings;
    settings.plays[FRIENDLY] = settings.plays[ENEMY] = true;
    settings.seed = 3;
    settings.instant = true;
    settings.worker = false;
    ComputerSource source(&live, settings);
    TheFrameDriver().SetSource(&source);
    host.RunFrames(3000);
    EXPECT_EQ(RunProgram(), 0);
    TheFrameDriver().SetSource(nullptr);
    matches::FinishRecording();
    const std::string summary = MatchSummary(matches::Progress());
    const std::string path = LatestRecord(records);
    ASSERT_NE(path, "");
    const ProgramRun run = RunProgramIn(TestDirectory(), std::string(VALDREN_GAME_DIR) + "/valdren",
                                        {"--replay", path, "--headless"}, {}, 120);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, summary + "\n");
    matches::ResetMatchSession();
}

}  // namespace
