// The game folder after a build: both maps, the four rosters and every picture the game names,
// at the size and in the layout the game's reader understands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#if __has_include("tiff_loader.h")
#include "pixel_format.h"
#include "platform/headless_platform.h"
#include "tiff_loader.h"
// Set together with the three headers above, so the loader test at the end is compiled just where
// they can be found; the plain parse of the pictures runs either way.
#define VALDREN_HAVE_TIFF_LOADER 1
#endif

namespace {

const std::string kGame = VALDREN_GAME_DIR;

// A map and the two rosters that stand on it. The pairing matters: the roster test checks both
// rosters against this map's codes and lets no two characters share a tile.
struct Scenario {
    const char* map;
    const char* rosters[2];
};

const Scenario kScenarios[] = {
    {"maps/boommap.txt", {"chars/boomfriendly.txt", "chars/boomenemy.txt"}},
    {"maps/newmap.txt", {"chars/friendly.txt", "chars/enemy.txt"}},
};

// Splits at white space, so line breaks are lost. A file that cannot be opened gives an empty list
// and no error; callers notice by the number of tokens.
std::vector<std::string> Tokens(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> tokens;
    for (std::string t; in >> t;) tokens.push_back(t);
    return tokens;
}

// The whole token has to be a number: for "12a" stoi stops after 2 of 3 characters, so the result
// is false although value already holds 12.
bool IsInteger(const std::string& t, int& value) {
    size_t used = 0;
    try {
        value = std::stoi(t, &used);
    } catch (...) {
        // stoi throws when there is no leading number or it does not fit an int; value then keeps
        // what it had.
        return false;
    }
    return used == t.size();
}

// Terrain codes by (column, row), read in the file's order: row 0 left to right first.
std::vector<int> ReadMap(const std::string& path) {
    std::vector<int> codes;
    for (const std::string& t : Tokens(path)) {
        int v = -1;
        // One bad token empties the whole result, so the callers' check for 225 codes fails
        // instead of later codes being read at shifted places.
        if (!IsInteger(t, v)) return {};
        codes.push_back(v);
    }
    return codes;
}

// One character, with the fields in the order of the 13 tokens: position, three texts, then eight
// numbers.
struct Entry {
    int x = 0, y = 0;
    std::string name, base, title;
    int hp = 0, mp = 0, attack = 0, defense = 0, skill = 0, move = 0, range = 0, spell = 0;
};

// Exactly 8 entries of 13 tokens, integers where the game reads integers.
bool ReadRoster(const std::string& path, std::vector<Entry>& out, std::string& why) {
    const std::vector<std::string> t = Tokens(path);
    // Checked before anything is indexed: the last token read below is t[7 * 13 + 12], which is
    // t[103]. A text with a space in it would count as two tokens and fail here.
    if (t.size() != 8 * 13) {
        why = "holds " + std::to_string(t.size()) + " tokens, not 104";
        return false;
    }
    for (size_t i = 0; i < 8; ++i) {
        const std::string* f = &t[i * 13];
        Entry e;
        // The order must match tokens 5 to 12 of the entry, since the loop below fills ints[k]
        // from f[5 + k].
        int* ints[] = {&e.hp, &e.mp, &e.attack, &e.defense, &e.skill, &e.move, &e.range, &e.spell};
        bool ok = IsInteger(f[0], e.x) && IsInteger(f[1], e.y);
        for (int k = 0; k < 8; ++k) ok = ok && IsInteger(f[5 + k], *ints[k]);
        if (!ok) {
            // Entries before the bad one are already in out when this returns false.
            why = "entry " + std::to_string(i) + " has a text where a number belongs";
            return false;
        }
        e.name = f[2];
        e.base = f[3];
        e.title = f[4];
        out.push_back(e);
    }
    return true;
}

TEST(AssetsTest, MapsHold225TerrainCodesOneRowPerLine) {
    for (const Scenario& s : kScenarios) {
        SCOPED_TRACE(s.map);
        const std::vector<int> codes = ReadMap(kGame + "/" + s.map);
        ASSERT_EQ(codes.size(), 225u);
        for (int c : codes) EXPECT_TRUE(c >= 0 && c <= 5) << c;
        // Read a second time by lines, because the token list cannot tell 15 rows of 15 from rows
        // of 14 and 16 that also add up to 225.
        std::ifstream in(kGame + "/" + s.map);
        int lines = 0;
        for (std::string line; std::getline(in, line);) {
            std::istringstream row(line);
            int n = 0;
            for (std::string t; row >> t;) ++n;
            // Blank lines are neither checked nor counted, so the number in the message is that of
            // the map row, from 0.
            if (n == 0) continue;
            EXPECT_EQ(n, 15) << "line " << lines;
            ++lines;
        }
        EXPECT_EQ(lines, 15);
    }
}

TEST(AssetsTest, RostersParseAndStandOnFreePassableTiles) {
    for (const Scenario& s : kScenarios) {
        const std::vector<int> codes = ReadMap(kGame + "/" + s.map);
        ASSERT_EQ(codes.size(), 225u) << s.map;
        // Declared outside the roster loop, so a character standing on a tile of the other side is
        // found as well.
        std::set<std::pair<int, int>> taken;
        for (const char* roster : s.rosters) {
            SCOPED_TRACE(roster);
            std::vector<Entry> entries;
            std::string why;
            ASSERT_TRUE(ReadRoster(kGame + "/" + roster, entries, why)) << why;
            // Begun anew for each roster: each side needs its own casters of spells 1 to 5. Spell
            // 0 is allowed but not asked for.
            std::set<int> spells;
            for (const Entry& e : entries) {
                SCOPED_TRACE(e.name);
                // An ASSERT because the next line indexes with these values; at most 14 * 15 + 14
                // = 224, the last code.
                ASSERT_TRUE(e.x >= 0 && e.x < 15 && e.y >= 0 && e.y < 15);
                // Codes lie row after row: column 3 of row 2 is codes[33].
                const int code = codes[e.y * 15 + e.x];
                EXPECT_TRUE(code != 2 && code != 4) << "stands on terrain " << code;
                EXPECT_TRUE(taken.insert({e.x, e.y}).second) << "shares its tile";
                for (const std::string* text : {&e.name, &e.base, &e.title})
                    EXPECT_LE(text->size(), 19u) << *text;
                EXPECT_GT(e.hp, 0);
                EXPECT_GE(e.mp, 0);
                EXPECT_GE(e.move, 1);
                EXPECT_GE(e.range, 1);
                EXPECT_TRUE(e.spell >= 0 && e.spell <= 5) << e.spell;
                spells.insert(e.spell);
            }
            for (int spell = 1; spell <= 5; ++spell) EXPECT_TRUE(spells.count(spell)) << "no caster of spell " << spell;
        }
    }
}

// ---- pictures ---------------------------------------------------------------------------

struct Expected {
    std::string path;  // under images/
    int width, height;
    // Decides between four samples with alpha and three without in CheckLayout, and between
    // DRAW_MASKED and DRAW_SOLID in the loader test.
    bool masked;
};

// Every picture the game loads, from its own tables of names: terrain, cursor and markers,
// overlays, menus, panel and help background, banners, font, animation frames, and the six
// pictures of every picture base that a roster names.
std::vector<Expected> ExpectedPictures() {
    std::vector<Expected> e = {
        {"grass.tif", 60, 60, false},    {"dirt.tif", 60, 60, false},     {"tree.tif", 60, 108, true},
        {"shore.tif", 60, 60, false},    {"water.tif", 60, 60, false},    {"road.tif", 60, 60, false},
        {"cursor_2.tif", 60, 60, true},  {"point.tif", 60, 60, true},     {"cross.tif", 60, 60, true},
        {"lineh.tif", 60, 60, true},     {"linev.tif", 60, 60, true},     {"bigcross.tif", 60, 60, true},
        {"circle.tif", 60, 60, true},    {"splat.tif", 60, 60, true},     {"range_3.tif", 60, 60, true},
        {"attack.tif", 60, 60, true},    {"spell.tif", 60, 60, true},     {"menu_bg.tif", 120, 80, false},
        {"menu_sel.tif", 120, 20, false}, {"menu_na.tif", 120, 20, false}, {"deepwater.tif", 60, 60, false},
        {"playerturn.tif", 320, 120, true}, {"enemyturn.tif", 320, 120, true},
    };
    const char* named[] = {"space", "period", "comma", "bang",  "question", "dollar", "parenl",
                           "parenr", "quote", "hyphen", "colon", "percent", "slash", "apos"};
    for (const char* n : named) e.push_back({std::string("font/") + n + ".tif", 15, 20, true});
    // Capitals have the letter doubled, "AA.tif" beside "a.tif", which keeps the two apart where
    // file names ignore case.
    for (char c = 'A'; c <= 'Z'; ++c) e.push_back({std::string("font/") + c + c + ".tif", 15, 20, true});
    for (char c = 'a'; c <= 'z'; ++c) e.push_back({std::string("font/") + c + ".tif", 15, 20, true});
    // Each digit has two pictures, such as "7.tif" and "77.tif": with 14 named signs and 52
    // letters that makes 86.
    for (char c = '0'; c <= '9'; ++c) {
        e.push_back({std::string("font/") + c + ".tif", 15, 20, true});
        e.push_back({std::string("font/") + c + c + ".tif", 15, 20, true});
    }
    char name[40];
    for (int i = 0; i <= 16; ++i) {
        std::snprintf(name, sizeof name, "anim/slash%02d.tif", i);
        e.push_back({name, 60, 60, true});
    }
    for (int i = 0; i <= 7; ++i) {
        std::snprintf(name, sizeof name, "anim/explosion%02d.tif", i);
        e.push_back({name, 180, 180, true});
    }
    // A set, so a base used by several characters adds its six pictures once.
    std::set<std::string> bases;
    for (const Scenario& s : kScenarios)
        for (const char* roster : s.rosters) {
            std::vector<Entry> entries;
            std::string why;
            // A roster that does not parse is no failure here; the roster test gives the reason,
            // and the picture count can come out short.
            if (ReadRoster(kGame + "/" + roster, entries, why))
                for (const Entry& r : entries) bases.insert(r.base);
        }
    for (const std::string& b : bases) {
        for (const char* suffix : {"_d", "_l", "_u", "_r", "_e"})
            e.push_back({"chars/" + b + suffix + ".tif", 60, 60, true});
        e.push_back({"chars/" + b + "_p.tif", 160, 180, false});
    }
    return e;
}

// The directory as raw numbers. Where a tag has several values, tags holds their offset into bytes
// and counts tells how many there are. An empty problem means the parse found nothing wrong.
struct TiffInfo {
    std::map<uint16_t, uint32_t> tags;  // value, or offset of an array
    std::map<uint16_t, uint32_t> counts;
    std::vector<uint8_t> bytes;
    std::string problem;
};

// Reads size bytes, lowest first, by starting from the highest: 2A 00 gives 42. The caller has to
// keep at + size within b.
uint32_t Le(const std::vector<uint8_t>& b, size_t at, int size) {
    uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i) v = (v << 8) | b[at + i];
    return v;
}

