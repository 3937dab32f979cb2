// The turn state machine: one update handler per state, and the layers each state draws.
#pragma once

// State numbers of the Friendly side; the Enemy side's are these plus ENEMY_STATES.
enum TurnState {
    STATE_IDLE = 0,
    STATE_CHOOSE_DESTINATION = 1,
    STATE_WALKING = 2,
    STATE_FRIENDLY_PANEL = 3,
    STATE_ENEMY_PANEL = 4,
    STATE_AFTER_MOVE_MENU = 5,
    STATE_CHOOSE_ATTACK_TARGET = 6,
    STATE_CHOOSE_SPELL_TARGET = 7,
    STATE_OWN_PANEL = 8,
    STATE_ATTACK_PLAYING = 9,
    STATE_SPELL_PLAYING = 10,
    STATE_END_OF_TURN = 11,
    STATE_ESCAPE_MENU = 12,
    // A decided match, numbered by the winner's side (Friendly for a draw), which owns it.
    STATE_RESULT = 13,
    STATE_RESULT_MENU = 14,  // the Escape menu over the result, without End Turn
    ENEMY_STATES = 21,
    STATE_HELP = 40,
};

void UpdateTurnState();
// Forgets whether the next-character key was down (a new program start, or a test).
void ResetNextCharacterKey();
void DrawOverlayLayer();
void DrawTopLayer();
bool CursorShown(int state);
// One frame of the waiting bob for all 16 characters.
void RunIdleAnimation();
