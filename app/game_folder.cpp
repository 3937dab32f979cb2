#include "game_folder.h"

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace app {

namespace fs = std::filesystem;

namespace {

constexpr const char* kDataFolders[] = {"chars", "maps", "images"};

bool IsFolder(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

// A folder found by searching must hold the three data folders. A folder that merely looks like
// one (an images/ folder of the player's own, or only some of the three) is passed over, so the
// game neither fails on it nor writes its log there. A file missing from a folder that has all
// three is the game's to report, as it always has, by the file's name.
bool IsGameFolder(const fs::path& path) {
    for (const char* name : kDataFolders) {
        if (!IsFolder(path / name)) return false;
    }
    return true;
}

std::string Absolute(const fs::path& path) {
    std::error_code ec;
    const fs::path canonical = fs::weakly_canonical(path, ec);
    return (ec ? fs::absolute(path, ec) : canonical).string();
}

bool CheckOptionFolder(const std::string& option, std::string* error) {
    std::error_code ec;
    const fs::file_status status = fs::status(option, ec);
    if (!fs::exists(status)) {
        *error = "--data " + option + ": no such folder";
        return false;
    }
    if (!fs::is_directory(status)) {
        *error = "--data " + option + ": not a folder";
        return false;
    }
    for (const char* name : kDataFolders) {
        if (!IsFolder(fs::path(option) / name)) {
            *error = "--data " + option + ": not a game folder (it has no " + name +
                     "/ folder; a game folder holds chars/, maps/ and images/)";
            return false;
        }
    }
    return true;
}

}  // namespace

bool FindGameFolder(const FolderSearch& search, GameFolder* found, std::string* error) {
    if (!search.dataOption.empty()) {
        if (!CheckOptionFolder(search.dataOption, error)) return false;
        *found = {Absolute(search.dataOption), FolderSource::Option};
        return true;
    }
    if (!search.workingDirectory.empty() && IsGameFolder(search.workingDirectory)) {
        *found = {Absolute(search.workingDirectory), FolderSource::WorkingDirectory};
        return true;
    }
    std::string searched = "the working directory " + search.workingDirectory;
    if (!search.executable.empty()) {
        const fs::path programFolder = fs::path(search.executable).parent_path();
        const fs::path installed = programFolder / ".." / "share" / "valdren";
        const struct {
            fs::path path;
            FolderSource source;
        } candidates[] = {{programFolder, FolderSource::BesideProgram},
                          {installed, FolderSource::Installed}};
        for (const auto& candidate : candidates) {
            if (IsGameFolder(candidate.path)) {
                *found = {Absolute(candidate.path), candidate.source};
                return true;
            }
            searched += ", " + Absolute(candidate.path);
        }
    }
    *error = "no game folder found (a folder with chars/, maps/ and images/); searched " +
             searched + "; name one with --data DIR";
    return false;
}

std::string ExecutablePath() {
    std::error_code ec;
    const fs::path path = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : path.string();
}

}  // namespace app
