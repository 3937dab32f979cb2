#include <cstdio>
#include <string>

#include "data_file.h"
#include "file_notes.h"
#include "roster.h"
#include "tiff_loader.h"

namespace {

// The six pictures of a character, by picture index, from its picture base name.
struct PictureFile {
    const char* pattern;
    uint8_t purpose;
};
constexpr PictureFile kPictureFiles[6] = {
    {"images\\chars\\%s_d.tif", DRAW_MASKED}, {"images\\chars\\%s_l.tif", DRAW_MASKED},
    {"images\\chars\\%s_u.tif", DRAW_MASKED}, {"images\\chars\\%s_r.tif", DRAW_MASKED},
    {"images\\chars\\%s_e.tif", DRAW_MASKED}, {"images\\chars\\%s_p.tif", DRAW_SOLID},
};

// The integer fields of an entry in file order. A field that cannot be read keeps the value
// the previous entry of the same load gave it, so they live across entries.
enum IntField { X, Y, HP, MP, ATTACK, DEFENSE, SKILL, MOVE_RANGE, ATTACK_RANGE, SPELL, INT_FIELDS };

// The text fields; each entry starts them empty.
struct Texts {
    char name[CHARACTER_TEXT_SIZE] = {};
    char picture[CHARACTER_TEXT_SIZE] = {};
    char title[CHARACTER_TEXT_SIZE] = {};
};

// The 13 tokens of an entry in file order: an integer field, or a text field.
struct Field {
    const char* name;
    IntField number;
    char (Texts::*text)[CHARACTER_TEXT_SIZE];
};
constexpr Field kFields[] = {
    {"x", X, nullptr},
    {"y", Y, nullptr},
    {"name", INT_FIELDS, &Texts::name},
    {"picture", INT_FIELDS, &Texts::picture},
    {"title", INT_FIELDS, &Texts::title},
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
void WarnUnread(DataFile& file, int entry, int count, const Field& f, int32_t value) {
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

void ReadEntry(DataFile& file, int entry, int count, int32_t (&ints)[INT_FIELDS], Texts& texts) {
    for (const Field& f : kFields) {
        const bool read = f.text ? file.ReadText(texts.*f.text, sizeof(texts.*f.text))
                                 : file.ReadInt(ints[f.number]);
        if (!read) WarnUnread(file, entry, count, f, f.text ? 0 : ints[f.number]);
    }
}

void LoadPictures(TiffLoader& loader, const char* base, Image (&pictures)[6]) {
    for (int i = 0; i < 6; ++i) {
        char path[64];
        std::snprintf(path, sizeof path, kPictureFiles[i].pattern, base);
        loader.Load(path, &pictures[i], kPictureFiles[i].purpose);
    }
}

void Fill(Character& c, const int32_t (&ints)[INT_FIELDS], const Texts& texts) {
    c.PlaceAt(ints[X], ints[Y]);
    c.facing = 0;
    c.frameCounter = 0;
    std::snprintf(c.name, sizeof c.name, "%s", texts.name);
    std::snprintf(c.title, sizeof c.title, "%s", texts.title);
    c.hp = c.maxHp = ints[HP];
    c.mp = c.maxMp = ints[MP];
    c.attack = ints[ATTACK];
    c.defense = ints[DEFENSE];
    c.skill = ints[SKILL];
    c.moveRange = ints[MOVE_RANGE];
    c.attackRange = ints[ATTACK_RANGE];
    c.spell = ints[SPELL];
    c.done = false;
    c.removed = false;
}

}  // namespace

void LoadRoster(const char* fileName, Character* roster, int count, int* entryLines) {
    DataFile file(fileName);
    TiffLoader loader;
    int32_t ints[INT_FIELDS] = {};
    for (int i = 0; i < count; ++i) {
        if (entryLines) entryLines[i] = file.NextLine();
        Texts texts;
        ReadEntry(file, i + 1, count, ints, texts);
        LoadPictures(loader, texts.picture, roster[i].pictures);
        Fill(roster[i], ints, texts);
    }
    if (count > 0 && !file.AtEnd()) {
        file.WarnOnce(file.Quoted() + " and everything after it are more than the " +
                      std::to_string(count) + " entries of a roster; ignored");
    }
}

void WarnTilesHeldTwice(const RosterOrigin& friendly, const RosterOrigin& enemy) {
    const RosterOrigin* sides[2] = {&friendly, &enemy};
    for (int s = 0; s < 2; ++s) {
        for (int i = 0; i < ROSTER_SIZE; ++i) {
            const Character& c = (*sides[s]->roster)[i];
            if (!OnMap(c.x, c.y)) continue;
            // The first earlier entry on the same tile, the own roster's before the other's.
            for (int t = 0; t <= s; ++t) {
                const int before = t == s ? i : ROSTER_SIZE;
                int holder = -1;
                for (int j = 0; j < before && holder < 0; ++j) {
                    const Character& o = (*sides[t]->roster)[j];
                    if (o.x == c.x && o.y == c.y) holder = j;
                }
                if (holder < 0) continue;
                std::string by = "entry " + std::to_string(holder + 1);
                if (t != s) by += " of " + NotedPath(sides[t]->fileName);
                NoteFileLine(sides[s]->fileName, sides[s]->entryLines[i],
                             "entry " + std::to_string(i + 1) + " stands on column " +
                                 std::to_string(c.x) + ", row " + std::to_string(c.y) +
                                 ", which " + by + " (line " +
                                 std::to_string(sides[t]->entryLines[holder]) +
                                 ") holds too: Enter on that tile reaches only one of them");
                break;
            }
        }
    }
}
