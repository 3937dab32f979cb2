/*
 * Loads a map and two rosters into a scenario and collects what is odd in them as problems with
 * file and line; only a file that cannot be read ends the load. ReadScenario takes the map, then
 * each roster, and last calls TilesHeldTwice, which needs both rosters filled. ReadMap and
 * ReadRoster each pull tokens from their own DataFile in file order, and Finish copies its
 * warnings into the report, so it has to come after the last WarnOnce.
 */
#include "scenario.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "data_file.h"
#include "file_notes.h"

namespace {

constexpr int kCodes = MAP_CELLS;

std::string Cells(int count) {
    return std::to_string(count) + (count == 1 ? " cell" : " cells");
}

bool Open(DataFile& file, const char* fileName, const std::string* contents,
          DataFileReport* report) {
    // Given contents replace the file on disk; fileName then only names the source in warnings.
    if (contents) {
        file.OpenText(fileName, *contents);
    } else if (!file.Open(fileName, &report->cause)) {
        return false;
    }
    report->read = true;
    return true;
}

void Finish(const DataFile& file, DataFileReport* report) {
    for (const DataFileWarning& w : file.Warnings()) {
        report->warnings.push_back({file.Name(), w.line, w.text});
    }
}

// ---- The map -------------------------------------------------------------------------------

// The reads stopped at code `read` (counting from 0, row by row).
void WarnMapUnread(DataFile& file, int read) {
    // With 17 codes read, the refused one is row 1, column 2, and 207 cells follow it. At the end
    // of the file no token is refused, so all 208 unread cells are counted together.
    const int after = kCodes - read - 1;
    if (file.AtEnd()) {
        file.WarnOnce("the file ends after " + std::to_string(read) + " of the 225 codes; the " +
                      Cells(kCodes - read) + " after them keep the codes they had");
        return;
    }
    const std::string cell =
        "row " + std::to_string(read / MAP_SIZE) + ", column " + std::to_string(read % MAP_SIZE);
    file.WarnOnce(file.Quoted() + " where the code of " + cell + " is due " + file.NumberProblem() +
                  ": the map is read no further, and " +
                  (after ? "that cell and the " + Cells(after) + " after it keep the codes they had"
                         : "that cell keeps the code it had"));
}

// ---- The rosters ---------------------------------------------------------------------------

// The integer fields of an entry in file order. A field that cannot be read keeps the value
// the previous entry of the same read gave it, so they live across entries.
enum IntField { X, Y, HP, MP, ATTACK, DEFENSE, SKILL, MOVE_RANGE, ATTACK_RANGE, SPELL, INT_FIELDS };

// The 13 tokens of an entry in file order: an integer field, or a text field.
struct Field {
    const char* name;
    IntField number;
    // Null for a number. A text field has INT_FIELDS as its number, one past the last valid index,
    // so text must be tested before number is used.
    char (ScenarioCharacter::*text)[CHARACTER_TEXT_SIZE];
};
constexpr Field kFields[] = {
    {"x", X, nullptr},
    {"y", Y, nullptr},
    {"name", INT_FIELDS, &ScenarioCharacter::name},
    {"picture", INT_FIELDS, &ScenarioCharacter::picture},
    {"title", INT_FIELDS, &ScenarioCharacter::title},
    {"hp", HP, nullptr},
    {"mp", MP, nullptr},
    {"attack", ATTACK, nullptr},
    {"defense", DEFENSE, nullptr},
    {"skill", SKILL, nullptr},
    {"moveRange", MOVE_RANGE, nullptr},
    {"attackRange", ATTACK_RANGE, nullptr},
    {"spell", SPELL, nullptr},
};

// Entry `entry` (counting from 1) of `count` could not read field f; says so once per place.
void WarnEntryUnread(DataFile& file, int entry, int count, const Field& f, int32_t value) {
    if (file.WarnedHere()) return;
    const std::string where = "entry " + std::to_string(entry) + " of " + std::to_string(count);
    if (file.AtEnd()) {
        file.WarnOnce("the file ends in " + where + ", at its " + f.name +
                      ": from there on numbers keep the values read last (0 when none) and texts "
                      "stay empty");
        return;
    }
    file.WarnOnce(file.Quoted() + " where the " + f.name + " of " + where + " is due " +
                  file.NumberProblem() + ": " + f.name + " keeps " + std::to_string(value) +
                  " and the token is left for the next field");
}

void ReadEntry(DataFile& file, int entry, int count, int32_t (&ints)[INT_FIELDS],
               ScenarioCharacter& c) {
    // A stray word shifts what follows it. With abc where hp is due, hp through spell refuse it,
    // then x and y of the next entry do, and that entry's name takes it; only the first refusal
    // gets a warning.
    for (const Field& f : kFields) {
        const bool read =
            f.text ? file.ReadText(c.*f.text, sizeof(c.*f.text)) : file.ReadInt(ints[f.number]);
        if (!read) WarnEntryUnread(file, entry, count, f, f.text ? 0 : ints[f.number]);
    }
}

rules::Unit UnitOf(const int32_t (&ints)[INT_FIELDS]) {
    rules::Unit u;
    u.x = ints[X];
    u.y = ints[Y];
    // One token sets both the current and the largest value, as for mp below, so a character
    // starts full.
    u.hp = u.maxHp = ints[HP];
    u.mp = u.maxMp = ints[MP];
    u.attack = ints[ATTACK];
    u.defense = ints[DEFENSE];
    u.skill = ints[SKILL];
    u.moveRange = ints[MOVE_RANGE];
    u.attackRange = ints[ATTACK_RANGE];
    u.spell = ints[SPELL];
    return u;
}

}  // namespace