// A plain parse of the Intel-order header and first directory.
TiffInfo ParseTiff(const std::string& path) {
    TiffInfo info;
    std::ifstream in(path, std::ios::binary);
    info.bytes.assign(std::istreambuf_iterator<char>(in), {});
    const auto& b = info.bytes;
    if (b.size() < 8 || b[0] != 'I' || b[1] != 'I' || Le(b, 2, 2) != 42) {
        info.problem = "not an Intel-order TIFF file";
        return info;
    }
    const uint32_t ifd = Le(b, 4, 4);
    if (ifd + 2 > b.size()) {
        info.problem = "directory outside the file";
        return info;
    }
    const uint32_t count = Le(b, ifd, 2);
    // Two bytes of count, 12 for each entry and four for the offset of the next directory: 14
    // entries take 174 bytes.
    if (ifd + 2 + count * 12 + 4 > b.size()) {
        info.problem = "directory runs past the end";
        return info;
    }
    uint32_t previous = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t at = ifd + 2 + i * 12;
        const uint16_t tag = Le(b, at, 2), type = Le(b, at + 2, 2);
        const uint32_t n = Le(b, at + 4, 4);
        // A repeated tag counts as out of order too. The parse goes on, and the later entry
        // replaces the earlier one.
        if (tag <= previous) info.problem = "tags out of ascending order";
        previous = tag;
        info.counts[tag] = n;
        // Type 3 is a 16-bit value; a single one fills just the first two bytes of the four-byte
        // field. Otherwise the whole field is taken, as a value or an offset.
        info.tags[tag] = (type == 3 && n == 1) ? Le(b, at + 8, 2) : Le(b, at + 8, 4);
    }
    if (Le(b, ifd + 2 + count * 12, 4) != 0) info.problem = "more than one picture";
    return info;
}

