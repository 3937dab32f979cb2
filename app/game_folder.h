// Where the game's data live. The game opens its maps, rosters and pictures by paths relative
// to the working directory, so the program finds the folder first and changes into it.
#pragma once

#include <string>
#include <vector>

namespace app {

enum class FolderSource {
    Option,            // --data DIR
    WorkingDirectory,  // the player started the program inside a game folder
    BesideProgram,     // the build tree: the program sits in its game folder
    Installed,         // ../share/valdren from the program's real location
};

struct GameFolder {
    std::string path;  // absolute
    FolderSource source = FolderSource::WorkingDirectory;
};

struct FolderSearch {
    std::string dataOption;      // --data, or empty
    std::string workingDirectory;
    std::string executable;      // the program's real path (/proc/self/exe)
};

// Finds the game folder. On failure returns false with a message for the player: for --data
// what is wrong with the folder named, otherwise every place searched.
bool FindGameFolder(const FolderSearch& search, GameFolder* found, std::string* error);

// The program's real path, or empty when it cannot be read.
std::string ExecutablePath();

}  // namespace app
