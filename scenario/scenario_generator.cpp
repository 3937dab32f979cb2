#include "scenario_generator.h"

#include <algorithm>

#include "scenario_check.h"
#include "scenario_list.h"
#include "terrain.h"

namespace {

constexpr int kLast = MAP_SIZE - 1;
constexpr int kCentre = MAP_SIZE / 2;
constexpr int kAttempts = 100;

// SplitMix64: a fixed sequence for a seed, on every machine and library.
class Random {
  public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 to n - 1; the remainder's slight lean to small values is of no matter to a map.
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }
    int Between(int least, int most) { return least + Below(most - least + 1); }
    bool Chance(int percent) { return Below(100) < percent; }

  private:
    uint64_t state_;
};

// The terrain, every change made to a tile and to its mirror under the half turn at once.
struct Field {
    int32_t t[MAP_CELLS];
    int32_t At(int x, int y) const { return t[Cell(x, y)]; }
    void Set(int x, int y, int32_t code) {
        t[Cell(x, y)] = code;
        t[Cell(kLast - x, kLast - y)] = code;
    }
    int Count(int32_t code) const { return static_cast<int>(std::count(t, t + MAP_CELLS, code)); }
};

constexpr int kSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

// A clump of `size` tiles grown from a random tile by random steps, painted over `over` only
// (-1: over anything but road).
void Clump(Field* f, Random* r, int32_t code, int size, int32_t over) {
    int x = r->Below(MAP_SIZE), y = r->Below(MAP_SIZE);
    for (int i = 0; i < size * 3 && size > 0; ++i) {
        const int32_t here = f->At(x, y);
        if (here != code && here != ROAD && (over < 0 || here == over)) {
            f->Set(x, y, code);
            --size;
        }
        const int* step = kSteps[r->Below(4)];
        x = std::clamp(x + step[0], 0, kLast);
        y = std::clamp(y + step[1], 0, kLast);
    }
}

// A river from the top edge to the bottom one, wandering about the middle and through the
// centre (the half turn maps it onto itself), crossed at `fords` rows of each half.
void River(Field* f, Random* r, int fords) {
    int column = kCentre + r->Between(-3, 3);
    for (int y = 0; y < kCentre; ++y) {
        const int next = std::clamp(column + r->Between(-1, 1), 4, kLast - 4);
        for (int x = std::min(column, next); x <= std::max(column, next); ++x) f->Set(x, y, WATER);
        column = next;
    }
    // The middle row joins this half's end to the mirrored one's.
    for (int x = std::min(column, kLast - column); x <= std::max(column, kLast - column); ++x)
        f->Set(x, kCentre, WATER);
    for (int i = 0; i < fords; ++i) {
        const int y = r->Between(1, kCentre - 1);
        for (int x = 0; x < MAP_SIZE; ++x) {
            if (f->At(x, y) == WATER) f->Set(x, y, SHORE);
        }
    }
}

// A road from the west edge (or the north one) to the centre; its mirror carries it on to the
// east edge (the south one).
void Road(Field* f, Random* r, bool north) {
    int along = 0, across = r->Between(2, kLast - 2);
    while (along != kCentre || across != kCentre) {
        f->Set(north ? across : along, north ? along : across, ROAD);
        if (across == kCentre || (along != kCentre && r->Chance(60)))
            ++along;
        else
            across += across < kCentre ? 1 : -1;
    }
    f->Set(kCentre, kCentre, ROAD);
}

// Grass and dirt beside water become its bank.
void Banks(Field* f) {
    for (int x = 0; x < MAP_SIZE; ++x) {
        for (int y = 0; y < MAP_SIZE; ++y) {
            const int32_t here = f->At(x, y);
            if (here != GRASS && here != DIRT) continue;
            for (const auto& d : kSteps) {
                const int nx = x + d[0], ny = y + d[1];
                if (OnMap(nx, ny) && f->At(nx, ny) == WATER) {
                    f->Set(x, y, SHORE);
                    break;
                }
            }
        }
    }
}

struct Features {
    int fords = 0;  // 0: no river
    bool road = false, crossing = false, ponds = false;
};

// The terrain, in about the proportions of the built-in maps (of 225 tiles they hold on
// average 37 trees, 21 water, 26 shore, 26 road and 11 dirt).
Features PaintTerrain(Field* f, Random* r) {
    std::fill(f->t, f->t + MAP_CELLS, GRASS);
    Features made;
    if (r->Chance(50)) {
        made.fords = r->Between(1, 2);
        River(f, r, made.fords);
    }
    const int water = r->Between(16, 30), trees = r->Between(32, 50);
    for (int i = 0; i < 20 && f->Count(WATER) < water; ++i) {
        Clump(f, r, WATER, r->Between(2, 4), GRASS);
        made.ponds = true;
    }
    for (int i = 0; i < 40 && f->Count(TREE) < trees; ++i) {
        Clump(f, r, TREE, r->Between(2, 5), GRASS);
    }
    if (made.fords > 0 || r->Chance(80)) {
        Road(f, r, false);
        made.road = true;
        made.crossing = r->Chance(60);
        if (made.crossing) Road(f, r, true);
    }
    const int dirt = r->Between(8, 18);
    for (int i = 0; i < 20 && f->Count(DIRT) < dirt; ++i) {
        Clump(f, r, DIRT, r->Between(1, 3), GRASS);
    }
    Banks(f);
    return made;
}

