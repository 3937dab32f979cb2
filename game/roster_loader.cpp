/*
 * Turns roster entries into characters ready to play: for each one it loads six pictures named
 * after the entry's base name, then copies the unit's values, position and texts. LoadRoster gets
 * its entries from a file and touches only the first count slots, while LoadRosterEntries takes
 * them from memory and sets the whole roster, emptying the slots after count.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "data_reports.h"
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

void LoadPictures(TiffLoader& loader, const char* base, Image (&pictures)[6]) {
    for (int i = 0; i < 6; ++i) {
        // Holds a base name of up to 44 characters; a longer path is cut.
        char path[64];
        std::snprintf(path, sizeof path, kPictureFiles[i].pattern, base);
        loader.Load(path, &pictures[i], kPictureFiles[i].purpose);
    }
}

void Fill(Character& c, const ScenarioCharacter& entry) {
    // Overwrites the unit part alone, so the pictures loaded just before stay.
    static_cast<rules::Unit&>(c) = entry.unit;
    c.PlaceAt(entry.unit.x, entry.unit.y);
    c.facing = 0;
    c.frameCounter = 0;
    std::snprintf(c.name, sizeof c.name, "%s", entry.name);
    std::snprintf(c.title, sizeof c.title, "%s", entry.title);
}

}  // namespace

void LoadRoster(const char* fileName, Character* roster, int count, ScenarioCharacter* entries) {
    // A negative count gives an empty list, and the loop below then does nothing.
    std::vector<ScenarioCharacter> read(static_cast<size_t>(count > 0 ? count : 0));
    UseDataFileReport(fileName, ReadRoster(fileName, read.data(), count));
    TiffLoader loader;
    for (int i = 0; i < count; ++i) {
        LoadPictures(loader, read[i].picture, roster[i].pictures);
        Fill(roster[i], read[i]);
        if (entries) entries[i] = read[i];
    }
}

void LoadRosterEntries(const ScenarioCharacter* entries, int count, Character* roster) {
    TiffLoader loader;
    for (int i = 0; i < ROSTER_SIZE; ++i) {
        if (i < count) {
            LoadPictures(loader, entries[i].picture, roster[i].pictures);
            Fill(roster[i], entries[i]);
            continue;
        }
        // Without this the slot would keep the pictures of the character it held before.
        for (Image& picture : roster[i].pictures) picture.Release();
        Fill(roster[i], ScenarioCharacter{});
        roster[i].name[0] = roster[i].title[0] = '\0';
        // Set after Fill, which has just overwritten the unit's values.
        roster[i].SetRemoved(true);
    }
}
