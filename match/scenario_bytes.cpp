/*
 * Turns a scenario into a flat run of bytes and back. Writer and reader go through the same fields
 * in the same order, with no tags between them, so a change to one needs the same change in the
 * other. Reading gathers failures in the reader, and the result counts only if none was noted by
 * the end, after the scenario has passed the playability check.
 */
#include "scenario_bytes.h"

#include "scenario_check.h"
#include "scenario_folder.h"

namespace {

constexpr size_t kNameMax = 40;

// The names a held scenario's files have in messages about it.
void NameFiles(Scenario* s) {
    const std::string where = "scenario " + s->name + ": ";
    s->mapFile = where + SCENARIO_MAP_FILE;
    for (Side side : {FRIENDLY, ENEMY}) s->rosterFiles[side] = where + SCENARIO_ROSTER_FILES[side];
}

void ReadCharacter(bytes::Reader& in, ScenarioCharacter* c) {
    rules::Unit& u = c->unit;
    u.x = in.U8();
    u.y = in.U8();
    // The limit is one byte less than the array holds, which leaves room for the terminator that
    // copy does not write.
    for (char* text : {c->name, c->picture, c->title}) {
        const std::string read = in.Text(CHARACTER_TEXT_SIZE - 1, "a character's text");
        read.copy(text, read.size());
        text[read.size()] = '\0';
    }
    for (int32_t* v : {&u.hp, &u.mp, &u.attack, &u.defense, &u.skill}) {
        const uint64_t read = in.Varint();
        // The limit is tested on the 64-bit value, since the cast alone could make a huge number
        // look small: 4294967297 would become 1.
        if (read > static_cast<uint64_t>(SCENARIO_MAX_POINTS))
            in.Fail("a character's value is too large");
        *v = static_cast<int32_t>(read);
    }
    // PutScenario writes only the maximum hp and mp, so a character comes back at full strength:
    // one with 12 of 30 hp is read as 30 of 30.
    u.maxHp = u.hp;
    u.maxMp = u.mp;
    u.moveRange = in.U8();
    u.attackRange = in.U8();
    u.spell = in.U8();
}

}  // namespace

void PutScenario(const Scenario& s, std::string* out) {
    bytes::PutString(s.name, out);
    bytes::PutString(s.title, out);
    bytes::PutString(s.description, out);
    bytes::PutU8(static_cast<uint8_t>(s.cursorColumn), out);
    bytes::PutU8(static_cast<uint8_t>(s.cursorRow), out);
    for (int32_t code : s.terrain) bytes::PutU8(static_cast<uint8_t>(code), out);
    for (Side side : {FRIENDLY, ENEMY}) {
        bytes::PutU8(static_cast<uint8_t>(s.sideSize[side]), out);
        for (int i = 0; i < s.sideSize[side]; ++i) {
            const ScenarioCharacter& c = s.characters[side][i];
            const rules::Unit& u = c.unit;
            bytes::PutU8(static_cast<uint8_t>(u.x), out);
            bytes::PutU8(static_cast<uint8_t>(u.y), out);
            for (const char* text : {c.name, c.picture, c.title}) bytes::PutString(text, out);
            for (int32_t v : {u.maxHp, u.maxMp, u.attack, u.defense, u.skill}) {
                bytes::PutVarint(static_cast<uint64_t>(v), out);
            }
            bytes::PutU8(static_cast<uint8_t>(u.moveRange), out);
            bytes::PutU8(static_cast<uint8_t>(u.attackRange), out);
            bytes::PutU8(static_cast<uint8_t>(u.spell), out);
        }
    }
}

bool ReadScenarioBytes(bytes::Reader& in, Scenario* s) {
    *s = Scenario{};
    s->name = in.Text(kNameMax, "the scenario's name");
    s->title = in.Text(SCENARIO_TITLE_MAX, "the scenario's title");
    s->description = in.Text(SCENARIO_DESCRIPTION_MAX, "the scenario's description");
    s->cursorColumn = in.U8();
    s->cursorRow = in.U8();
    for (int32_t& code : s->terrain) code = in.U8();
    for (Side side : {FRIENDLY, ENEMY}) {
        const uint8_t count = in.U8();
        if (count > ROSTER_SIZE) in.Fail("a side of more than 8 characters");
        // After a bad count the side stays empty and the loop does not run. With a count of 5, the
        // loop reads five characters and marks the remaining slots as removed at (-1,-1).
        s->sideSize[side] = in.Failed() ? 0 : count;
        for (int i = 0; i < ROSTER_SIZE && !in.Failed(); ++i) {
            ScenarioCharacter& c = s->characters[side][i];
            if (i < count) {
                ReadCharacter(in, &c);
                continue;
            }
            c.unit.x = c.unit.y = -1;
            c.unit.removed = true;
        }
    }
    if (in.Failed()) return false;
    if (s->name.empty()) in.Fail("the scenario has no name");
    if (!OnMap(s->cursorColumn, s->cursorRow)) in.Fail("the cursor starts off the map");
    // Set before the check, so that the problems it finds can name this scenario's files.
    NameFiles(s);
    const std::vector<ScenarioProblem> problems = CheckScenario(*s);
    if (!problems.empty())
        in.Fail("scenario " + s->name + " cannot be played: " + problems[0].text);
    return !in.Failed();
}