// Whether every character can walk to every other.
bool AllJoined(const Scenario& s) {
    int region[MAP_CELLS];
    PassableRegions(s.terrain, region);
    const rules::Unit& first = s.characters[FRIENDLY][0].unit;
    for (Side side : {FRIENDLY, ENEMY}) {
        for (int i = 0; i < s.sideSize[side]; ++i) {
            const rules::Unit& u = s.characters[side][i].unit;
            if (region[Cell(u.x, u.y)] < 0 ||
                region[Cell(u.x, u.y)] != region[Cell(first.x, first.y)])
                return false;
        }
    }
    return true;
}

// count characters drawn from the pool (each once while it lasts), the Friendly ones on tiles
// of the three west columns, the Enemy ones on the mirrored tiles with the same values.
void Deploy(Scenario* s, Field* f, Random* r, const std::vector<CharacterPair>& pool, int count) {
    std::vector<int> tiles, drawn;
    while (static_cast<int>(tiles.size()) < count) {
        const int tile = Cell(r->Between(0, 2), r->Between(2, kLast - 2));
        if (std::find(tiles.begin(), tiles.end(), tile) == tiles.end()) tiles.push_back(tile);
    }
    for (int i = 0; i < count; ++i) {
        int pick = r->Below(static_cast<int>(pool.size()));
        while (drawn.size() < pool.size() &&
               std::find(drawn.begin(), drawn.end(), pick) != drawn.end()) {
            pick = (pick + 1) % static_cast<int>(pool.size());
        }
        drawn.push_back(pick);
        const CharacterPair& pair = pool[static_cast<size_t>(pick)];
        ScenarioCharacter& own = s->characters[FRIENDLY][i];
        ScenarioCharacter& other = s->characters[ENEMY][i];
        own = pair.friendly;
        other = pair.enemy;
        other.unit = own.unit;
        own.unit.x = tiles[static_cast<size_t>(i)] / MAP_SIZE;
        own.unit.y = tiles[static_cast<size_t>(i)] % MAP_SIZE;
        other.unit.x = kLast - own.unit.x;
        other.unit.y = kLast - own.unit.y;
        own.line = other.line = i + 1;
        // A tree or water gives way to grass; a road, a bank or dirt stays as it is.
        if (!Passable(f->At(own.unit.x, own.unit.y))) f->Set(own.unit.x, own.unit.y, GRASS);
    }
}

void Transpose(Scenario* s) {
    int32_t t[MAP_CELLS];
    for (int x = 0; x < MAP_SIZE; ++x) {
        for (int y = 0; y < MAP_SIZE; ++y) t[Cell(y, x)] = s->terrain[Cell(x, y)];
    }
    std::copy(t, t + MAP_CELLS, s->terrain);
    for (Side side : {FRIENDLY, ENEMY}) {
        for (int i = 0; i < s->sideSize[side]; ++i) {
            rules::Unit& u = s->characters[side][i].unit;
            std::swap(u.x, u.y);
        }
    }
}

std::string Describe(const Features& made, int count) {
    std::string text;
    if (made.fords > 0) {
        text = made.fords == 1 ? "A river with a ford on each side of the middle"
                               : "A river with two fords on each side of the middle";
        if (made.road)
            text += made.crossing ? " and two roads meeting on it" : " and a road bridging it";
    } else {
        text = made.crossing ? "Two roads crossing"
               : made.road   ? "A road across the field"
                             : "Open country";
        if (made.ponds) text += ", ponds";
    }
    return text + ", woods; " + std::to_string(count) + " a side, the same on both";
}

}  // namespace

std::string GeneratedName(uint64_t seed) {
    return "generated-" + std::to_string(seed);
}

bool BuiltInCharacterPairs(std::vector<CharacterPair>* pairs,
                           std::vector<ScenarioProblem>* problems) {
    pairs->clear();
    for (Scenario s : BuiltInScenarios()) {
        if (!ReadScenario(&s, problems)) return false;
        for (int i = 0; i < ROSTER_SIZE; ++i) {
            pairs->push_back({s.characters[FRIENDLY][i], s.characters[ENEMY][i]});
        }
    }
    return true;
}

Scenario GenerateScenario(uint64_t seed, const std::vector<CharacterPair>& pool,
                          const std::string& name) {
    Random r(seed);
    Scenario s;
    for (int attempt = 0;; ++attempt) {
        s = Scenario{};
        Field f;
        Features made = PaintTerrain(&f, &r);
        // A field that keeps the sides apart however often it is drawn again is given up for
        // open country, which always joins them.
        if (attempt == kAttempts) {
            std::fill(f.t, f.t + MAP_CELLS, GRASS);
            made = Features{};
        }
        const int count = r.Between(4, ROSTER_SIZE);
        s.sideSize[FRIENDLY] = s.sideSize[ENEMY] = count;
        Deploy(&s, &f, &r, pool, count);
        for (Side side : {FRIENDLY, ENEMY}) {
            for (int i = count; i < ROSTER_SIZE; ++i) {
                rules::Unit& u = s.characters[side][i].unit;
                u.x = u.y = -1;
                u.removed = true;
            }
        }
        std::copy(f.t, f.t + MAP_CELLS, s.terrain);
        // Half the fields are fought north against south.
        if (r.Chance(50)) Transpose(&s);
        s.description = Describe(made, count);
        if (attempt == kAttempts || (AllJoined(s) && CheckScenario(s).empty())) break;
    }
    s.name = name;
    s.title = "Generated battle " + std::to_string(seed);
    s.generated = true;
    s.seed = seed;
    s.cursorColumn = s.characters[FRIENDLY][0].unit.x;
    s.cursorRow = s.characters[FRIENDLY][0].unit.y;
    return s;
}
