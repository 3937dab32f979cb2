// The computer's level names, as --level, --vs-level and the settings file accept them.
#pragma once

namespace app {

inline constexpr const char* kComputerLevels[] = {"random", "greedy", "easy", "normal", "hard"};

}  // namespace app
