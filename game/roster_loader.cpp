#include <cstdio>

#include "data_file.h"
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

void ReadEntry(DataFile& file, int32_t (&ints)[INT_FIELDS], Texts& texts) {
    file.ReadInt(ints[X]);
    file.ReadInt(ints[Y]);
    file.ReadText(texts.name, sizeof texts.name);
    file.ReadText(texts.picture, sizeof texts.picture);
    file.ReadText(texts.title, sizeof texts.title);
    for (int field = HP; field < INT_FIELDS; ++field) file.ReadInt(ints[field]);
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

void LoadRoster(const char* fileName, Character* roster, int count) {
    DataFile file(fileName);
    TiffLoader loader;
    int32_t ints[INT_FIELDS] = {};
    for (int i = 0; i < count; ++i) {
        Texts texts;
        ReadEntry(file, ints, texts);
        LoadPictures(loader, texts.picture, roster[i].pictures);
        Fill(roster[i], ints, texts);
    }
}
