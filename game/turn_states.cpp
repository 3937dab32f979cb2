// The turn state machine. Each state has one update handler, written once for a side: the
// Enemy side's states are the Friendly side's plus 21, with the rosters, the selected and target
// indices and the opponent search swapped.
#include "turn_states.h"

#include "after_move_menu.h"
#include "aids.h"
#include "attribute_panel.h"
#include "battle_now.h"
#include "battle_result.h"
#include "combat.h"
#include "escape_menu.h"
#include "game_state.h"
#include "help_screen.h"
#include "map_cursor.h"
#include "movement_rules.h"
#include "range_overlays.h"
#include "result_screen.h"
#include "roster.h"
#include "route.h"
#include "step_events.h"
#include "turn_banner.h"
#include "windx.h"

namespace {

constexpr int KEY_ENTER = win::VK_RETURN;
constexpr int KEY_ESCAPE = win::VK_ESCAPE;
constexpr int KEY_NEXT = 'N';

// N was down on the frame before: a press is taken once, however long the key is held. It is
// read from the frame's input like every key, so records, replays and the network carry it.
constinit bool g_nextWasDown = false;
constinit bool g_nextPressed = false;

int32_t& SelectedOf(Side side) {
    return side == FRIENDLY ? SelectedFriendly : SelectedEnemy;
}
// The chosen target is an index on the other side's roster.
int32_t& TargetOf(Side side) {
    return side == FRIENDLY ? TargetEnemy : TargetFriendly;
}
int StateOffset(Side side) {
    return side == FRIENDLY ? 0 : ENEMY_STATES;
}

// The panel states are named by roster, not by side: the relative state 3 shows a Friendly
// character and 4 an Enemy one, whichever side's turn it is.
int PanelState(Side turn, Side shown) {
    return StateOffset(turn) + (shown == FRIENDLY ? STATE_FRIENDLY_PANEL : STATE_ENEMY_PANEL);
}

Character& Actor(Side side) {
    return RosterOf(side)[SelectedOf(side)];
}
Character& Target(Side side) {
    return OpponentsOf(side)[TargetOf(side)];
}

// Every change of state goes through here, which tells the step's observers.
void Enter(int32_t state) {
    if (state == GameState) return;
    TellStep(StepEventKind::StateChanged, GameState, state);
    GameState = state;
}

void Go(Side side, int relativeState) {
    Enter(StateOffset(side) + relativeState);
}

bool StandsOn(const Character& c, int column, int row) {
    return c.x == column && c.y == row;
}

// --- update handlers ------------------------------------------------------------------------

// N: the cursor to the next character of the side still to act, after the one under it in
// roster order (from the first when none is); nothing when all have acted.
void CursorToNextToAct(Side side) {
    const Roster& own = RosterOf(side);
    int from = -1;
    for (int i = 0; i < ROSTER_SIZE; ++i) {
        if (StandsOn(own[i], MapCursor.GetColumn(), MapCursor.GetRow())) from = i;
    }
    for (int step = 1; step <= ROSTER_SIZE; ++step) {
        const Character& c = own[(from + step + ROSTER_SIZE) % ROSTER_SIZE];
        if (c.removed || c.done || !OnMap(c.x, c.y)) continue;
        MapCursor.column = c.x;
        MapCursor.row = c.y;
        return;
    }
}

void Idle(Side side) {
    if (g_nextPressed) CursorToNextToAct(side);
    const int key = MapCursor.Update();
    FollowCursor();
    RunIdleAnimation();
    const int column = MapCursor.GetColumn();
    const int row = MapCursor.GetRow();
    if (key == KEY_ENTER) {
        Roster& own = RosterOf(side);
        for (int i = 0; i < ROSTER_SIZE; ++i) {
            if (!StandsOn(own[i], column, row)) continue;
            if (own[i].done) {
                AttributePanel.enterArmed = 0;
                Enter(PanelState(side, side));
            } else {
                SavedX = own[i].x;
                SavedY = own[i].y;
                ComputeMoveRange(side, i);
                Go(side, STATE_CHOOSE_DESTINATION);
            }
            SelectedOf(side) = i;
        }
        const Side other = Opposite(side);
        Roster& opponents = RosterOf(other);
        for (int i = 0; i < ROSTER_SIZE; ++i) {
            if (!StandsOn(opponents[i], column, row)) continue;
            AttributePanel.enterArmed = 0;
            SelectedOf(other) = i;
            Enter(PanelState(side, other));
        }
    } else if (key == KEY_ESCAPE) {
        EscapeMenu.ResetSelection();
        EscapeMenu.escapeArmed = 0;
        Go(side, STATE_ESCAPE_MENU);
    }
}

void ChooseDestination(Side side) {
    const int key = MapCursor.Update();
    FollowCursor();
    if (key == KEY_ESCAPE) {
        // MoveGrid keeps its contents until the next selection.
        Go(side, STATE_IDLE);
    } else if (key == KEY_ENTER) {
        const int column = MapCursor.GetColumn();
        const int row = MapCursor.GetRow();
        if (MoveGrid[Cell(column, row)]) {
            DestX = column;
            DestY = row;
            FindRoute(DestX, DestY);
            Go(side, STATE_WALKING);
        }
    } else {
        RunIdleAnimation();
    }
}

void Walking(Side side) {
    Character& actor = Actor(side);
    if (!actor.WalkRoute(DestX, DestY, Route)) return;
    AfterMoveMenu.SetColumn(actor.x);
    AfterMoveMenu.SetRow(actor.y);
    // Attack first, then Magic: the menu picks its first highlight from the two.
    AfterMoveMenu.SetAttackAvailable(OpponentWithin(side, actor.x, actor.y, actor.attackRange));
    AfterMoveMenu.SetMagicAvailable(CanCast(side, actor.x, actor.y, actor.spell, actor.mp));
    AfterMoveMenu.enterArmed = 0;
    Go(side, STATE_AFTER_MOVE_MENU);
}

void LookingAtPanel(Side side) {
    const int key = AttributePanel.Update();
    if (key == KEY_ENTER || key == KEY_ESCAPE) {
        MapCursor.enterArmed = 0;
        MapCursor.escapeArmed = 0;
        Go(side, STATE_IDLE);
    }
}

// What the two menu states share: Escape closes the menu back to the idle state, any key but
// Enter lets the characters wait. True when Enter chose the selected item.
bool MenuChose(Side side, int key) {
    if (key == KEY_ESCAPE) {
        MapCursor.escapeArmed = 0;
        Go(side, STATE_IDLE);
        return false;
    }
    if (key != KEY_ENTER) {
        RunIdleAnimation();
        return false;
    }
    return true;
}

void AfterMoveMenuOpen(Side side) {
    const int key = AfterMoveMenu.Update();
    Character& actor = Actor(side);
    if (key == KEY_ESCAPE) actor.PlaceAt(SavedX, SavedY);  // the move is undone at once
    if (!MenuChose(side, key)) return;
    switch (AfterMoveMenu.GetSelection()) {
        case 0:
            MapCursor.enterArmed = 0;
            Go(side, STATE_CHOOSE_ATTACK_TARGET);
            break;
        case 1:
            MapCursor.enterArmed = 0;
            Go(side, STATE_CHOOSE_SPELL_TARGET);
            break;
        case 2:
            AttributePanel.enterArmed = 0;
            Go(side, STATE_OWN_PANEL);
            break;
        case 3: {
            rules::Battle battle = BattleNow();
            TellRules(rules::Apply(battle,
                                   {SelectedOf(side), actor.x, actor.y, rules::Action::Rest, -1}));
            actor.SetDone(battle.units[side][SelectedOf(side)].done);
            MapCursor.enterArmed = 0;
            Go(side, STATE_IDLE);
            break;
        }
        default:
            break;
    }
}

// Reads the cursor in a target-choosing state; returns the opponent index under the cursor
// when Enter was pressed (-1 for none), or -2 when nothing was chosen this frame.
int ChooseTarget(Side side) {
    const int key = MapCursor.Update();
    FollowCursor();
    if (key == KEY_ESCAPE) {
        AfterMoveMenu.escapeArmed = 0;
        Go(side, STATE_AFTER_MOVE_MENU);
        return -2;
    }
    if (key != KEY_ENTER) {
        RunIdleAnimation();
        return -2;
    }
    TargetX = MapCursor.GetColumn();
    TargetY = MapCursor.GetRow();
    TargetOf(side) = IndexAt(Opposite(side), TargetX, TargetY);
    return TargetOf(side);
}

// Enter on an opponent in the action's reach: the rules settle the order at once (the tallies
// and a spell's cost are counted now), and the exchange plays what it does.
void ConfirmTarget(Side side, rules::Action action) {
    const int target = ChooseTarget(side);
    if (target < 0) return;
    Character& actor = Actor(side);
    const int d = Distance(actor.x, actor.y, TargetX, TargetY);
    const bool spell = action == rules::Action::Magic;
    // Magic points were tested before Magic was offered.
    const bool inReach = spell ? rules::SpellTargetInReach(actor.spell, d)
                               : rules::AttackTargetInReach(actor.attackRange, d);
    if (!inReach) return;
    rules::Battle battle = BattleNow();
    const rules::Events events =
        rules::Apply(battle, {SelectedOf(side), actor.x, actor.y, action, target});
    TellRules(events);
    StoreTallies(battle);
    actor.SetMp(battle.units[side][SelectedOf(side)].mp);
    Combat.Resolve(events, actor, Target(side), AttackerHpAfter, DefenderHpAfter);
    Go(side, spell ? STATE_SPELL_PLAYING : STATE_ATTACK_PLAYING);
}

void ChooseAttackTarget(Side side) {
    ConfirmTarget(side, rules::Action::Attack);
}
void ChooseSpellTarget(Side side) {
    ConfirmTarget(side, rules::Action::Magic);
}

void OwnPanel(Side side) {
    const int key = AttributePanel.Update();
    if (key == KEY_ENTER || key == KEY_ESCAPE) {
        AfterMoveMenu.enterArmed = 0;
        AfterMoveMenu.escapeArmed = 0;
        Go(side, STATE_AFTER_MOVE_MENU);
    }
}

// The result screen of a decided match, in the states of the side that owns it.
void ShowResult() {
    TellStep(StepEventKind::MatchDecided, MatchOutcome);
    ResultScreen.enterArmed = 0;
    ResultScreen.escapeArmed = 0;
    Go(MatchResultOwner(), STATE_RESULT);
}

void ExchangePlaying(Side side, bool isSpell) {
    if (!Combat.Step(Actor(side), Target(side), AttackerHpAfter, DefenderHpAfter, isSpell)) return;
    // The end of an exchange is the only moment a side can have lost its last character.
    if (DecideMatch()) {
        ShowResult();
    } else {
        Go(side, STATE_IDLE);
    }
}
void AttackPlaying(Side side) {
    ExchangePlaying(side, false);
}
void SpellPlaying(Side side) {
    ExchangePlaying(side, true);
}

void EndOfTurn(Side side) {
    // Every frame while the banner shows: the side that hands over may act again next turn.
    for (Character& c : RosterOf(side)) c.SetDone(false);
    if (TurnBanner.Confirm()) {
        CountTurn();
        TellStep(StepEventKind::TurnBegan);
        Go(Opposite(side), STATE_IDLE);
        MapCursor.enterArmed = 0;
    }
}

// The Escape menu's Next Map (2) and Help (3), the same from the map and from the result;
// Summary is never the selection.
void NextMapOrHelp(Side side, int selection) {
    if (selection == 2) {
        MapCursor.enterArmed = 0;
        LoadNextScenario();
        Enter(STATE_IDLE);  // a new scenario always starts with the Friendly turn
    } else if (selection == 3) {
        MapCursor.enterArmed = 0;
        ReturnSide = side == FRIENDLY ? 0 : 1;
        Enter(STATE_HELP);
    }
}

void EscapeMenuOpen(Side side) {
    if (!MenuChose(side, EscapeMenu.Update())) return;
    if (EscapeMenu.GetSelection() == 0) {
        if (DrawIfQuiet()) {
            ShowResult();
            return;
        }
        TurnBanner.enterArmed = 0;
        TurnBanner.ToggleSide();
        TellStep(StepEventKind::EndTurnChosen);
        Go(side, STATE_END_OF_TURN);
        return;
    }
    NextMapOrHelp(side, EscapeMenu.GetSelection());
}

// Enter plays the scenario again from its start; Escape opens the menu without End Turn.
void Result(Side side) {
    const int key = ResultScreen.Update();
    if (key == KEY_ENTER) {
        MapCursor.enterArmed = 0;
        RestartScenario();
        Enter(STATE_IDLE);  // as after Next Map: the Friendly turn begins
    } else if (key == KEY_ESCAPE) {
        EscapeMenu.ResetSelection(false);
        EscapeMenu.escapeArmed = 0;
        Go(side, STATE_RESULT_MENU);
    } else {
        RunIdleAnimation();
    }
}

void ResultMenuOpen(Side side) {
    const int key = EscapeMenu.Update();
    if (key == KEY_ESCAPE) {
        ResultScreen.escapeArmed = 0;
        Go(side, STATE_RESULT);
        return;
    }
    if (key != KEY_ENTER) {
        RunIdleAnimation();
        return;
    }
    // End Turn is not offered here.
    NextMapOrHelp(side, EscapeMenu.GetSelection());
}

void Help() {
    // Arrow presses move the hidden cursor; the view catches up after the screen closes.
    const int key = MapCursor.Update();
    if (key != KEY_ENTER && key != KEY_ESCAPE) return;
    const Side side = ReturnSide == 1 ? ENEMY : FRIENDLY;
    if (MatchDecided()) {
        // Opened from the result's menu: back to the result screen.
        ResultScreen.enterArmed = 0;
        ResultScreen.escapeArmed = 0;
        Go(side, STATE_RESULT);
        return;
    }
    MapCursor.enterArmed = 0;
    MapCursor.escapeArmed = 0;
    Go(side, STATE_IDLE);
}

using Handler = void (*)(Side);

// Indexed by the state relative to its side's first state.
constexpr Handler kHandlers[] = {
    Idle,                // 0
    ChooseDestination,   // 1
    Walking,             // 2
    LookingAtPanel,      // 3
    LookingAtPanel,      // 4
    AfterMoveMenuOpen,   // 5
    ChooseAttackTarget,  // 6
    ChooseSpellTarget,   // 7
    OwnPanel,            // 8
    AttackPlaying,       // 9
    SpellPlaying,        // 10
    EndOfTurn,           // 11
    EscapeMenuOpen,      // 12
    Result,              // 13
    ResultMenuOpen,      // 14
};
constexpr int kSideStates = sizeof(kHandlers) / sizeof(kHandlers[0]);

// The side and relative state of a turn state; false for the help screen and unused values.
bool SplitState(int state, Side* side, int* relative) {
    if (state >= 0 && state < kSideStates) {
        *side = FRIENDLY;
        *relative = state;
        return true;
    }
    if (state >= ENEMY_STATES && state < ENEMY_STATES + kSideStates) {
        *side = ENEMY;
        *relative = state - ENEMY_STATES;
        return true;
    }
    return false;
}

}  // namespace

