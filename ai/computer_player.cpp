#include "computer_player.h"

#include <iterator>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "computer_levels.h"
#include "spells.h"

const char* LevelName(ComputerLevel level) {
    const int i = static_cast<int>(level);
    return i >= 0 && i < static_cast<int>(std::size(app::kComputerLevels)) ? app::kComputerLevels[i]
                                                                           : "normal";
}

bool ParseLevel(const std::string& text, ComputerLevel* level) {
    for (size_t i = 0; i < std::size(app::kComputerLevels); ++i) {
        if (text == app::kComputerLevels[i]) {
            *level = static_cast<ComputerLevel>(i);
            return true;
        }
    }
    return false;
}

namespace computer {

namespace {

using rules::Action;
using rules::Order;
using rules::Unit;
using Position = rules::Battle;

constexpr int kCells = MAP_CELLS;

// The weights of normal's judgement (and hard's), chosen by tournaments between the levels.
struct Weights {
    double loss = 0.1;    // per hit point the opponents can take next turn
    double lethal = 0.4;  // share of the actor's worth when they can take all of it
    double caster = 1.5;  // casters count their danger this much more
    double advance = 3;   // per step nearer the nearest opponent
    int considered = 8;   // hard: first orders played out
    double hardLoss = 0.1;
    double hardLethal = 0.4;
    double dealt = 2.0;        // damage dealt counts this much against damage taken
    double patience = 12;      // turns over which the danger weights wane to a third
    double hardAdvance = 0.3;  // hard: normal's own judgement of the first order, as a tie-break
};
constexpr Weights W;

// SplitMix64: small, fast and the same on every machine, so a seed means the same choices.
struct Rng {
    uint64_t state;
    uint64_t Next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int Below(int n) { return n <= 1 ? 0 : static_cast<int>(Next() % static_cast<uint64_t>(n)); }
    double Fraction() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }
};

const Unit* Own(const Position& p, Side side) {
    return p.units[side];
}
const Unit* Opponents(const Position& p, Side side) {
    return p.units[Opposite(side)];
}

int SpellDamageNow(const Unit& u) {
    const SpellEntry* entry = u.spell >= 1 ? FindSpell(u.spell) : nullptr;
    return entry && u.mp >= entry->cost ? entry->damage : 0;
}

bool IsCaster(const Unit& u) {
    return u.spell >= 1 && u.spell <= 5 && u.maxMp > 0;
}

// What a character is worth to its side: a living body, its hit points, what it can still hit.
double ValueOf(const Unit& u) {
    if (u.removed) return 0;
    return 40.0 + std::max(u.hp, 0) + 0.5 * std::max(u.attack, SpellDamageNow(u));
}

double Worth(const Position& p, Side side) {
    double sum = 0;
    for (const Unit& u : p.units[side]) sum += ValueOf(u);
    return sum;
}

// Caution at this turn: full at the start, a third once the match has dragged on.
double Caution(const Position& p) {
    return std::max(1.0 / 3, 1.0 - (p.turn - 1) / W.patience);
}

int NearestOpponentDistance(const Position& p, Side side, int x, int y) {
    int best = 2 * MAP_SIZE;
    for (const Unit& o : p.units[Opposite(side)]) {
        if (!o.removed) best = std::min(best, rules::Distance(x, y, o.x, o.y));
    }
    return best;
}

// Where each opponent can strike next turn: for opponent j, the tiles its melee reaches from
// some tile it may end on, and the tiles its spell reaches.
struct ThreatMap {
    uint8_t melee[ROSTER_SIZE][kCells];
    uint8_t spell[ROSTER_SIZE][kCells];
};

void MarkDiamond(uint8_t* marks, int cx, int cy, int r) {
    if (r < 0) return;  // a negative reach reaches nothing
    r = std::min(r, 2 * MAP_SIZE);
    for (int dx = -r; dx <= r; ++dx) {
        const int rest = r - std::abs(dx);
        for (int dy = -rest; dy <= rest; ++dy) {
            if (OnMap(cx + dx, cy + dy)) marks[Cell(cx + dx, cy + dy)] = 1;
        }
    }
}

void ComputeThreat(const Position& p, Side side, ThreatMap* threat) {
    std::memset(threat, 0, sizeof *threat);
    const Side other = Opposite(side);
    const Unit* them = p.units[other];
    uint8_t grid[kCells];
    int32_t cost[kCells];
    for (int j = 0; j < ROSTER_SIZE; ++j) {
        const Unit& o = them[j];
        if (o.removed || !OnMap(o.x, o.y)) continue;
        rules::SearchMoveRange(p, other, j, grid, cost);
        const int spellReach = SpellDamageNow(o) > 0 ? rules::SpellReach(o.spell) : -1;
        for (int cell = 0; cell < kCells; ++cell) {
            if (!grid[cell]) continue;
            MarkDiamond(threat->melee[j], cell / MAP_SIZE, cell % MAP_SIZE, o.attackRange);
            if (spellReach > 0)
                MarkDiamond(threat->spell[j], cell / MAP_SIZE, cell % MAP_SIZE, spellReach);
        }
    }
}

// The damage the opponents still standing can do next turn to u on its tile, and whether a
// melee blow reaches it there.
int ThreatOn(const ThreatMap& threat, const Position& p, Side side, const Unit& u, bool* melee) {
    int64_t sum = 0;  // eight blows of a roster's largest values pass the int range
    *melee = false;
    if (!OnMap(u.x, u.y)) return 0;
    const int cell = Cell(u.x, u.y);
    const Unit* them = Opponents(p, side);
    for (int j = 0; j < ROSTER_SIZE; ++j) {
        if (them[j].removed) continue;
        int hit = 0;
        if (threat.melee[j][cell]) {
            hit = rules::PositiveOrZero(int64_t{them[j].attack} - u.defense);
            *melee = true;
        }
        if (threat.spell[j][cell]) hit = std::max(hit, SpellDamageNow(them[j]));
        sum += hit;
    }
    return static_cast<int>(std::min<int64_t>(sum, INT32_MAX));
}

// How much a finished order is worth to `side` at normal strength: damage dealt and taken,
// kills, focus on the wounded, the threat on the tile the actor ends on, the way forward.
double Weigh(const Position& before, const Position& after, Side side, const Order& order,
             const ThreatMap& threat, double lossWeight, double lethalWeight) {
    const Side other = Opposite(side);
    double score = W.dealt * (Worth(before, other) - Worth(after, other)) -
                   (Worth(before, side) - Worth(after, side));
    lossWeight *= Caution(before);
    lethalWeight *= Caution(before);
    if (order.target >= 0 && order.action != Action::Rest) {
        const Unit& was = Opponents(before, side)[order.target];
        const Unit& now = Opponents(after, side)[order.target];
        const double wounded = was.maxHp > 0 ? 1.0 - static_cast<double>(was.hp) / was.maxHp : 0;
        score += 0.5 * wounded * (static_cast<double>(was.hp) - std::max(now.hp, 0));
    }
    const Unit& actor = Own(after, side)[order.index];
    if (!actor.removed) {
        bool melee = false;
        const int danger = ThreatOn(threat, after, side, actor, &melee);
        double penalty = lossWeight * std::min(danger, actor.hp);
        if (danger >= actor.hp) penalty += lethalWeight * ValueOf(actor);
        if (IsCaster(actor)) {
            penalty *= W.caster;
            if (melee) penalty += 8;
        }
        score -= penalty;
        score -= W.advance * NearestOpponentDistance(after, side, actor.x, actor.y);
    }
    return score;
}

struct Candidate {
    Order order;
    double score;
};

// The orders of every character that can act, weighed at normal strength, each against the
// same character staying where it is (so that characters compare fairly).
std::vector<Candidate> WeighAll(const Position& p, Side side, Rng& rng, bool withThreat,
                                double lossWeight = W.loss, double lethalWeight = W.lethal) {
    // 3.6 KB, zeroed: kept off the stack of a worker thread.
    const auto threat = std::make_unique<ThreatMap>();
    if (withThreat) ComputeThreat(p, side, threat.get());
    std::vector<Candidate> all;
    for (int i = 0; i < ROSTER_SIZE; ++i) {
        if (!rules::CanAct(p, side, i)) continue;
        const size_t first = all.size();
        double stay = 0;
        rules::ForEachOrder(p, i, [&](const Order& order) {
            Position after = p;
            rules::Apply(after, order);
            const double s = Weigh(p, after, side, order, *threat, lossWeight, lethalWeight);
            const Unit& u = Own(p, side)[i];
            if (order.action == Action::Rest && order.destX == u.x && order.destY == u.y) stay = s;
            all.push_back({order, s + rng.Fraction() * 1e-6});
        });
        for (size_t k = first; k < all.size(); ++k) all[k].score -= stay;
    }
    return all;
}

bool Stays(const Position& p, Side side, const Order& order) {
    const Unit& u = Own(p, side)[order.index];
    return order.action == Action::Rest && order.destX == u.x && order.destY == u.y;
}

Order ChooseNormal(const Position& p, Side side, Rng& rng) {
    Order best;  // end the turn unless something beats staying put
    double bestScore = 1e-3;
    for (const Candidate& c : WeighAll(p, side, rng, true)) {
        if (c.score > bestScore && !Stays(p, side, c.order)) {
            bestScore = c.score;
            best = c.order;
        }
    }
    return best;
}

// The rest of the side to move's turn as normal plays it.
Position PlayOutTurn(Position p, Rng& rng, int limit = ROSTER_SIZE) {
    for (int n = 0; n < limit && !rules::Decided(p); ++n) {
        const Order o = ChooseNormal(p, p.toMove, rng);
        if (o.index < 0) break;
        rules::Apply(p, o);
    }
    return p;
}

// Normal's best few first orders (and ending the turn at once), each played out: the rest of
// the turn as normal would play it, then the opponent's whole reply as normal would play it;
// the one that leaves the best balance of forces wins.
Order ChooseHard(const Position& p, Side side, Rng& rng) {
    std::vector<Candidate> all = WeighAll(p, side, rng, true, W.hardLoss, W.hardLethal);
    std::sort(all.begin(), all.end(),
              [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
    const size_t considered = static_cast<size_t>(W.considered);
    std::vector<Candidate> first;
    for (const Candidate& c : all) {
        if (first.size() >= considered) break;
        if (!Stays(p, side, c.order)) first.push_back(c);
    }
    first.push_back({Order{}, 0});  // ending the turn now
    Order best;
    double bestScore = -1e18;
    for (const Candidate& c : first) {
        Position after = p;
        if (c.order.index >= 0) {
            rules::Apply(after, c.order);
            after = PlayOutTurn(after, rng);
        }
        if (!rules::Decided(after)) {
            rules::EndTurn(after);
            after = PlayOutTurn(after, rng);
        }
        const double s =
            W.dealt * -Worth(after, Opposite(side)) + Worth(after, side) + W.hardAdvance * c.score;
        if (s > bestScore) {
            bestScore = s;
            best = c.order;
        }
    }
    return best;
}

// Plain choices: no thought for the threat or the reply, a good deal of chance, characters in
// their roster's order.
Order ChooseEasy(const Position& p, Side side, Rng& rng) {
    std::vector<Candidate> all = WeighAll(p, side, rng, false);
    int firstIndex = -1;
    Order best;
    double bestScore = 0;
    for (const Candidate& c : all) {
        if (Stays(p, side, c.order)) continue;
        const double s = c.score + rng.Fraction() * 50.0 - 25.0;
        if (s <= 0) continue;
        if (firstIndex >= 0 && c.order.index != firstIndex) continue;
        if (firstIndex < 0 || s > bestScore) {
            firstIndex = c.order.index;
            bestScore = s;
            best = c.order;
        }
    }
    return best;
}

// The greedy baseline: in roster order, attack the weakest opponent in reach (from the first
// tile that reaches it), else walk toward the nearest opponent.
Order ChooseGreedy(const Position& p, Side side) {
    const Unit* own = Own(p, side);
    const Unit* opp = Opponents(p, side);
    for (int i = 0; i < ROSTER_SIZE; ++i) {
        if (!rules::CanAct(p, side, i)) continue;
        Order attack, walk;
        int weakest = 0;
        int nearest = NearestOpponentDistance(p, side, own[i].x, own[i].y);
        rules::ForEachOrder(p, i, [&](const Order& order) {
            if (order.action == Action::Attack) {
                const int hp = opp[order.target].hp;
                if (attack.index < 0 || hp < weakest) {
                    attack = order;
                    weakest = hp;
                }
            } else if (order.action == Action::Rest) {
                const int d = NearestOpponentDistance(p, side, order.destX, order.destY);
                if (d < nearest) {
                    nearest = d;
                    walk = order;
                }
            }
        });
        if (attack.index >= 0) return attack;
        if (walk.index >= 0) return walk;
    }
    return {};
}

// The random baseline: a random character, a random tile, a random legal action there.
Order ChooseRandom(const Position& p, Side side, Rng& rng) {
    std::vector<int> ready;
    for (int i = 0; i < ROSTER_SIZE; ++i) {
        if (rules::CanAct(p, side, i)) ready.push_back(i);
    }
    if (ready.empty()) return {};
    const int index = ready[rng.Below(static_cast<int>(ready.size()))];
    std::vector<Order> tiles, actions;
    rules::ForEachOrder(p, index, [&](const Order& order) {
        if (order.action == Action::Rest) tiles.push_back(order);
    });
    if (tiles.empty()) {
        // Standing where it cannot even stop: nothing the game would accept; end the turn.
        return {};
    }
    const Order tile = tiles[rng.Below(static_cast<int>(tiles.size()))];
    rules::ForEachOrder(p, index, [&](const Order& order) {
        if (order.destX == tile.destX && order.destY == tile.destY) actions.push_back(order);
    });
    return actions[rng.Below(static_cast<int>(actions.size()))];
}

}  // namespace

uint64_t DecisionSeed(uint64_t matchSeed, int32_t turn, Side side, int32_t charactersDone) {
    Rng rng{matchSeed ^ (uint64_t(uint32_t(turn)) << 20) ^ (uint64_t(side) << 8) ^
            uint64_t(uint32_t(charactersDone))};
    return rng.Next();
}

Order ChooseOrder(const Position& position, ComputerLevel level, uint64_t seed) {
    const Side side = position.toMove;
    Rng rng{seed};
    switch (level) {
        case ComputerLevel::Random:
            return ChooseRandom(position, side, rng);
        case ComputerLevel::Greedy:
            return ChooseGreedy(position, side);
        case ComputerLevel::Easy:
            return ChooseEasy(position, side, rng);
        case ComputerLevel::Normal:
            return ChooseNormal(position, side, rng);
        case ComputerLevel::Hard:
            return ChooseHard(position, side, rng);
    }
    return {};
}

}  // namespace computer
