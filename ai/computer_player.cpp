#include "computer_player.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "computer_levels.h"
#include "split_mix.h"
#include "terrain.h"
#include "turn_plan.h"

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
// Hard's search: the orders it may weigh for one decision.
constexpr int64_t kHardBudget = 20'000;

const Unit* Own(const Position& p, Side side) {
    return p.units[side];
}
const Unit* Opponents(const Position& p, Side side) {
    return p.units[Opposite(side)];
}

// As the crow flies: the greedy baseline's measure, kept as it was so that it stays the same
// yardstick.
int NearestOpponentDistance(const Position& p, Side side, int x, int y) {
    int best = 2 * MAP_SIZE;
    for (const Unit& o : p.units[Opposite(side)]) {
        if (!o.removed) best = std::min(best, rules::Distance(x, y, o.x, o.y));
    }
    return best;
}

// Plain choices: no thought for the opponents' reply or the rest of the side, a good deal of
// chance, characters in their roster's order, each walking the way on foot toward a blow.
Order ChooseEasy(const Position& p, Side side, Rng& rng) {
    Judgement j;
    j.caution = 0;
    j.focus = 0;
    Scene scene;
    scene.side = side;
    StrikeSteps steps;
    steps.Compute(p, side);
    const Reach none;
    for (int i = 0; i < ROSTER_SIZE; ++i) {
        if (!rules::CanAct(p, side, i)) continue;
        Position stay = p;
        stay.units[side][i].done = true;
        const double base = Evaluate(stay, scene, none, steps, j);
        Order best;
        double bestScore = 0;
        rules::ForEachOrder(p, i, [&](const Order& order) {
            const Unit& u = Own(p, side)[i];
            if (order.action == Action::Rest && order.destX == u.x && order.destY == u.y) return;
            Position after = p;
            rules::Apply(after, order);
            const double s =
                Evaluate(after, scene, none, steps, j) - base + rng.Fraction() * 50.0 - 25.0;
            if (s > bestScore) {
                bestScore = s;
                best = order;
            }
        });
        if (best.index >= 0) return best;
    }
    return {};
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

// The corner baseline's corner: of the four, the one its side can walk into with the fewest
// steps in all, so that once there it stays there. Fills the walking steps to it (through
// passable ground, characters aside; -1 where it cannot be reached).
void CornerField(const Position& p, Side side, int32_t* steps) {
    int32_t best[kCells];
    int64_t bestTotal = -1;
    for (int corner = 0; corner < 4; ++corner) {
        const int cx = corner & 1 ? MAP_SIZE - 1 : 0, cy = corner & 2 ? MAP_SIZE - 1 : 0;
        // The passable tiles nearest the corner's point are its deepest.
        int nearest = 2 * MAP_SIZE;
        for (int cell = 0; cell < kCells; ++cell) {
            if (Passable(p.terrain[cell]))
                nearest =
                    std::min(nearest, rules::Distance(cell / MAP_SIZE, cell % MAP_SIZE, cx, cy));
        }
        std::vector<int> sources;
        for (int cell = 0; cell < kCells; ++cell) {
            if (Passable(p.terrain[cell]) &&
                rules::Distance(cell / MAP_SIZE, cell % MAP_SIZE, cx, cy) == nearest)
                sources.push_back(cell);
        }
        int32_t field[kCells];
        WalkingSteps(p.terrain, sources, nullptr, field);
        int64_t total = 0;
        for (const Unit& u : p.units[side]) {
            if (u.removed || !OnMap(u.x, u.y)) continue;
            const int32_t s = field[Cell(u.x, u.y)];
            total += s < 0 ? 4 * kCells : s;
        }
        if (bestTotal < 0 || total < bestTotal) {
            bestTotal = total;
            std::memcpy(best, field, sizeof best);
        }
    }
    std::memcpy(steps, best, sizeof best);
}

// The corner baseline: each character walks as deep into its side's corner as it can and
// rests there; it never attacks (an attacker in reach still meets its counter-attack).
Order ChooseCorner(const Position& p, Side side) {
    int32_t steps[kCells];
    CornerField(p, side, steps);
    auto depth = [&](int x, int y) {
        const int32_t s = steps[Cell(x, y)];
        return s < 0 ? 4 * kCells : s;
    };
    Order best;
    int bestGain = 0, bestDepth = 0;
    for (int i = 0; i < ROSTER_SIZE; ++i) {
        if (!rules::CanAct(p, side, i)) continue;
        const Unit& u = Own(p, side)[i];
        rules::ForEachOrder(p, i, [&](const Order& order) {
            if (order.action != Action::Rest) return;
            const int gain = depth(u.x, u.y) - depth(order.destX, order.destY);
            if (gain > bestGain ||
                (gain == bestGain && gain > 0 && depth(order.destX, order.destY) < bestDepth)) {
                bestGain = gain;
                bestDepth = depth(order.destX, order.destY);
                best = order;
            }
        });
    }
    return best;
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
        case ComputerLevel::Normal: {
            Work work;
            return ChoosePlanned(position, seed, &work);
        }
        case ComputerLevel::Hard: {
            Work work;
            return ChooseSearched(position, seed, kHardBudget, &work);
        }
        case ComputerLevel::Passive:
            return {};
        case ComputerLevel::Corner:
            return ChooseCorner(position, side);
    }
    return {};
}

}  // namespace computer
