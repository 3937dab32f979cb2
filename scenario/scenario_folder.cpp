/*
 * Turns the text files of a scenario folder into a Scenario and a list of everything wrong with
 * them. ReadScenarioFolder loads the files and hands their texts to ReadScenarioTexts, which also
 * works on texts that never were on disk. That one parses the map and rosters, marks unused slots
 * empty, applies the ini and runs CheckScenario last, on the finished values. Problems are
 * appended to the caller's list, which is not cleared first, and ProblemLine makes one of them
 * readable.
 */
#include "scenario_folder.h"

#include <cctype>
#include <cstdint>
#include <filesystem>

#include "data_file.h"
#include "platform/host_files.h"
#include "scenario_check.h"

namespace {

// The fields of one entry as ReadRoster takes them, from x to spell; the two must change together.
constexpr int kTokensPerEntry = 13;

std::string InFolder(const std::string& folder, const char* file) {
    return folder.empty() ? std::string(file) : folder + "/" + file;
}

// Entries a roster's tokens start, so that a roster of fewer than 8 is a smaller side; more
// than 8 are read as 8 and the reader says what it left.
int EntriesIn(const std::string& text) {
    // A token is counted at its first character, where text follows a space or the beginning.
    int tokens = 0;
    bool inToken = false;
    for (char c : text) {
        const bool space = std::isspace(static_cast<unsigned char>(c)) != 0;
        if (!space && !inToken) ++tokens;
        inToken = !space;
    }
    // Rounds up, so an unfinished last entry still counts and gets read: 27 tokens give (27 + 12)
    // / 13 = 3 entries. No tokens give 0, which CheckScenario reports as a side without
    // characters.
    const int entries = (tokens + kTokensPerEntry - 1) / kTokensPerEntry;
    return entries < ROSTER_SIZE ? entries : ROSTER_SIZE;
}

bool Showable(const std::string& text) {
    for (unsigned char c : text) {
        if (c < 0x20 || c > 0x7e) return false;
    }
    return true;
}

// Also drops the carriage return that a file with Windows line ends leaves on each row. Text of
// nothing but spaces comes back empty.
std::string Trimmed(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    return text.substr(begin, end - begin);
}

// A generator's seed: decimal digits only, within 64 bits.
bool ReadSeed(const std::string& text, uint64_t* seed) {
    // The largest 64-bit value has 20 digits, so longer texts are refused, even those with leading
    // zeros.
    if (text.empty() || text.size() > 20) return false;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        // Tests before multiplying, since unsigned arithmetic would wrap silently. After
        // 1844674407370955161 a digit 5 still fits, as the limit is that same number, but for a 6
        // the limit is one lower and the seed is refused.
        if (value > (UINT64_MAX - digit) / 10) return false;
        value = value * 10 + digit;
    }
    *seed = value;
    return true;
}

// title=, description= and seed= (a generated scenario's), one a line; blank lines and lines
// starting with # or ; are comments. Anything else is a problem, so that a typing mistake is not
// silently ignored.
void ReadIni(const std::string& file, const std::string& text, Scenario* scenario,
             std::vector<ScenarioProblem>* problems) {
    size_t start = 0;
    for (int line = 1; start < text.size(); ++line) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string row = Trimmed(text.substr(start, end - start));
        // Moved on before any continue below, so a skipped or faulty row cannot be read again.
        start = end + 1;
        if (row.empty() || row[0] == '#' || row[0] == ';') continue;
        const size_t equals = row.find('=');
        // Without an equals sign this takes the whole row, so a bare "title" looks like a known
        // key; the test below therefore asks for the sign too.
        const std::string key = Trimmed(row.substr(0, equals));
        const bool known = key == "title" || key == "description" || key == "seed";
        if (equals == std::string::npos || !known) {
            problems->push_back({file, line, "not title=..., description=... or seed=..."});
            continue;
        }
        // Only the first equals sign divides the row, so a title may contain others.
        const std::string value = Trimmed(row.substr(equals + 1));
        if (key == "seed") {
            if (!ReadSeed(value, &scenario->seed)) {
                problems->push_back(
                    {file, line, "the seed must be a whole number from 0 to 18446744073709551615"});
                continue;
            }
            scenario->generated = true;
            continue;
        }
        const size_t most = key == "title" ? SCENARIO_TITLE_MAX : SCENARIO_DESCRIPTION_MAX;
        if (value.size() > most || !Showable(value)) {
            problems->push_back({file, line,
                                 "the " + key + " must be at most " + std::to_string(most) +
                                     " printable ASCII characters"});
            // The text held so far stays, which for a title is the scenario's name unless an
            // earlier row set it.
            continue;
        }
        (key == "title" ? scenario->title : scenario->description) = value;
    }
}

