// libFuzzer target for a scenario folder's files: the input split at its first three zero bytes
// into map.txt, friendly.txt, enemy.txt and scenario.ini, read by the game's own scenario reader
// and checked, without playing. Whatever the bytes, a scenario read without a problem must be
// one the game can play as it stands: characters on passable tiles of the map, one to a tile,
// values within the format, a map of terrain codes, and a title it can show.
// Every problem must name one of the four files.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "scenario_check.h"
#include "scenario_folder.h"
#include "scenario_write.h"
#include "terrain.h"

namespace {

void CheckPlayable(const Scenario& s) {
    for (int32_t code : s.terrain) FUZZ_CHECK(code >= 0 && code <= SCENARIO_MAX_TERRAIN);
    FUZZ_CHECK(s.title.size() <= SCENARIO_TITLE_MAX);
    FUZZ_CHECK(s.description.size() <= SCENARIO_DESCRIPTION_MAX);
    bool held[MAP_CELLS] = {};
    for (Side side : {FRIENDLY, ENEMY}) {
        FUZZ_CHECK(s.sideSize[side] >= 1 && s.sideSize[side] <= ROSTER_SIZE);
        for (int i = 0; i < ROSTER_SIZE; ++i) {
            const rules::Unit& u = s.characters[side][i].unit;
            if (i >= s.sideSize[side]) {
                FUZZ_CHECK(u.removed && u.x == -1 && u.y == -1);
                continue;
            }
            FUZZ_CHECK(OnMap(u.x, u.y) && Passable(s.terrain[Cell(u.x, u.y)]));
            FUZZ_CHECK(!held[Cell(u.x, u.y)]);
            held[Cell(u.x, u.y)] = true;
            FUZZ_CHECK(u.hp == u.maxHp && u.hp >= 1 && u.hp <= SCENARIO_MAX_POINTS);
            FUZZ_CHECK(u.attackRange >= 1 && u.attackRange <= SCENARIO_MAX_RANGE);
            FUZZ_CHECK(u.spell >= 0 && u.spell <= SCENARIO_MAX_SPELL);
            FUZZ_CHECK(s.characters[side][i].picture[0] != '\0');
        }
    }
}

// A playable scenario written out and read again is the same scenario (its entries' lines
// aside: the writer puts one a line).
void CheckRewritten(const Scenario& s) {
    FUZZ_CHECK(UnwritableReason(s).empty());
    ScenarioTexts texts;
    texts.map = MapText(s);
    texts.rosters[FRIENDLY] = RosterText(s, FRIENDLY);
    texts.rosters[ENEMY] = RosterText(s, ENEMY);
    texts.ini = ScenarioIniText(s);
    Scenario back;
    std::vector<ScenarioProblem> problems;
    ReadScenarioTexts(s.name, "fuzz", texts, &back, &problems);
    FUZZ_CHECK(problems.empty());
    FUZZ_CHECK(std::equal(s.terrain, s.terrain + MAP_CELLS, back.terrain));
    FUZZ_CHECK(back.title == s.title && back.description == s.description);
    FUZZ_CHECK(back.generated == s.generated && back.seed == s.seed);
    FUZZ_CHECK(back.cursorColumn == s.cursorColumn && back.cursorRow == s.cursorRow);
    for (Side side : {FRIENDLY, ENEMY}) {
        FUZZ_CHECK(back.sideSize[side] == s.sideSize[side]);
        for (int i = 0; i < ROSTER_SIZE; ++i) {
            const ScenarioCharacter &a = s.characters[side][i], &b = back.characters[side][i];
            FUZZ_CHECK(a.unit == b.unit);
            FUZZ_CHECK(std::string(a.name) == b.name && std::string(a.picture) == b.picture &&
                       std::string(a.title) == b.title);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    ScenarioTexts texts;
    std::string* parts[4] = {&texts.map, &texts.rosters[FRIENDLY], &texts.rosters[ENEMY],
                             &texts.ini};
    size_t start = 0;
    for (int i = 0; i < 4 && start <= input.size(); ++i) {
        const size_t end = i == 3 ? input.size() : std::min(input.find('\0', start), input.size());
        *parts[i] = input.substr(start, end - start);
        start = end + 1;
    }
    Scenario scenario;
    std::vector<ScenarioProblem> problems;
    ReadScenarioTexts("fuzz", "fuzz", texts, &scenario, &problems);
    for (const ScenarioProblem& p : problems) {
        FUZZ_CHECK(p.file == "fuzz/map.txt" || p.file == "fuzz/friendly.txt" ||
                   p.file == "fuzz/enemy.txt" || p.file == "fuzz/scenario.ini");
        FUZZ_CHECK(!p.text.empty());
    }
    if (problems.empty()) {
        CheckPlayable(scenario);
        CheckRewritten(scenario);
    }
    return 0;
}
