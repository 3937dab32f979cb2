// The game's side of the engine contract: setup once, then one frame per idle turn of the
// main loop; and the reload of the second scenario.
#include "after_move_menu.h"
#include "attribute_panel.h"
#include "battle_map.h"
#include "combat.h"
#include "escape_menu.h"
#include "frame_driver.h"
#include "game_state.h"
#include "help_screen.h"
#include "map_cursor.h"
#include "notice.h"
#include "range_overlays.h"
#include "roster.h"
#include "scenario_files.h"
#include "turn_banner.h"
#include "turn_states.h"
#include "windx.h"

void GameSetup() {
    // The entry point judges the engine's status after setup; the loading runs regardless.
    Tavrik.Initialize(0, SCREEN_SIZE, SCREEN_SIZE);
    BattleMap.Load(FIRST_MAP, TerrainGrid);
    LoadRoster(FIRST_FRIENDLY_ROSTER, FriendlyRoster, ROSTER_SIZE);
    LoadRoster(FIRST_ENEMY_ROSTER, EnemyRoster, ROSTER_SIZE);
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
}

void LoadNextScenario() {
    BattleMap.Load(SECOND_MAP, TerrainGrid);
    LoadRoster(SECOND_FRIENDLY_ROSTER, FriendlyRoster, ROSTER_SIZE);
    LoadRoster(SECOND_ENEMY_ROSTER, EnemyRoster, ROSTER_SIZE);
    MapCursor.Init(2, 5);
    ScrollX = 1;
    ScrollY = 1;
    AfterMoveMenu.Init(0, 0);
    TurnBanner.Init(0);
    ++ScenarioLoads;
}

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