void ResetNextCharacterKey() {
    g_nextWasDown = false;
    g_nextPressed = false;
}

void RunIdleAnimation() {
    for (Character& c : FriendlyRoster) c.IdleBob();
    for (Character& c : EnemyRoster) c.IdleBob();
}

void UpdateTurnState() {
    const bool nextDown = Tavrik.keyState[KEY_NEXT] != 0;
    g_nextPressed = nextDown && !g_nextWasDown;
    g_nextWasDown = nextDown;
    if (GameState == STATE_HELP) {
        Help();
        return;
    }
    Side side;
    int relative;
    if (SplitState(GameState, &side, &relative)) kHandlers[relative](side);
}

void DrawOverlayLayer() {
    Side side;
    int relative;
    if (!SplitState(GameState, &side, &relative)) return;
    const Character& actor = Actor(side);
    switch (relative) {
        case STATE_CHOOSE_DESTINATION:
            MoveOverlay.Draw(MoveGrid, ScrollX, ScrollY);
            break;
        case STATE_CHOOSE_ATTACK_TARGET:
            AttackOverlay.DrawAttackRange(actor.x, actor.y, actor.attackRange, ScrollX, ScrollY);
            MapCursor.DrawMarker(0, ScrollX, ScrollY);
            break;
        case STATE_CHOOSE_SPELL_TARGET:
            AttackOverlay.DrawSpellRadius(actor.x, actor.y, actor.spell, ScrollX, ScrollY);
            MapCursor.DrawMarker(0, ScrollX, ScrollY);
            break;
        default:
            break;
    }
}

