// The computer's level names, in the order of ComputerLevel: as --level, --vs-level and the
// settings file accept them. A header of names alone, so that the settings reader needs nothing
// of the computer player itself.
#pragma once

namespace app {

inline constexpr const char* kComputerLevels[] = {"random", "greedy",  "easy",  "normal",
                                                  "hard",   "passive", "corner"};

}  // namespace app
