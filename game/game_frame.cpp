// The game's side of the engine contract: setup once, then one frame per idle turn of the
// main loop; and the reloads of a scenario (Next Map, and the next match after a result).
#include <algorithm>

#include "after_move_menu.h"
#include "aids.h"
#include "attribute_panel.h"
#include "battle_map.h"
#include "battle_result.h"
#include "combat.h"
#include "data_reports.h"
#include "escape_menu.h"
#include "frame_driver.h"
#include "game_state.h"
#include "help_screen.h"
#include "map_cursor.h"
#include "notice.h"
#include "range_overlays.h"
#include "result_screen.h"
#include "roster.h"
#include "scenario_play.h"
#include "step_events.h"
#include "turn_banner.h"
#include "turn_states.h"
#include "windx.h"

namespace {

void LoadRosters(const Scenario& scenario) {
    ScenarioCharacter read[2][ROSTER_SIZE];
    for (Side side : {FRIENDLY, ENEMY}) {
        LoadRoster(scenario.rosterFiles[side].c_str(), RosterOf(side), ROSTER_SIZE, read[side]);
    }
    SayProblems(TilesHeldTwice(scenario.rosterFiles[FRIENDLY].c_str(), read[FRIENDLY],
                               scenario.rosterFiles[ENEMY].c_str(), read[ENEMY]));
}

// The map, both rosters and the cursor: a built-in scenario read from its files as it always
// was, any other from the values it was checked with.
void LoadScenarioData(const Scenario& scenario) {
    if (scenario.builtIn) {
        BattleMap.Load(scenario.mapFile.c_str(), TerrainGrid);
        LoadRosters(scenario);
    } else {
        BattleMap.UseTerrain(scenario.terrain, TerrainGrid);
        for (Side side : {FRIENDLY, ENEMY}) {
            LoadRosterEntries(scenario.characters[side], scenario.sideSize[side], RosterOf(side));
        }
    }
    MapCursor.Init(scenario.cursorColumn, scenario.cursorRow);
}

int32_t LastScenario() {
    return static_cast<int32_t>(MatchScenarios().size()) - 1;
}

}  // namespace

void GameSetup() {
    // The entry point judges the engine's status after setup; the loading runs regardless.
    Tavrik.Initialize(0, SCREEN_SIZE, SCREEN_SIZE);
    const int32_t start = StartScenarioIndex();
    LoadScenarioData(MatchScenarios()[static_cast<size_t>(start)]);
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
    CurrentScenario = start;
    ResetMatchResult();
}

namespace {

// Everything a scenario starts with, read again from its files: the map, both rosters (every
// character back with full hit and magic points), the cursor, the view, the after-move menu,
// the banner on the Friendly side, and an open match on turn 1. The caller sets the state.
void LoadScenario(int32_t which) {
    LoadScenarioData(MatchScenarios()[static_cast<size_t>(which)]);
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

// With the built-in two alone: the first leads to the second, and the second to itself.
void LoadNextScenario() {
    LoadScenario(std::min(CurrentScenario + 1, LastScenario()));
}

void RestartScenario() {
    LoadScenario(std::clamp(CurrentScenario, 0, LastScenario()));
}

void LoadScenarioAt(int32_t which) {
    LoadScenario(std::clamp(which, 0, LastScenario()));
}

void StartOnScenario(int32_t which) {
    CurrentScenario = std::clamp(which, 0, LastScenario());
    // A roster's texts are copied over what the first scenario left; a game set up on this
    // one found them empty, and the state hash holds every byte of them.
    for (Side side : {FRIENDLY, ENEMY}) {
        for (Character& c : RosterOf(side)) {
            std::fill(std::begin(c.name), std::end(c.name), '\0');
            std::fill(std::begin(c.title), std::end(c.title), '\0');
        }
    }
    LoadScenarioData(MatchScenarios()[static_cast<size_t>(CurrentScenario)]);
    ResetMatchResult();
}

void DrawScene() {
    BattleMap.Draw(ScrollX, ScrollY, TerrainGrid);
    DrawOverlayLayer();
    DrawAidsOnTiles();
    if (CursorShown(GameState)) MapCursor.Draw(ScrollX, ScrollY);
    for (Character& c : FriendlyRoster) c.Draw(ScrollX, ScrollY);
    for (Character& c : EnemyRoster) c.Draw(ScrollX, ScrollY);
    DrawAidsOnCharacters();
    DrawTopLayer();
    DrawAidsPanels();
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
