// For the benchmarks that load the real game: a working folder that sees the game's data, so
// that the setup's log does not land in the game folder itself.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>

inline void EnterGameCopy() {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "valdren-bench";
    std::filesystem::create_directories(dir);
    for (const char* folder : {"chars", "maps", "images"}) {
        const auto link = dir / folder;
        if (!std::filesystem::exists(link)) {
            std::filesystem::create_directory_symlink(
                std::filesystem::path(VALDREN_GAME_DIR) / folder, link);
        }
    }
    if (chdir(dir.c_str()) != 0) std::perror("chdir");
}
