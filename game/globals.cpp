// Every global object of the program, defined here in one place because their order matters:
// C++ constructs the objects of one file in the order of their definitions and destroys them
// in reverse. The game's objects come first, then the engine object, then the log, so that the
// log is the first to close at exit and no destructor writes to it.
#include <deque>

#include "after_move_menu.h"
#include "attribute_panel.h"
#include "battle_map.h"
#include "combat.h"
#include "debug_log.h"
#include "escape_menu.h"
#include "game_state.h"
#include "help_screen.h"
#include "map_cursor.h"
#include "battle_result.h"
#include "movement_rules.h"
#include "range_overlays.h"
#include "result_screen.h"
#include "roster.h"
#include "turn_banner.h"
#include "windx.h"

// Plain data, zero at program start.
Roster FriendlyRoster;
Roster EnemyRoster;
int32_t TerrainGrid[MAP_SIZE * MAP_SIZE];
uint8_t MoveGrid[MAP_SIZE * MAP_SIZE];
int32_t StepCost[MAP_SIZE * MAP_SIZE];
int32_t GameState;
int32_t ScrollX, ScrollY;
int32_t ReturnSide;
int32_t SelectedFriendly, SelectedEnemy;
int32_t SavedX, SavedY;
int32_t DestX, DestY;
int32_t TargetX, TargetY;
int32_t TargetEnemy, TargetFriendly;
int32_t AttackerHpAfter, DefenderHpAfter;
int32_t ScenarioLoads;
int32_t CurrentScenario;
int32_t TurnCount;
int32_t MatchOutcome;
int32_t DecidedTurn;
int32_t DamageTaken[2];
int32_t LastDamageTurn;

// The global objects, in construction order.
std::deque<int> Route;
class MapCursor MapCursor;
class MoveOverlay MoveOverlay;
class AttackOverlay AttackOverlay;
class Combat Combat;
class AfterMoveMenu AfterMoveMenu;
class EscapeMenu EscapeMenu;
class BattleMap BattleMap;
class AttributePanel AttributePanel;
class HelpScreen HelpScreen;
class TurnBanner TurnBanner;
class ResultScreen ResultScreen;
WinDX Tavrik;
class DebugLog DebugLog;
