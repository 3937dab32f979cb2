// The game's global state as at program start, for every test of the game (see
// support/program_state.h).
#include "support/program_state.h"

#include "after_move_menu.h"
#include "aids.h"
#include "attribute_panel.h"
#include "battle_map.h"
#include "battle_result.h"
#include "combat.h"
#include "debug_log.h"
#include "escape_menu.h"
#include "frame_driver.h"
#include "frame_input.h"
#include "game_state.h"
#include "help_screen.h"
#include "map_cursor.h"
#include "match_harness.h"
#include "movement_rules.h"
#include "notice.h"
#include "range_overlays.h"
#include "result_screen.h"
#include "roster.h"
#include "route.h"
#include "scenario_play.h"
#include "turn_banner.h"
#include "windx.h"

void ResetProgramState() {
    // Every definition of game/globals.cpp, in its order. The log comes last and opens
    // "debug.txt" afresh in the test's own directory.
    RecreateGlobals(FriendlyRoster, EnemyRoster, TerrainGrid, MoveGrid, StepCost, GameState,
                    ScrollX, ScrollY, ReturnSide, SelectedFriendly, SelectedEnemy, SavedX, SavedY,
                    DestX, DestY, TargetX, TargetY, TargetEnemy, TargetFriendly, AttackerHpAfter,
                    DefenderHpAfter, ScenarioLoads, CurrentScenario, TurnCount, MatchOutcome,
                    DecidedTurn, DamageTaken, LastDamageTurn, Route, MapCursor, MoveOverlay, AttackOverlay,
                    Combat, AfterMoveMenu, EscapeMenu, BattleMap, AttributePanel, HelpScreen,
                    TurnBanner, ResultScreen, Tavrik, DebugLog);
    // What the game's files keep to themselves, each by its own reset.
    ResetFrameInput();  // the frame capture, the pointer control and the next-character key
    matches::ResetMatchSession();  // the driver, its source and observers
    ClearNotices();
    ResetAids();
    SetMatchScenarios({}, 0);  // the built-in two, the match on the first
    ResetEngineState();
}
