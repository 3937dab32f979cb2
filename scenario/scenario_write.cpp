/*
 * Turns a scenario into the four text files of a scenario folder and puts that folder in place as
 * a whole. Writing starts with a check that the texts will read back the same, then fills a hidden
 * temporary folder next to the target, and swaps it in by renaming. Until the swap the old folder
 * is untouched, and a failure on the way removes the temporary folder and reports its cause. The
 * text functions touch no file and can be used alone.
 */
#include "scenario_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/host_files.h"
#include "scenario_folder.h"

namespace {

namespace fs = std::filesystem;

bool Printable(const std::string& text) {
    for (unsigned char c : text) {
        // Refuses tabs and line breaks too, so a title or description cannot start a new line in
        // scenario.ini. Empty text passes.
        if (c < 0x20 || c > 0x7e) return false;
    }
    return true;
}

// A token the roster reader takes back whole: 1 to 19 bytes, none of them the reader's white
// space (a space, a tab or a line break); any other byte is the reader's as it is.
bool Token(const char* text) {
    const size_t length = std::strlen(text);
    // CHARACTER_TEXT_SIZE counts the ending zero byte, hence >= and not >.
    if (length == 0 || length >= CHARACTER_TEXT_SIZE) return false;
    for (const char* p = text; *p; ++p) {
        if (*p == ' ' || (*p >= '\t' && *p <= '\r')) return false;
    }
    return true;
}

// A value of scenario.ini that reads back as written: the reader trims the ends of a line.
bool IniValue(const std::string& text, size_t most) {
    return text.size() <= most && Printable(text) &&
           (text.empty() || (text.front() != ' ' && text.back() != ' '));
}

std::string Cause(const std::string& what, int error) {
    return "cannot write " + what + ": " + std::strerror(error);
}

bool WriteNewFile(const std::string& path, const std::string& text, std::string* error) {
    // O_EXCL makes the call fail if the file is already there, so nothing existing is ever
    // overwritten here.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        *error = Cause(path, errno);
        return false;
    }
    bool ok = platform::WriteAllAndSync(fd, text);
    // Kept before close, which may set errno itself: when the write fails on a full disk, the
    // message still names the full disk.
    const int saved = errno;
    if (close(fd) != 0 && ok) ok = false;
    if (!ok) *error = Cause(path, saved ? saved : errno);
    return ok;
}

// A fresh, empty, hidden folder beside `folder` (the list skips hidden ones), or "".
std::string Beside(const fs::path& folder, const char* kind) {
    // For "maps/hill" and ".new" this gives "maps/.hill.new-XXXXXX", whose X's mkdtemp replaces in
    // place. Sharing the parent keeps both on one file system, which rename needs.
    std::string name =
        (folder.parent_path() / ("." + folder.filename().string() + kind + "-XXXXXX")).string();
    return mkdtemp(name.data()) ? name : std::string();
}

bool WriteFiles(const Scenario& s, const std::string& into, std::string* error) {
    const std::string texts[4] = {MapText(s), RosterText(s, FRIENDLY), RosterText(s, ENEMY),
                                  ScenarioIniText(s)};
    // In the same order as texts, since the loop pairs the two by index.
    const char* names[4] = {SCENARIO_MAP_FILE, SCENARIO_ROSTER_FILES[FRIENDLY],
                            SCENARIO_ROSTER_FILES[ENEMY], SCENARIO_INI_FILE};
    for (int i = 0; i < 4; ++i) {
        if (!WriteNewFile(into + "/" + names[i], texts[i], error)) return false;
    }
    if (!platform::SyncFolder(into)) {
        *error = Cause(into, errno);
        return false;
    }
    return true;
}

// Puts the complete folder `fresh` at `target`, setting aside what is there and removing it
// only once the fresh one stands in its place.
bool Replace(const std::string& fresh, const fs::path& target, std::string* error) {
    std::error_code ec;
    // symlink_status looks at a link itself, so even a dangling one counts as present. A file or
    // link here makes the first rename fail, as rename does not put a non-folder onto a folder,
    // and it stays untouched.
    const bool existed = fs::exists(fs::symlink_status(target, ec));
    std::string old;
    if (existed) {
        old = Beside(target, ".old");
        // Renaming a folder onto an empty one replaces it.
        if (old.empty() || rename(target.c_str(), old.c_str()) != 0) {
            *error = Cause(target.string(), errno);
            // The cause is already in *error, so the errno that rmdir may change no longer
            // matters.
            if (!old.empty()) rmdir(old.c_str());
            return false;
        }
    }
    if (rename(fresh.c_str(), target.c_str()) != 0) {
        *error = Cause(target.string(), errno);
        // Puts the old folder back under its name; the fresh one keeps its temporary name and is
        // removed by WriteScenarioFolder.
        if (existed) rename(old.c_str(), target.c_str());
        return false;
    }
    // A failure here is ignored: the new folder already stands, and what is left of the old one is
    // hidden from the list.
    if (existed) fs::remove_all(old, ec);
    platform::SyncFolder(target.parent_path().string());
    return true;
}

}  // namespace

