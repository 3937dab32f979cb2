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
// How many times Next Map has loaded the second scenario (a match's turns count from there).
extern int32_t ScenarioLoads;

void GameSetup();
int GameFrame();
// The frame's picture, drawn into the locked back buffer: map, the state's overlay, cursor,
// characters and the state's top layer.
void DrawScene();
void LoadNextScenario();