DataFileReport ReadMap(const char* fileName, int32_t* grid, const std::string* contents) {
    DataFileReport report;
    DataFile file;
    if (!Open(file, fileName, contents, &report)) return report;
    // The file runs row by row but the grid is stored column by column: code 17, counting from 0,
    // is column 2 of row 1 and goes to grid[31]. A failed ReadInt writes nothing, so the remaining
    // cells keep the caller's values.
    int read = 0;
    while (read < kCodes && file.ReadInt(grid[Cell(read % MAP_SIZE, read / MAP_SIZE)])) ++read;
    if (read < kCodes) {
        WarnMapUnread(file, read);
    } else if (!file.AtEnd()) {
        file.WarnOnce(file.Quoted() +
                      " and everything after it are more than the 225 codes of a map; ignored");
    }
    Finish(file, &report);
    return report;
}

DataFileReport ReadRoster(const char* fileName, ScenarioCharacter* out, int count,
                          const std::string* contents) {
    DataFileReport report;
    DataFile file;
    if (!Open(file, fileName, contents, &report)) return report;
    // Shared by all rounds of the loop: if the file ends before the hp of entry 2, that entry gets
    // the hp of entry 1. Its unread texts are empty instead, because c is reset each round.
    int32_t ints[INT_FIELDS] = {};
    for (int i = 0; i < count; ++i) {
        ScenarioCharacter& c = out[i];
        c = ScenarioCharacter{};
        c.line = file.NextLine();
        ReadEntry(file, i + 1, count, ints, c);
        c.unit = UnitOf(ints);
    }
    // A token refused in the last entry may still be waiting here; it has its warning already, so
    // WarnOnce drops this one.
    if (count > 0 && !file.AtEnd()) {
        file.WarnOnce(file.Quoted() + " and everything after it are more than the " +
                      std::to_string(count) + " entries of a roster; ignored");
    }
    Finish(file, &report);
    return report;
}

// Gives at most one problem per entry, always on the later of the two. With entries 1, 3 and 5 of
// one roster on the same tile, 3 and 5 are each reported against 1. Both arrays must hold
// ROSTER_SIZE entries.
std::vector<ScenarioProblem> TilesHeldTwice(const char* friendlyFile,
                                            const ScenarioCharacter* friendly,
                                            const char* enemyFile, const ScenarioCharacter* enemy) {
    const char* files[2] = {friendlyFile, enemyFile};
    const ScenarioCharacter* sides[2] = {friendly, enemy};
    std::vector<ScenarioProblem> problems;
    for (int s = 0; s < 2; ++s) {
        for (int i = 0; i < ROSTER_SIZE; ++i) {
            const rules::Unit& c = sides[s][i].unit;
            if (!OnMap(c.x, c.y)) continue;
            // The first earlier entry on the same tile, the own roster's before the other's.
            for (int t = 0; t <= s; ++t) {
                // In its own roster an entry is compared only with those before it, so it never
                // matches itself and a pair is not reported twice. The other roster is searched
                // whole, and only for Enemy entries.
                const int before = t == s ? i : ROSTER_SIZE;
                int holder = -1;
                for (int j = 0; j < before && holder < 0; ++j) {
                    const rules::Unit& o = sides[t][j].unit;
                    if (o.x == c.x && o.y == c.y) holder = j;
                }
                if (holder < 0) continue;
                std::string by = "entry " + std::to_string(holder + 1);
                if (t != s) by += " of " + NotedPath(files[t]);
                problems.push_back(
                    {files[s], sides[s][i].line,
                     "entry " + std::to_string(i + 1) + " stands on column " + std::to_string(c.x) +
                         ", row " + std::to_string(c.y) + ", which " + by + " (line " +
                         std::to_string(sides[t][holder].line) +
                         ") holds too: Enter on that tile reaches only one of them"});
                break;
            }
        }
    }
    return problems;
}

// Returns false at the first file that cannot be read, with the scenario filled only up to there.
// Warnings alone do not make it fail, and problems is appended to, not cleared.
bool ReadScenario(Scenario* scenario, std::vector<ScenarioProblem>* problems) {
    auto take = [&](const char* file, const DataFileReport& report) {
        if (!report.read) problems->push_back({file, 0, report.cause});
        problems->insert(problems->end(), report.warnings.begin(), report.warnings.end());
        return report.read;
    };
    if (!take(scenario->mapFile.c_str(), ReadMap(scenario->mapFile.c_str(), scenario->terrain))) {
        return false;
    }
    for (Side side : {FRIENDLY, ENEMY}) {
        const char* file = scenario->rosterFiles[side].c_str();
        if (!take(file, ReadRoster(file, scenario->characters[side], ROSTER_SIZE))) return false;
    }
    const std::vector<ScenarioProblem> shared =
        TilesHeldTwice(scenario->rosterFiles[FRIENDLY].c_str(), scenario->characters[FRIENDLY],
                       scenario->rosterFiles[ENEMY].c_str(), scenario->characters[ENEMY]);
    problems->insert(problems->end(), shared.begin(), shared.end());
    return true;
}