// A failed ASSERT leaves this function but not the calling test, whose loop goes on to the next
// picture.
void CheckLayout(const Expected& want, const TiffInfo& t) {
    ASSERT_TRUE(t.problem.empty()) << t.problem;
    // Has to come first, because at() below throws for a tag that is not there.
    for (uint16_t tag : {256, 257, 258, 259, 262, 273, 277, 278})
        ASSERT_TRUE(t.tags.count(tag)) << "no tag " << tag;
    EXPECT_EQ(t.tags.at(256), static_cast<uint32_t>(want.width));
    EXPECT_EQ(t.tags.at(257), static_cast<uint32_t>(want.height));
    EXPECT_EQ(t.tags.at(259), 1u) << "compressed";
    EXPECT_EQ(t.tags.at(262), 2u) << "not RGB";
    const uint32_t samples = t.tags.at(277);
    // A masked picture carries alpha so that its black outline stays opaque.
    EXPECT_EQ(samples, want.masked ? 4u : 3u);
    EXPECT_EQ(t.tags.count(338), want.masked ? 1u : 0u);
    ASSERT_EQ(t.counts.at(258), samples);
    // Three or four 16-bit depths do not fit the four-byte field, so tag 258 holds the offset of
    // an array, two bytes a sample.
    for (uint32_t i = 0; i < samples; ++i) EXPECT_EQ(Le(t.bytes, t.tags.at(258) + i * 2, 2), 8u);
    // With a single strip, tag 273 is the offset of the pixels themselves, as the lines below use
    // it, and not of a list of strips.
    ASSERT_GE(t.tags.at(278), static_cast<uint32_t>(want.height)) << "more than one strip";
    // For a masked 60 by 60 picture the pixels take 4 * 60 * 60 = 14400 bytes from the strip's
    // start.
    const uint64_t end = t.tags.at(273) + uint64_t{samples} * want.width * want.height;
    ASSERT_LE(end, t.bytes.size()) << "pixel data runs past the end";
    if (want.masked) {
        size_t clear = 0, solid = 0;
        // Alpha is the fourth byte of a pixel, hence the start at 3 and the step of 4; a value
        // other than 0 counts as solid.
        for (uint64_t at = t.tags.at(273) + 3; at < end; at += 4) (t.bytes[at] ? solid : clear)++;
        EXPECT_GT(clear, 0u) << "nothing of the ground shows through";
        if (want.path != "font/space.tif") {  // the one blank glyph
            EXPECT_GT(solid, 0u) << "draws nothing";
        }
    }
}

