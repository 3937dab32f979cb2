// The game's global variables: the state of the turn, the view's scroll origin, and the
// characters, tiles and hit points that the states hand to one another.
#pragma once

#include <cstdint>

extern int32_t GameState;
extern int32_t ScrollX, ScrollY;
extern int32_t ReturnSide;
extern int32_t SelectedFriendly, SelectedEnemy;
extern int32_t SavedX, SavedY;
extern int32_t DestX, DestY;
extern int32_t TargetX, TargetY;
extern int32_t TargetEnemy, TargetFriendly;
extern int32_t AttackerHpAfter, DefenderHpAfter;
// How many times a scenario has been loaded since setup: by Next Map, or by Enter on the
// result screen, which plays the same scenario again. A match's turns count from there.
extern int32_t ScenarioLoads;
// The scenario being played, by its place in MatchScenarios(): 0 the first, 1 the second
// (after Next Map), then the added ones.
extern int32_t CurrentScenario;

// The set-up and the frame that the program hands the engine's loop.
void GameSetup();
int GameFrame();
// The frame's picture, drawn into the locked back buffer: map, the state's overlay, cursor,
// characters and the state's top layer.
void DrawScene();
void LoadNextScenario();
// Loads the scenario being played again from its files, as at its start.
void RestartScenario();
// Loads the scenario at this place of MatchScenarios(), as Next Map loads one.
void LoadScenarioAt(int32_t which);
// Before the first frame: the match starts on the scenario at this place instead, as if the
// game had been set up on it (nothing counts it as a load).
void StartOnScenario(int32_t which);