// Passes on the warnings alone; the readers are given texts already in memory here, so read and
// cause are not consulted.
void Take(const DataFileReport& report, std::vector<ScenarioProblem>* problems) {
    problems->insert(problems->end(), report.warnings.begin(), report.warnings.end());
}

}  // namespace

void ReadScenarioTexts(const std::string& name, const std::string& folder,
                       const ScenarioTexts& texts, Scenario* scenario,
                       std::vector<ScenarioProblem>* problems) {
    *scenario = Scenario{};
    scenario->name = name;
    // Stands in until the ini, read further down, gives a title of its own.
    scenario->title = name;
    scenario->mapFile = InFolder(folder, SCENARIO_MAP_FILE);
    Take(ReadMap(scenario->mapFile.c_str(), scenario->terrain, &texts.map), problems);
    for (Side side : {FRIENDLY, ENEMY}) {
        std::string& file = scenario->rosterFiles[side];
        file = InFolder(folder, SCENARIO_ROSTER_FILES[side]);
        // Must come before ReadRoster, which is told how many entries to fill.
        const int size = EntriesIn(texts.rosters[side]);
        scenario->sideSize[side] = size;
        Take(ReadRoster(file.c_str(), scenario->characters[side], size, &texts.rosters[side]),
             problems);
        // The slots after the side's characters are empty, as a fallen character's are.
        for (int i = size; i < ROSTER_SIZE; ++i) {
            ScenarioCharacter& empty = scenario->characters[side][i];
            empty = ScenarioCharacter{};
            // Off the map, so that no tile counts as held by an empty slot.
            empty.unit.x = empty.unit.y = -1;
            empty.unit.removed = true;
        }
    }
    if (!texts.ini.empty())
        ReadIni(InFolder(folder, SCENARIO_INI_FILE), texts.ini, scenario, problems);
    const ScenarioCharacter& first = scenario->characters[FRIENDLY][0];
    // When the first character is missing or off the map, the cursor keeps its default of column
    // 0, row 0.
    if (scenario->sideSize[FRIENDLY] > 0 && OnMap(first.unit.x, first.unit.y)) {
        scenario->cursorColumn = first.unit.x;
        scenario->cursorRow = first.unit.y;
    }
    const std::vector<ScenarioProblem> checked = CheckScenario(*scenario);
    problems->insert(problems->end(), checked.begin(), checked.end());
}

void ReadScenarioFolder(const std::string& name, const std::string& folder, Scenario* scenario,
                        std::vector<ScenarioProblem>* problems) {
    ScenarioTexts texts;
    std::string* into[3] = {&texts.map, &texts.rosters[FRIENDLY], &texts.rosters[ENEMY]};
    const char* files[3] = {SCENARIO_MAP_FILE, SCENARIO_ROSTER_FILES[FRIENDLY],
                            SCENARIO_ROSTER_FILES[ENEMY]};
    bool complete = true;
    // Goes on after a failure, so one reading names every required file that cannot be read.
    for (int i = 0; i < 3; ++i) {
        const std::string path = InFolder(folder, files[i]);
        std::string cause;
        if (!platform::ReadRegularFile(path.c_str(), DATA_FILE_MAX_BYTES, into[i], &cause)) {
            problems->push_back({path, 0, cause});
            complete = false;
        }
    }
    const std::string ini = InFolder(folder, SCENARIO_INI_FILE);
    std::error_code missing;
    // The error_code form does not throw; if the lookup itself fails, the ini is treated as
    // absent.
    if (std::filesystem::exists(ini, missing)) {
        std::string cause;
        if (!platform::ReadRegularFile(ini.c_str(), DATA_FILE_MAX_BYTES, &texts.ini, &cause)) {
            // Leaves complete as it is: the map and rosters are still read and checked without a
            // readable ini.
            problems->push_back({ini, 0, cause});
        }
    }
    // Parsing stops here, as missing texts would only add problems that follow from the first. The
    // scenario is reset so that nothing of its former content remains, but it keeps a name to be
    // listed by.
    if (!complete) {
        *scenario = Scenario{};
        scenario->name = scenario->title = name;
        return;
    }
    ReadScenarioTexts(name, folder, texts, scenario, problems);
}

std::string ProblemLine(const ScenarioProblem& problem) {
    std::string line = platform::HostPath(problem.file.c_str());
    if (problem.line > 0) line += ":" + std::to_string(problem.line);
    return line + ": " + problem.text;
}
