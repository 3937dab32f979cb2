// The walk in progress: direction steps used as a stack, traced back from the step counts.
#pragma once

#include <deque>

// Direction codes of a step.
constexpr int STEP_UP = 0;
constexpr int STEP_RIGHT = 1;
constexpr int STEP_DOWN = 2;
constexpr int STEP_LEFT = 3;

extern std::deque<int> Route;

void FindRoute(int destinationColumn, int destinationRow);
