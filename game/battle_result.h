// How a match ends, as the game holds it: when an exchange is over and a side has no character
// left on the field, the other side has won; when End Turn ends the last of 20 whole turns in a
// row without damage, the match is drawn. The rules (rules/battle.h) decide; the game shows
// the result screen until a player starts the next match. The turn count and the damage
// tallies behind the result are game state (hashed with the rest), kept from the scenario's
// start.
//
// For the program around the game (records, replays, network play):
//
// - A decided match is in one of the result states (the result screen, its Escape menu, or
//   the help screen opened from that menu). Every frame of those belongs to the winner's side
//   (MatchResultOwner): in network play the winner's player presses Enter to start the next
//   match, and the loser's machine shows the same screens and waits. The result states are
//   numbered by that side (STATE_RESULT and STATE_RESULT_MENU, plus ENEMY_STATES for an
//   Enemy win) and ReturnSide names it on the help screen, so an owner read from the state
//   number as for the turn states already agrees with MatchResultOwner.
// - Enter on the result screen loads the same scenario again from its files and play starts
//   with the Friendly turn, turn 1. That reload counts in ScenarioLoads like Next Map does, so
//   whatever counts turns from ScenarioLoads starts again at 1 there too.
#pragma once

#include <cstdint>
#include <string>

#include "battle.h"
#include "roster.h"

// The number of End Turns since the scenario's start, plus one. An End Turn counts when its
// banner hands the match over (the other side's turn begins), as records count turns.
extern int32_t TurnCount;
extern int32_t MatchOutcome;
// TurnCount when the match was decided; 0 while it is open.
extern int32_t DecidedTurn;
// Hit points lost by each side's characters (index FRIENDLY, ENEMY) since the scenario's
// start; what one side has taken, the other has dealt.
extern int32_t DamageTaken[2];
// The turn on which a character last lost hit points; 0 when none has since the scenario's
// start. The quiet turns that may draw a match are counted from it.
extern int32_t LastDamageTurn;

enum class MatchWinner { None, Friendly, Enemy };

bool MatchDecided();
// None while the match is open, and for a draw.
MatchWinner MatchResultWinner();
// The turn on which the match was decided; 0 while it is open.
int32_t MatchDecidedTurn();
// The turn now being played (on the result screen: the turn it was decided on).
int32_t MatchTurnCount();
// The side that owns the frames of the result states: the winner; Friendly for a draw (and
// while the match is open, where the turn states decide instead).
Side MatchResultOwner();
// "winner=Friendly decided=7", "winner=Enemy decided=3", "winner=none decided=5" for a draw,
// "winner=none decided=no" while the match is open: for the headless replay's summary.
std::string MatchResultText();

// --- what the game's own frame calls -------------------------------------------------------

// Back to an open match on turn 1 with empty tallies: a scenario has just been loaded.
void ResetMatchResult();
// An exchange is over: if a side has no character left that is not removed, the match is
// decided on the current turn. Returns whether it is now decided.
bool DecideMatch();
// A turn has begun after an End Turn.
void CountTurn();
// End Turn was chosen: when the turn ending is the last of QUIET_TURNS_TO_DRAW whole turns
// without damage, the match is drawn on it. Returns whether it is now decided.
bool DrawIfQuiet();
// Whether a drawn match was drawn because both sides kept out of harm's way (rather than
// because no side was left).
bool DrawnByQuiet();