std::string MapText(const Scenario& s) {
    std::string text;
    for (int y = 0; y < MAP_SIZE; ++y) {
        for (int x = 0; x < MAP_SIZE; ++x) {
            text += std::to_string(s.terrain[Cell(x, y)]);
            // With 15 columns, x = 13 is followed by a space and x = 14 by the line break, so no
            // line ends in a space.
            text += x + 1 < MAP_SIZE ? ' ' : '\n';
        }
    }
    return text;
}

std::string RosterText(const Scenario& s, int side) {
    std::string text;
    // The ROSTER_SIZE bound keeps the index inside the array for callers that have not asked
    // UnwritableReason first.
    for (int i = 0; i < s.sideSize[side] && i < ROSTER_SIZE; ++i) {
        const ScenarioCharacter& c = s.characters[side][i];
        const rules::Unit& u = c.unit;
        text += std::to_string(u.x) + " " + std::to_string(u.y) + " " + c.name + " " + c.picture +
                " " + c.title;
        // With the two coordinates and three texts above, these eight make the 13 values of a
        // line; their order is the file's format.
        for (int32_t v : {u.maxHp, u.maxMp, u.attack, u.defense, u.skill, u.moveRange,
                          u.attackRange, u.spell}) {
            text += " " + std::to_string(v);
        }
        text += "\n";
    }
    return text;
}

std::string ScenarioIniText(const Scenario& s) {
    std::string text = "title=" + s.title + "\ndescription=" + s.description + "\n";
    if (s.generated) text += "seed=" + std::to_string(s.seed) + "\n";
    return text;
}

std::string UnwritableReason(const Scenario& s) {
    if (!IniValue(s.title, SCENARIO_TITLE_MAX)) {
        return "the title must be at most 60 printable ASCII characters, without spaces at its "
               "ends";
    }
    if (!IniValue(s.description, SCENARIO_DESCRIPTION_MAX)) {
        return "the description must be at most 200 printable ASCII characters, without spaces "
               "at its ends";
    }
    for (Side side : {FRIENDLY, ENEMY}) {
        // Checked before the loop below, which uses the size to index the characters.
        if (s.sideSize[side] < 0 || s.sideSize[side] > ROSTER_SIZE) {
            return "a side holds 0 to 8 characters";
        }
        for (int i = 0; i < s.sideSize[side]; ++i) {
            const ScenarioCharacter& c = s.characters[side][i];
            if (!Token(c.name) || !Token(c.picture) || !Token(c.title)) {
                return std::string(side == FRIENDLY ? "Friendly" : "Enemy") + " character " +
                       std::to_string(i + 1) +
                       ": a name, picture and title must each be 1 to 19 characters without "
                       "spaces or line breaks";
            }
        }
    }
    return {};
}

bool WriteScenarioFolder(const Scenario& s, const std::string& folder, std::string* error) {
    // Comes before any change on disk, so a scenario that cannot be written leaves no trace.
    const std::string reason = UnwritableReason(s);
    if (!reason.empty()) {
        *error = "cannot write " + folder + ": " + reason;
        return false;
    }
    fs::path target = fs::path(folder).lexically_normal();
    // "maps/hill/" has an empty last part, and its parent is "maps/hill". After this step "/" and
    // an empty path still have no name, and are refused below with "." and "..".
    if (target.has_filename() == false) target = target.parent_path();
    if (target.filename().empty() || target.filename() == "." || target.filename() == "..") {
        *error = "cannot write " + folder + ": not a folder's name";
        return false;
    }
    // A bare "hill" becomes "./hill", so the steps below that use the parent have a path to work
    // on.
    if (target.parent_path().empty()) target = fs::path(".") / target;
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (ec) {
        *error = "cannot write " + target.parent_path().string() + ": " + ec.message();
        return false;
    }
    const std::string fresh = Beside(target, ".new");
    if (fresh.empty()) {
        *error = Cause(target.parent_path().string(), errno);
        return false;
    }
    if (!WriteFiles(s, fresh, error) || !Replace(fresh, target, error)) {
        // Right after either failure: Replace fails only while the fresh folder still has its
        // temporary name.
        fs::remove_all(fresh, ec);
        return false;
    }
    return true;
}
