#include "turn_plan.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "split_mix.h"

namespace computer {

using rules::Action;
using rules::Battle;
using rules::Order;
using rules::Unit;

namespace {

// A gain smaller than this is no gain: rounding, not judgement.
constexpr double kMinGain = 1e-3;
// A decided match outweighs any balance of forces.
constexpr double kDecided = 1e5;
// Steps beyond this count as this many: a character walled in is not worth a whole map's walk.
constexpr int32_t kStepCap = 40;

// A decided match to the side: the win it gains or the loss it suffers (a last character that
// falls to its own blow's answer loses the match).
double DecidedFor(const Battle& end, Side side) {
    if (end.outcome == MATCH_DRAWN) return 0;
    return (end.outcome == MATCH_FRIENDLY_WON) == (side == FRIENDLY) ? kDecided : -kDecided;
}

int MoveOf(const Unit& u) {
    return std::clamp(u.moveRange, 1, 2 * MAP_SIZE);
}

uint8_t Ready(const Battle& b, Side side) {
    uint8_t mask = 0;
    for (int i = 0; i < ROSTER_SIZE; ++i) {
        if (rules::CanAct(b, side, i)) mask |= static_cast<uint8_t>(1u << i);
    }
    return mask;
}

int Standing(const Battle& b, Side side) {
    int n = 0;
    for (const Unit& u : b.units[side]) n += u.removed ? 0 : 1;
    return n;
}

// A quick look at a tile a character may walk to: the walk it saves and the blows that can
// reach it there next turn. Only the best few tiles by this look are weighed in full.
double QuickLook(const Battle& b, const Scene& scene, const StrikeSteps& steps, const Unit& u,
                 int x, int y, const Judgement& j) {
    const int cell = Cell(x, y);
    int64_t danger = 0;
    const Unit* them = b.units[Opposite(scene.side)];
    for (int k = 0; k < ROSTER_SIZE; ++k) {
        if (them[k].removed) continue;
        int64_t hit = 0;
        if (scene.theirs.melee[k].Has(cell))
            hit = std::max<int64_t>(int64_t{them[k].attack} - u.defense, 0);
        if (scene.theirs.spell[k].Has(cell)) hit = std::max<int64_t>(hit, SpellDamageNow(them[k]));
        danger += hit;
    }
    const double exposure =
        danger >= u.hp ? ValueOf(u) : static_cast<double>(std::min<int64_t>(danger, u.hp));
    return -j.advance * std::min(steps.From(u, x, y), kStepCap) / MoveOf(u) - j.caution * exposure;
}

}  // namespace

double CautionNow(const Battle& b, Side side) {
    // Turns in a row without a blow: the opponent does not come, and neither side gains by
    // waiting for it.
    const int64_t quiet = int64_t{b.turn} - b.lastDamageTurn;
    const double stall =
        quiet <= 4 ? 1.0 : std::max(0.15, 1.0 - static_cast<double>(quiet - 4) / 6);
    const double ours = Worth(b, side), theirs = Worth(b, Opposite(side));
    const double balance = ours > 0 ? std::clamp(theirs * theirs / (ours * ours), 0.5, 2.0) : 2.0;
    return stall * balance;
}

void Scene::Prepare(const Battle& b) {
    side = b.toMove;
    const Side them = Opposite(side);
    ComputeReach(b, them, OnField(b, them), &theirs);
}

double Evaluate(const Battle& b, const Scene& scene, const Reach& ours, const StrikeSteps& steps,
                const Judgement& j) {
    const Side us = scene.side, them = Opposite(us);
    double v = Worth(b, us) - j.dealt * Worth(b, them);
    if (j.caution > 0) {
        const StrikeEstimate reply = EstimateStrike(b, them, scene.theirs, OnField(b, them));
        v -= j.caution * (reply.taken - j.dealt * reply.countered);
    }
    if (j.focus > 0) {
        const StrikeEstimate still = EstimateStrike(b, us, ours, Ready(b, us));
        v += j.focus * (j.dealt * still.taken - still.countered);
    }
    if (j.advance > 0) {
        for (const Unit& u : b.units[us]) {
            // The fallen count as far as can be: falling is never a way forward.
            const int32_t walk = u.removed || !OnMap(u.x, u.y) ? kStepCap : steps.From(u, u.x, u.y);
            v -= j.advance * std::min(walk, kStepCap) / MoveOf(u);
        }
    }
    return v;
}

namespace {

struct Ranked {
    Order order;
    double gain;
};

// One order of the turn by `style`: the one that gains most over its character staying put.
// Fills `ranked` (when given) with the best order of each character and its gain.
bool NextOrder(const Battle& p, const Scene& scene, const StrikeSteps& steps,
               const PlanStyle& style, Work* work, Order* best, std::vector<Ranked>* ranked,
               Rng* noise) {
    const Side us = scene.side;
    const Judgement& j = style.judgement;
    const uint8_t ready = Ready(p, us);
    Reach ours;
    if (j.focus > 0) ComputeReach(p, us, ready, &ours);
    double bestGain = kMinGain;
    bool found = false;
    struct Tile {
        Order order;
        double look;
    };
    std::vector<Tile> tiles;
    std::vector<Order> strikes;
    for (int i = 0; i < ROSTER_SIZE; ++i) {
        if (!(ready & (1u << i))) continue;
        const Unit& u = p.units[us][i];
        Battle stay = p;
        stay.units[us][i].done = true;
        const double base = Evaluate(stay, scene, ours, steps, j);
        ++work->weighed;
        tiles.clear();
        strikes.clear();
        rules::ForEachOrder(p, i, [&](const Order& o) {
            if (o.action != Action::Rest) {
                strikes.push_back(o);
            } else if (o.destX != u.x || o.destY != u.y) {
                tiles.push_back({o, QuickLook(p, scene, steps, u, o.destX, o.destY, j)});
            }
        });
        const size_t keep = std::min(tiles.size(), static_cast<size_t>(style.tilesWeighed));
        std::partial_sort(tiles.begin(), tiles.begin() + keep, tiles.end(),
                          [](const Tile& a, const Tile& b) { return a.look > b.look; });
        for (size_t k = 0; k < keep; ++k) strikes.push_back(tiles[k].order);
        double unitBest = -1e18;
        Order unitOrder;
        for (const Order& o : strikes) {
            Battle after = p;
            rules::Apply(after, o);
            double gain = Evaluate(after, scene, ours, steps, j) - base;
            ++work->weighed;
            if (rules::Decided(after)) gain += DecidedFor(after, us);
            if (noise) gain += noise->Fraction() * 1e-6;
            if (gain > unitBest) {
                unitBest = gain;
                unitOrder = o;
            }
            if (gain > bestGain) {
                bestGain = gain;
                *best = o;
                found = true;
            }
        }
        if (ranked && unitOrder.index >= 0) ranked->push_back({unitOrder, unitBest});
    }
    return found;
}

Plan PlayTurnRanked(const Battle& b, const PlanStyle& style, Work* work,
                    std::vector<Ranked>* firstRanked, uint64_t tieSeed) {
    Plan plan;
    Battle p = b;
    Scene scene;
    scene.Prepare(p);
    StrikeSteps steps;
    steps.Compute(p, scene.side);
    int opponents = Standing(p, Opposite(scene.side));
    Rng rng{tieSeed};
    const Order* first = style.first;
    while (!rules::Decided(p) && p.toMove == scene.side) {
        Order order;
        if (first) {
            order = *first;
            first = nullptr;
        } else if (!NextOrder(p, scene, steps, style, work, &order,
                              plan.orders.empty() ? firstRanked : nullptr,
                              tieSeed ? &rng : nullptr)) {
            break;
        }
        rules::Apply(p, order);
        plan.orders.push_back(order);
        if (Standing(p, Opposite(scene.side)) != opponents) {
            opponents = Standing(p, Opposite(scene.side));
            steps.Compute(p, scene.side);
        }
    }
    plan.end = p;
    return plan;
}

}  // namespace

Plan PlayTurn(const Battle& b, const PlanStyle& style, Work* work) {
    return PlayTurnRanked(b, style, work, nullptr, 0);
}

double JudgeEnd(const Battle& end, Side side, const Judgement& judgement) {
    if (rules::Decided(end)) {
        return DecidedFor(end, side) + Worth(end, side) - Worth(end, Opposite(side));
    }
    Scene scene;
    scene.side = side;
    ComputeReach(end, Opposite(side), OnField(end, Opposite(side)), &scene.theirs);
    StrikeSteps steps;
    steps.Compute(end, side);
    Judgement j = judgement;
    j.focus = 0;
    return Evaluate(end, scene, Reach{}, steps, j);
}

namespace {

// The judgement of the side to move at its position's own caution.
Judgement JudgementNow(const Battle& b) {
    Judgement j;
    // Never more than the whole of what the reply can take: past that, falling at once would
    // look better than standing in reach.
    j.caution = std::min(1.0, j.caution * CautionNow(b, b.toMove));
    return j;
}

// The bold to cautious plans normal weighs, as shares of the position's caution.
constexpr double kNormalCautions[] = {1.6, 1.0, 0.3};

Plan PlanNormal(const Battle& b, Work* work, uint64_t tieSeed) {
    const Judgement now = JudgementNow(b);
    Plan best;
    double bestValue = -1e18;
    for (double share : kNormalCautions) {
        PlanStyle style;
        style.judgement = now;
        style.judgement.caution = std::min(1.0, now.caution * share);
        Plan plan = PlayTurnRanked(b, style, work, nullptr, tieSeed);
        const double value = JudgeEnd(plan.end, b.toMove, now);
        if (value > bestValue) {
            bestValue = value;
            best = std::move(plan);
        }
    }
    return best;
}

Order FirstOf(const Plan& plan) {
    return plan.orders.empty() ? Order{} : plan.orders.front();
}

}  // namespace

Order ChoosePlanned(const Battle& b, uint64_t seed, Work* work) {
    // Ties follow the seed (never 0: 0 is no tie-break at all).
    return FirstOf(PlanNormal(b, work, seed | 1));
}

namespace {

// What a finished turn of `side` leads to: the opponent's whole reply as normal plays it, then
// the side's own next turn; judged there by `now`.
double PlayOn(const Battle& end, Side side, const Judgement& now, Work* work) {
    Battle p = end;
    if (!rules::Decided(p)) rules::EndTurn(p);
    if (!rules::Decided(p)) {
        const Plan reply = PlanNormal(p, work, 0);
        p = reply.end;
        if (!rules::Decided(p)) rules::EndTurn(p);
    }
    if (!rules::Decided(p)) {
        PlanStyle style;
        style.judgement = JudgementNow(p);
        p = PlayTurn(p, style, work).end;
    }
    return JudgeEnd(p, side, now);
}

// The values of positions already played on, and the work they took: the same position judged
// the same way always comes to the same, so a later decision of the turn finds its plan's
// outcome here. The work is counted as if done again, so that what is found here never changes
// a decision, only its time.
struct Memo {
    std::mutex lock;
    std::unordered_map<uint64_t, std::pair<double, int64_t>> values;
};
Memo& TheMemo() {
    static Memo memo;
    return memo;
}

uint64_t MemoKey(const Battle& end, Side side, const Judgement& j) {
    uint64_t h = rules::Hash(end) ^ (uint64_t(side) << 61);
    for (double w : {j.dealt, j.caution, j.focus, j.advance}) {
        uint64_t bits;
        std::memcpy(&bits, &w, sizeof bits);
        h = (h ^ bits) * 0x100000001b3ull;
    }
    return h;
}

double PlayOnRemembered(const Battle& end, Side side, const Judgement& now, Work* work) {
    const uint64_t key = MemoKey(end, side, now);
    Memo& memo = TheMemo();
    {
        std::lock_guard<std::mutex> hold(memo.lock);
        const auto found = memo.values.find(key);
        if (found != memo.values.end()) {
            work->weighed += found->second.second;
            return found->second.first;
        }
    }
    Work own;
    const double value = PlayOn(end, side, now, &own);
    work->weighed += own.weighed;
    std::lock_guard<std::mutex> hold(memo.lock);
    if (memo.values.size() > 50'000) memo.values.clear();
    memo.values[key] = {value, own.weighed};
    return value;
}

// The shares of the position's caution that hard's plans are made with.
constexpr double kHardCautions[] = {1.0, 0.3, 1.6, 0.0, 2.5};
// First orders other than the plans' own, each the best of one character.
constexpr int kHardFirsts = 6;

}  // namespace

Order ChooseSearched(const Battle& b, uint64_t seed, int64_t budget, Work* work) {
    const Side us = b.toMove;
    const Judgement now = JudgementNow(b);
    const int64_t start = work->weighed;
    std::vector<Plan> plans;
    std::vector<Ranked> firsts;
    for (double share : kHardCautions) {
        PlanStyle style;
        style.judgement = now;
        style.judgement.caution = std::min(1.0, now.caution * share);
        plans.push_back(PlayTurnRanked(b, style, work, share == 1.0 ? &firsts : nullptr, 0));
    }
    std::sort(firsts.begin(), firsts.end(),
              [](const Ranked& a, const Ranked& c) { return a.gain > c.gain; });
    for (int k = 0; k < kHardFirsts && k < static_cast<int>(firsts.size()); ++k) {
        PlanStyle style;
        style.judgement = now;
        style.first = &firsts[k].order;
        plans.push_back(PlayTurn(b, style, work));
    }
    Rng rng{seed};
    Order best;
    double bestValue = -1e18;
    std::vector<uint64_t> seen;
    for (const Plan& plan : plans) {
        const uint64_t h = rules::Hash(plan.end);
        if (std::find(seen.begin(), seen.end(), h) != seen.end()) continue;
        // Past the budget only the plans already played on are compared.
        if (work->weighed - start > budget && !seen.empty()) break;
        seen.push_back(h);
        const double value = PlayOnRemembered(plan.end, us, now, work) + rng.Fraction() * 1e-6;
        if (value > bestValue) {
            bestValue = value;
            best = FirstOf(plan);
        }
    }
    return best;
}

}  // namespace computer
