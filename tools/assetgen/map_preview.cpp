// Review renders of both scenarios, composed the way the game composes a frame: the map with
// its trees, both rosters, a movement overlay, the cursor, and the attribute panel and a menu
// drawn with the font pictures, so that legibility can be judged where it matters.
#include "map_preview.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "contact_sheet.h"
#include "png_writer.h"
#include "scenario_list.h"
#include "shading.h"

namespace {

// stats holds, in the order ReadUnits fills it, hp, mp, attack, defense, skill, move range, attack
// range and spell. Preview reads it by index, so both must change together.
struct Unit {
    int x, y;
    std::string name, base, title;
    int stats[8];
};

// Returns a pointer into the list itself, so it lasts only while the list is left unchanged. A
// path that matches nothing gives null, which Blit skips: a misspelled name leaves a hole in the
// preview and reports no error.
const Canvas* Find(const PictureList& pictures, const std::string& path) {
    for (const Picture& p : pictures)
        if (p.path == path) return &p.canvas;
    return nullptr;
}

// With masked set, source pixels of zero alpha leave dst as it was; otherwise each pixel is
// copied. Nothing is clipped here, although callers pass negative positions for cells scrolled out
// of view, so out-of-range pixels are left to Canvas::Set.
void Blit(Canvas& dst, const Canvas* src, int x, int y, bool masked) {
    if (!src) return;
    for (int sy = 0; sy < src->height(); ++sy)
        for (int sx = 0; sx < src->width(); ++sx) {
            const Color c = src->Get(sx, sy);
            if (!masked || c.a) dst.Set(x + sx, y + sy, As565(Color{c.r, c.g, c.b, 255}));
        }
}

std::string GlyphFile(char c) {
    // Capitals use a doubled letter, so 'A' is font/AA.tif and 'a' is font/a.tif, which stay
    // distinct even where file names ignore case.
    if (c >= 'A' && c <= 'Z') return std::string("font/") + c + c + ".tif";
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return std::string("font/") + c + ".tif";
    const char* names[][2] = {{" ", "space"},    {".", "period"}, {",", "comma"},  {"!", "bang"},
                              {"?", "question"}, {"$", "dollar"}, {"(", "parenl"}, {")", "parenr"},
                              {"\"", "quote"},   {"-", "hyphen"}, {":", "colon"},  {"%", "percent"},
                              {"/", "slash"},    {"`", "apos"}};
    for (auto& n : names)
        if (n[0][0] == c) return std::string("font/") + n[1] + ".tif";
    return "";
}

// Each character takes a fixed cell of 15 pixels, and one without a picture still uses up its
// cell.
void Text(Canvas& dst, const PictureList& pics, const std::string& text, int x, int y) {
    for (size_t i = 0; i < text.size(); ++i)
        Blit(dst, Find(pics, GlyphFile(text[i])), x + static_cast<int>(i) * 15, y, true);
}

// Ends the text one cell short of the right edge of a 720-pixel screen: five characters start at
// 720 - 6 * 15 = 630 and end at 705.
void RightText(Canvas& dst, const PictureList& pics, const std::string& text, int y) {
    Text(dst, pics, text, 720 - (static_cast<int>(text.size()) + 1) * 15, y);
}

// The map as rows (y * 15 + x) and the roster's entries, read by the game's own reader.
bool ReadMapRows(const std::string& path, std::vector<int>& codes) {
    int32_t grid[MAP_CELLS] = {};
    const DataFileReport report = ReadMap(path.c_str(), grid);
    codes.assign(MAP_CELLS, 0);
    for (int x = 0; x < MAP_SIZE; ++x)
        for (int y = 0; y < MAP_SIZE; ++y) codes[y * MAP_SIZE + x] = grid[Cell(x, y)];
    // A warning counts as failure here, and codes is already filled by then, so callers must go by
    // the result.
    return report.read && report.warnings.empty();
}

bool ReadUnits(const std::string& path, std::vector<Unit>& units) {
    ScenarioCharacter entries[ROSTER_SIZE];
    const DataFileReport report = ReadRoster(path.c_str(), entries, ROSTER_SIZE);
    if (!report.read || !report.warnings.empty()) return false;
    // Every entry of the array is appended, so success adds exactly ROSTER_SIZE units; Preview
    // depends on that when it indexes as far as red[6].
    for (const ScenarioCharacter& e : entries) {
        const rules::Unit& u = e.unit;
        units.push_back(
            {u.x,
             u.y,
             e.name,
             e.picture,
             e.title,
             {u.hp, u.mp, u.attack, u.defense, u.skill, u.moveRange, u.attackRange, u.spell}});
    }
    return true;
}

// The whole 15 x 15 map at one pixel per map pixel, scroll (0, 0).
Canvas RenderMap(const PictureList& pics, const std::vector<int>& codes, int sx, int sy, int w,
                 int h) {
    // Indexed by terrain code, so the order matters: 0 is grass, 2 is a tree and 4 is water.
    static const char* kTiles[] = {"grass.tif", "dirt.tif",  "tree.tif",
                                   "shore.tif", "water.tif", "road.tif"};
    Canvas out(w, h, Rgb(0, 0, 0));
    // Rows must run downwards within a column: a tree is drawn 48 pixels above its own cell, over
    // the tile there, which has to be painted already.
    for (int x = 0; x < 15; ++x)
        for (int y = 0; y < 15; ++y) {
            const int code = codes[y * 15 + x];
            // sx and sy are the scroll in cells. At scroll (1, 1), cell (3, 2) lands at (120, 60),
            // and cells in column or row 0 land at -60.
            const int px = (x - sx) * 60, py = (y - sy) * 60;
            if (code == 2) {
                Blit(out, Find(pics, "grass.tif"), px, py, false);
                Blit(out, Find(pics, "tree.tif"), px, py - 48, true);
            } else if (code >= 0 && code <= 5) {
                Blit(out, Find(pics, kTiles[code]), px, py, false);
            }
        }
    return out;
}

void DrawUnits(Canvas& out, const PictureList& pics, const std::vector<Unit>& units, int sx, int sy,
               int doneIndex) {
    // The unit at doneIndex gets the "_e" picture, and -1 matches no unit. The others vary by
    // position in the list: remainder 1 of 4 gives "_l", 2 gives "_r", and 0 and 3 give "_d".
    for (size_t i = 0; i < units.size(); ++i) {
        const Unit& u = units[i];
        const char* facing = static_cast<int>(i) == doneIndex
                                 ? "_e"
                                 : (i % 4 == 1 ? "_l" : (i % 4 == 2 ? "_r" : "_d"));
        Blit(out, Find(pics, "chars/" + u.base + facing + ".tif"), (u.x - sx) * 60, (u.y - sy) * 60,
             true);
    }
}

// A scenario's files as the game names them ("maps\\boommap.txt"), found under dataDir.
std::string InData(const std::string& dataDir, std::string name) {
    for (char& c : name)
        if (c == '\\') c = '/';
    return dataDir + "/" + name;
}

// The file's base name without ".txt": how the preview files are named.
std::string BaseName(const std::string& name) {
    const size_t slash = name.find_last_of("\\/");
    const std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
    // Without a dot rfind gives npos, and substr then keeps the whole name.
    return file.substr(0, file.rfind('.'));
}

// Writes two pictures for a scenario: the whole map at 900 pixels (15 cells of 60) and a 720-pixel
// screen of 12 cells a side. All three data files are read before drawing starts, and the first
// failure ends it.
bool Preview(const PictureList& pics, const std::string& dataDir, const std::string& outDir,
             const Scenario& scenario) {
    std::vector<int> codes;
    std::vector<Unit> blue, red;
    const std::string map = BaseName(scenario.mapFile);
    if (!ReadMapRows(InData(dataDir, scenario.mapFile), codes) ||
        !ReadUnits(InData(dataDir, scenario.rosterFiles[FRIENDLY]), blue) ||
        !ReadUnits(InData(dataDir, scenario.rosterFiles[ENEMY]), red)) {
        std::fprintf(stderr, "assetgen: cannot read scenario %s\n", map.c_str());
        return false;
    }
    Canvas whole = RenderMap(pics, codes, 0, 0, 900, 900);
    DrawUnits(whole, pics, blue, 0, 0, -1);
    DrawUnits(whole, pics, red, 0, 0, -1);
    if (!WritePng(outDir + "/preview_" + map + ".png", whole)) return false;

    // A screen as the game shows it at the start, scrolled to (1, 1): the first Friendly
    // character's moves marked, an enemy's panel open, and the Escape menu.
    Canvas screen = RenderMap(pics, codes, 1, 1, 720, 720);
    const Unit& lead = blue[0];
    for (int x = 0; x < 15; ++x)
        for (int y = 0; y < 15; ++y) {
            const int d = std::abs(x - lead.x) + std::abs(y - lead.y);
            const int code = codes[y * 15 + x];
            // Marks cells by steps across plus steps down, up to the move range in stats[5],
            // leaving out trees (2) and water (4). With the lead at (3, 4) and a range of 4, cell
            // (5, 5) is 3 steps away and is marked.
            if (d > 0 && d <= lead.stats[5] && code != 2 && code != 4)
                Blit(screen, Find(pics, "range_3.tif"), (x - 1) * 60, (y - 1) * 60, true);
        }
    // The four cells beside this enemy are marked; the second half of the test leaves out its own
    // cell.
    const Unit& foe = red[1];
    for (int x = 0; x < 15; ++x)
        for (int y = 0; y < 15; ++y)
            if (std::abs(x - foe.x) + std::abs(y - foe.y) <= 1 && (x != foe.x || y != foe.y))
                Blit(screen, Find(pics, "attack.tif"), (x - 1) * 60, (y - 1) * 60, true);
    // The overlays and cursor go down before the units so that the characters stand on top of
    // them.
    Blit(screen, Find(pics, "cursor_2.tif"), (lead.x - 1) * 60, (lead.y - 1) * 60, true);
    DrawUnits(screen, pics, blue, 1, 1, 4);
    DrawUnits(screen, pics, red, 1, 1, -1);
    Blit(screen, Find(pics, "anim/slash09.tif"), (foe.x - 1) * 60, (foe.y - 1) * 60, true);
    // These digits use doubled names such as font/22.tif, not the single ones GlyphFile returns.
    // The test on '2' puts the second digit 15 pixels to the right of the first.
    for (char d : std::string("26"))
        Blit(screen, Find(pics, std::string("font/") + d + d + ".tif"),
             (red[0].x - 1) * 60 + (d == '2' ? 0 : 15), (red[0].y - 1) * 60 - 12, true);
    Canvas panel = screen;
    // The panel's background begins at x = 160, where the portrait ends, and three rows of 60
    // match its height of 180. The last column starts at 700 and runs past the screen edge.
    for (int x = 160; x < 720; x += 60)
        for (int y = 0; y < 180; y += 60) Blit(panel, Find(pics, "deepwater.tif"), x, y, false);
    const Unit& shown = red[6];
    Blit(panel, Find(pics, "chars/" + shown.base + "_p.tif"), 0, 0, false);
    Text(panel, pics, shown.name, 160, 0);
    RightText(panel, pics, shown.title, 0);
    const char* labels[] = {"HP",           "MP",   "Attack", "Defense", "Skill", "Movement Range",
                            "Attack Range", "Magic"};
    // Label i sits on row 20 + 20 * i, from 20 to 160; the values below must land on the same
    // rows.
    for (int i = 0; i < 8; ++i) Text(panel, pics, labels[i], 160, 20 + 20 * i);
    // Shows the character 35 hit points down, so that the current and full values differ.
    RightText(panel, pics,
              std::to_string(shown.stats[0] - 35) + "/" + std::to_string(shown.stats[0]), 20);
    RightText(panel, pics, std::to_string(shown.stats[1]) + "/" + std::to_string(shown.stats[1]),
              40);
    // Gives the same rows as the labels: i = 2 lands at 60 and i = 6 at 140. The magic row at 160
    // is a fixed sample text, not stats[7].
    for (int i = 2; i < 7; ++i)
        RightText(panel, pics, std::to_string(shown.stats[i]), 40 + 20 * (i - 1));
    RightText(panel, pics, "Disrupt: rg 3, dm 29, 5 MP", 160);
    Blit(panel, Find(pics, "menu_bg.tif"), 300, 330, false);
    // Menu rows are 20 pixels apart from 330, so this bar lies under "Next Map" and the next one
    // under "Summary". Both must be drawn before the text.
    Blit(panel, Find(pics, "menu_sel.tif"), 300, 370, false);
    Blit(panel, Find(pics, "menu_na.tif"), 300, 350, false);
    const char* items[] = {"End Turn", "Summary", "Next Map", "Help"};
    for (int i = 0; i < 4; ++i) Text(panel, pics, items[i], 300, 330 + 20 * i);
    // The backquote is what GlyphFile maps to the apostrophe picture.
    Text(panel, pics, "(Note that magic doesn`t provoke)", 0, 640);
    return WritePng(outDir + "/screen_" + map + ".png", panel);
}

// A scenario folder's map with its characters on it, from the values the list read and checked.
bool FolderPreview(const PictureList& pics, const std::string& outDir, const Scenario& scenario) {
    std::vector<int> codes(MAP_CELLS, 0);
    for (int x = 0; x < MAP_SIZE; ++x)
        for (int y = 0; y < MAP_SIZE; ++y) codes[y * MAP_SIZE + x] = scenario.terrain[Cell(x, y)];
    Canvas whole = RenderMap(pics, codes, 0, 0, 900, 900);
    for (Side side : {FRIENDLY, ENEMY}) {
        std::vector<Unit> units;
        // Sides can differ in size here, so only the first sideSize entries are used. The stats
        // stay zero because DrawUnits needs just the position and the picture name.
        for (int i = 0; i < scenario.sideSize[side]; ++i) {
            const ScenarioCharacter& c = scenario.characters[side][i];
            units.push_back({c.unit.x, c.unit.y, c.name, c.picture, c.title, {}});
        }
        DrawUnits(whole, pics, units, 0, 0, -1);
    }
    return WritePng(outDir + "/preview_" + scenario.name + ".png", whole);
}

}  // namespace

bool WriteScenarioPreviews(const PictureList& pictures, const std::string& dataDir,
                           const std::string& outDir) {
    for (const Scenario& scenario : BuiltInScenarios()) {
        if (!Preview(pictures, dataDir, outDir, scenario)) return false;
    }
    // The shipped folders from the same list the game reads; one that cannot be played is
    // named, as the game names it.
    const std::vector<ListedScenario> list = ListScenarios({dataDir + "/scenarios"});
    // The list is taken to begin with the built-in scenarios, which are already drawn above, so
    // the loop starts just past them.
    for (size_t i = BuiltInScenarios().size(); i < list.size(); ++i) {
        if (!list[i].Playable()) {
            std::fprintf(stderr, "assetgen: %s\n", list[i].Reason().c_str());
            return false;
        }
        if (!FolderPreview(pictures, outDir, list[i].scenario)) return false;
    }
    return true;
}
