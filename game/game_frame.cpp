// The game's side of the engine contract: setup once, then one frame per idle turn of the
// main loop; and the reloads of a scenario (Next Map, and the next match after a result).
#include "after_move_menu.h"
#include "attribute_panel.h"
#include "battle_map.h"
#include "combat.h"
#include "escape_menu.h"
#include "frame_driver.h"
#include "game_state.h"
#include "help_screen.h"
#include "map_cursor.h"
#include "match_result.h"
#include "notice.h"
#include "range_overlays.h"
#include "result_screen.h"
#include "roster.h"
#include "step_events.h"
#include "scenario_files.h"
#include "turn_banner.h"
#include "turn_states.h"
#include "windx.h"

namespace {

void LoadRosters(const char* friendly, const char* enemy) {
    int friendlyLines[ROSTER_SIZE] = {}, enemyLines[ROSTER_SIZE] = {};
    LoadRoster(friendly, FriendlyRoster, ROSTER_SIZE, friendlyLines);
    LoadRoster(enemy, EnemyRoster, ROSTER_SIZE, enemyLines);
    WarnTilesHeldTwice({friendly, &FriendlyRoster, friendlyLines},
                       {enemy, &EnemyRoster, enemyLines});
}

}  // namespace

void GameSetup() {
    // The entry point judges the engine's status after setup; the loading runs regardless.
    Tavrik.Initialize(0, SCREEN_SIZE, SCREEN_SIZE);
    BattleMap.Load(FIRST_MAP, TerrainGrid);
    LoadRosters(FIRST_FRIENDLY_ROSTER, FIRST_ENEMY_ROSTER);
    MapCursor.Init(5, 6);
    MoveOverlay.Init();
    AttackOverlay.Init();
    Combat.Init();
    ScrollX = 1;
    ScrollY = 1;
    GameState = STATE_HELP;
    ReturnSide = 0;
    AfterMoveMenu.Init(0, 0);
    EscapeMenu.Init();
    AttributePanel.Init();
    HelpScreen.Init();
    TurnBanner.Init(0);
    ResultScreen.Init();
    CurrentScenario = 0;
    ResetMatchResult();
}

namespace {

// A scenario's files and where its cursor starts.
struct Scenario {
    const char* map;
    const char* friendly;
    const char* enemy;
    int32_t cursorColumn, cursorRow;
};
constexpr Scenario kScenarios[2] = {
    {FIRST_MAP, FIRST_FRIENDLY_ROSTER, FIRST_ENEMY_ROSTER, 5, 6},
    {SECOND_MAP, SECOND_FRIENDLY_ROSTER, SECOND_ENEMY_ROSTER, 2, 5},
};

// Everything a scenario starts with, read again from its files: the map, both rosters (every
// character back with full hit and magic points), the cursor, the view, the after-move menu,
// the banner on the Friendly side, and an open match on turn 1. The caller sets the state.
void LoadScenario(int32_t which) {
    const Scenario& scenario = kScenarios[which];
    BattleMap.Load(scenario.map, TerrainGrid);
    LoadRosters(scenario.friendly, scenario.enemy);
    MapCursor.Init(scenario.cursorColumn, scenario.cursorRow);
    ScrollX = 1;
    ScrollY = 1;
    AfterMoveMenu.Init(0, 0);
    TurnBanner.Init(0);
    CurrentScenario = which;
    ResetMatchResult();
    ++ScenarioLoads;
    TellStep(StepEventKind::ScenarioLoaded);
}

}  // namespace

void LoadNextScenario() { LoadScenario(1); }

void RestartScenario() { LoadScenario(CurrentScenario == 1 ? 1 : 0); }

void DrawScene() {
    BattleMap.Draw(ScrollX, ScrollY, TerrainGrid);
    DrawOverlayLayer();
    if (CursorShown(GameState)) MapCursor.Draw(ScrollX, ScrollY);
    for (Character& c : FriendlyRoster) c.Draw(ScrollX, ScrollY);
    for (Character& c : EnemyRoster) c.Draw(ScrollX, ScrollY);
    DrawTopLayer();
}

int GameFrame() {
    // The update steps read the input of the frames the driver's source hands out: this
    // machine's live input, a record's, the network's.
    static FrameInput live;
    CaptureLiveInput(&live);
    TheFrameDriver().RunShownFrame(live);
    // Drawing needs a locked back buffer; when the lock fails the engine has reported it and
    // this frame draws nothing.
    if (Tavrik.LockBuffer()) {
        Tavrik.ClearBuffer();
        DrawScene();
        DrawNotices();
        Tavrik.UnlockBuffer();
    }
    Tavrik.NextKey();
    Tavrik.ViewUpdate();
    return 0;
}