static void DrawPanelAside(const Character& character, Side side) {
    AttributePanel.Draw(character, PanelTop(character, side, AttributePanel::Height()));
}

void DrawTopLayer() {
    if (GameState == STATE_HELP) {
        HelpScreen.Draw();
        return;
    }
    Side side;
    int relative;
    if (!SplitState(GameState, &side, &relative)) return;
    switch (relative) {
        case STATE_FRIENDLY_PANEL:
            DrawPanelAside(FriendlyRoster[SelectedFriendly], FRIENDLY);
            break;
        case STATE_ENEMY_PANEL:
            DrawPanelAside(EnemyRoster[SelectedEnemy], ENEMY);
            break;
        case STATE_OWN_PANEL:
            DrawPanelAside(Actor(side), side);
            break;
        case STATE_AFTER_MOVE_MENU: {
            int sx = 0, sy = 0;
            MenuOrigin(&sx, &sy);
            AfterMoveMenu.DrawAt(sx, sy);
            break;
        }
        case STATE_ATTACK_PLAYING:
        case STATE_SPELL_PLAYING:
            Combat.Draw(ScrollX, ScrollY);
            break;
        case STATE_END_OF_TURN:
            TurnBanner.Draw();
            break;
        case STATE_ESCAPE_MENU:
            EscapeMenu.Draw();
            break;
        case STATE_RESULT:
            ResultScreen.Draw();
            break;
        // The menu opens over the result, as the Escape menu over the map.
        case STATE_RESULT_MENU:
            ResultScreen.Draw();
            EscapeMenu.Draw();
            break;
        default:
            break;
    }
}

// Hidden while a character walks or its after-move menu is open, on the help screen and
// while the result shows.
bool CursorShown(int state) {
    const int relative =
        state >= ENEMY_STATES && state != STATE_HELP ? state - ENEMY_STATES : state;
    return relative != STATE_WALKING && relative != STATE_AFTER_MOVE_MENU &&
           relative != STATE_RESULT && relative != STATE_RESULT_MENU && state != STATE_HELP;
}