TEST(AssetsTest, EveryPictureTheGameNamesIsThereAtItsSize) {
    const std::vector<Expected> pictures = ExpectedPictures();
    // 23 fixed pictures, 86 font pictures, 25 frames, and six for each of the 20 picture bases.
    EXPECT_EQ(pictures.size(), 23u + 86u + 25u + 6u * 20u);
    for (const Expected& want : pictures) {
        SCOPED_TRACE(want.path);
        CheckLayout(want, ParseTiff(kGame + "/images/" + want.path));
    }
}

#ifdef VALDREN_HAVE_TIFF_LOADER
// The game's own reader takes every picture without a message box, at the expected size; the
// masked ones come out colour-keyed from their alpha. The pictures are opened as the game
// opens them, by their names in the game folder (here the test's working directory, with the
// pictures linked in): the engine's file names are short, and a build folder may be anywhere.
TEST(AssetsTest, TheGamesReaderLoadsEveryPicture) {
    // Throws if the working directory already has an "images", so the test needs a fresh one.
    std::filesystem::create_directory_symlink(kGame + "/images", "images");
    platform::HeadlessPlatform host;
    platform::SetHost(&host);
    SetPixelFormat(0xF800, 0x07E0, 0x001F);
    TiffLoader loader;
    for (const Expected& want : ExpectedPictures()) {
        SCOPED_TRACE(want.path);
        // "font/AA.tif" becomes "images\font\AA.tif".
        std::string name = "images\\" + want.path;
        std::replace(name.begin(), name.end(), '/', '\\');
        Image image;
        loader.Load(name.c_str(), &image, want.masked ? DRAW_MASKED : DRAW_SOLID);
        EXPECT_EQ(image.width, want.width);
        EXPECT_EQ(image.height, want.height);
        // Compared both ways: a solid picture that comes out colour-keyed fails as well.
        EXPECT_EQ((image.format & IMAGE_COLORKEY) != 0, want.masked);
    }
    EXPECT_TRUE(host.messageBoxes.empty());
    // The host is a local of this test, so the pointer to it must be taken back before it goes out
    // of scope.
    platform::SetHost(nullptr);
}
#endif

}  // namespace
