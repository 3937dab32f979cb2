#include "battle.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "spells.h"
#include "terrain.h"

namespace rules {

namespace {

constexpr int kNeighbours[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

bool OpponentAt(const Battle& b, Side side, int x, int y) {
    return IndexAt(b, Opposite(side), x, y) >= 0;
}

// Hit points lost, held within 0..INT32_MAX: a tally that has reached the largest int stays
// there. Returns whether any was lost.
bool AddLoss(int32_t& tally, int32_t before, int32_t after) {
    const int64_t lost = std::max<int64_t>(int64_t{before} - after, 0);
    tally = static_cast<int32_t>(std::min<int64_t>(int64_t{tally} + lost, INT32_MAX));
    return lost > 0;
}

// The health bar drains to hpAfter; a character already at or below it keeps its own hit
// points. Out of them, it leaves the field.
bool Drain(Unit& u, int32_t hpAfter) {
    u.hp = std::min(u.hp, hpAfter);
    if (u.hp > 0) return false;
    u.removed = true;
    u.x = u.y = -1;
    return true;
}

// The decided match belongs to its winner (Friendly after a draw): in the game the winner's
// player has the result screen and starts the next match.
void Decide(Battle& b, int32_t outcome, Events* events) {
    if (events) events->Add({.kind = EventKind::Decided, .side = b.toMove, .amount = outcome});
    b.outcome = outcome;
    b.decidedTurn = b.turn;
    b.toMove = outcome == MATCH_ENEMY_WON ? ENEMY : FRIENDLY;
}

}  // namespace

int Distance(int x1, int y1, int x2, int y2) {
    const int64_t d = std::llabs(int64_t{x2} - x1) + std::llabs(int64_t{y2} - y1);
    return d > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                               : static_cast<int>(d);
}

int IndexAt(const Battle& b, Side side, int x, int y) {
    for (int i = 0; i < ROSTER_SIZE; ++i) {
        if (b.units[side][i].x == x && b.units[side][i].y == y) return i;
    }
    return -1;
}

bool AllyAt(const Battle& b, Side side, int x, int y, int self) {
    for (int i = 0; i < ROSTER_SIZE; ++i) {
        if (i != self && b.units[side][i].x == x && b.units[side][i].y == y) return true;
    }
    return false;
}

// Breadth first: tiles are entered in order of their step count, so each is entered once,
// with its least count.
void SearchMoveRange(const Battle& b, Side side, int index, uint8_t* moveGrid, int32_t* stepCost) {
    std::memset(moveGrid, 0, MAP_CELLS);
    std::fill(stepCost, stepCost + MAP_CELLS, -1);
    // Who stands where, marked once: the search asks of every tile it reaches (the computer
    // player asks for thousands of searches a decision).
    bool ally[MAP_CELLS] = {}, opponent[MAP_CELLS] = {};
    for (int i = 0; i < ROSTER_SIZE; ++i) {
        const Unit& own = b.units[side][i];
        if (i != index && OnMap(own.x, own.y)) ally[Cell(own.x, own.y)] = true;
        const Unit& their = b.units[Opposite(side)][i];
        if (OnMap(their.x, their.y)) opponent[Cell(their.x, their.y)] = true;
    }
    auto walkThrough = [&](int x, int y) {
        if (ally[Cell(x, y)]) return true;
        return Passable(b.terrain[Cell(x, y)]) && !opponent[Cell(x, y)];
    };
    auto enter = [&](int x, int y, int steps) {
        stepCost[Cell(x, y)] = steps;
        if (Passable(b.terrain[Cell(x, y)]) && !ally[Cell(x, y)] && !opponent[Cell(x, y)]) {
            moveGrid[Cell(x, y)] = 1;
        }
    };
    const Unit& mover = b.units[side][index];
    // A roster may place a character off the map; it then reaches nothing.
    if (!OnMap(mover.x, mover.y) || !walkThrough(mover.x, mover.y)) return;

    int queue[MAP_CELLS];
    int head = 0, tail = 0;
    enter(mover.x, mover.y, 0);
    queue[tail++] = Cell(mover.x, mover.y);
    while (head < tail) {
        const int cell = queue[head++];
        const int x = cell / MAP_SIZE, y = cell % MAP_SIZE;
        const int steps = stepCost[cell];
        if (steps >= mover.moveRange) continue;
        for (const auto& d : kNeighbours) {
            const int nx = x + d[0], ny = y + d[1];
            if (!OnMap(nx, ny) || stepCost[Cell(nx, ny)] != -1) continue;
            if (!walkThrough(nx, ny)) continue;
            enter(nx, ny, steps + 1);
            queue[tail++] = Cell(nx, ny);
        }
    }
}

// Fallen characters keep (-1, -1) and count for nobody: without this a fallen opponent would
// seem within reach of the map's top-left corner.
bool OpponentWithin(const Battle& b, Side side, int x, int y, int r) {
    if (r < 0) return false;
    for (const Unit& c : b.units[Opposite(side)]) {
        if (!c.removed && Distance(x, y, c.x, c.y) <= r) return true;
    }
    return false;
}

int SpellReach(int32_t spell) {
    const SpellEntry* entry = FindSpell(spell);
    return entry ? entry->range : 1;
}

bool CanCast(const Battle& b, Side side, int x, int y, int32_t spell, int32_t mp) {
    if (spell == 0) return false;
    // Codes outside the table need no magic points and reach as a one-step spell.
    const SpellEntry* entry = FindSpell(spell);
    if (entry && mp < entry->cost) return false;
    const int reach = SpellReach(spell);
    // The caster's own tile is not tested on its own, only the four neighbours.
    for (const auto& d : kNeighbours) {
        if (OpponentWithin(b, side, x + d[0], y + d[1], reach - 1)) return true;
    }
    return false;
}

bool AttackTargetInReach(int32_t attackRange, int d) {
    return d <= attackRange;
}

bool SpellTargetInReach(int32_t spell, int d) {
    if (spell == 1 || spell == 2) return d <= 3;
    if (spell >= 3 && spell <= 5) return d <= 1;
    return false;
}

int32_t PositiveOrZero(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, 0, INT32_MAX));
}

bool CanCounter(const Unit& attacker, const Unit& defender) {
    return defender.attackRange >= Distance(attacker.x, attacker.y, defender.x, defender.y);
}

Exchange Melee(const Unit& attacker, const Unit& defender) {
    Exchange o;
    o.damage = PositiveOrZero(int64_t{attacker.attack} - defender.defense);
    o.counterDamage = CanCounter(attacker, defender)
                          ? PositiveOrZero(int64_t{defender.attack} - attacker.defense)
                          : 0;
    o.defenderHpAfter = PositiveOrZero(int64_t{defender.hp} - o.damage);
    // A defender that falls does not strike back.
    o.attackerHpAfter = o.defenderHpAfter == 0
                            ? attacker.hp
                            : PositiveOrZero(int64_t{attacker.hp} - o.counterDamage);
    o.attackerMpAfter = attacker.mp;
    return o;
}

Exchange Spell(const Unit& caster, const Unit& target) {
    Exchange o;
    // Code 0 ("none") and unknown codes neither hurt nor cost anything.
    const SpellEntry* spell = caster.spell >= 1 ? FindSpell(caster.spell) : nullptr;
    o.damage = spell ? spell->damage : 0;
    // Only a caster with the cost in hand may cast, but the arithmetic holds for any value.
    o.attackerMpAfter = spell ? static_cast<int32_t>(std::clamp<int64_t>(
                                    int64_t{caster.mp} - spell->cost, INT32_MIN, INT32_MAX))
                              : caster.mp;
    o.defenderHpAfter = PositiveOrZero(int64_t{target.hp} - o.damage);
    o.attackerHpAfter = caster.hp;
    return o;
}

const Event* Events::Find(EventKind kind) const {
    for (const Event& e : *this) {
        if (e.kind == kind) return &e;
    }
    return nullptr;
}

bool CanAct(const Battle& b, Side side, int index) {
    const Unit& u = b.units[side][index];
    if (u.removed || u.done || !OnMap(u.x, u.y)) return false;
    for (int j = index + 1; j < ROSTER_SIZE; ++j) {
        if (b.units[side][j].x == u.x && b.units[side][j].y == u.y) return false;
    }
    return !OpponentAt(b, side, u.x, u.y);
}

std::vector<Order> LegalOrders(const Battle& b) {
    std::vector<Order> orders;
    if (Decided(b)) return orders;
    for (int i = 0; i < ROSTER_SIZE; ++i) {
        if (CanAct(b, b.toMove, i))
            ForEachOrder(b, i, [&](const Order& o) { orders.push_back(o); });
    }
    orders.push_back(Order{});
    return orders;
}

bool IsLegal(const Battle& b, const Order& order) {
    if (Decided(b)) return false;
    if (order.index < 0) return order == Order{};
    if (order.index >= ROSTER_SIZE || !CanAct(b, b.toMove, order.index)) return false;
    bool found = false;
    ForEachOrder(b, order.index, [&](const Order& o) { found = found || o == order; });
    return found;
}

Events Apply(Battle& b, const Order& order) {
    if (order.index < 0) return EndTurn(b);
    Events events;
    const Side side = b.toMove;
    const Side other = Opposite(side);
    Unit& actor = b.units[side][order.index];
    if (actor.x != order.destX || actor.y != order.destY) {
        actor.x = order.destX;
        actor.y = order.destY;
        events.Add({.kind = EventKind::Moved,
                    .side = side,
                    .index = order.index,
                    .x = order.destX,
                    .y = order.destY});
    }
    if (order.action == Action::Rest || order.target < 0) {
        actor.done = true;
        events.Add({.kind = EventKind::Rested, .side = side, .index = order.index});
        return events;
    }
    Unit& target = b.units[other][order.target];
    const bool spell = order.action == Action::Magic;
    const Exchange x = spell ? Spell(actor, target) : Melee(actor, target);
    actor.mp = x.attackerMpAfter;
    // The tallies count what the exchange will take, as it is settled.
    const bool actorHurt = AddLoss(b.damageTaken[side], actor.hp, x.attackerHpAfter);
    const bool targetHurt = AddLoss(b.damageTaken[other], target.hp, x.defenderHpAfter);
    if (actorHurt || targetHurt) b.lastDamageTurn = b.turn;
    events.Add({.kind = spell ? EventKind::Cast : EventKind::Struck,
                .side = side,
                .index = order.index,
                .other = order.target,
                .amount = x.damage,
                .hpAfter = x.defenderHpAfter,
                .counterAmount = x.counterDamage,
                .actorHpAfter = x.attackerHpAfter});
    const bool counters = !spell && CanCounter(actor, target);
    if (Drain(target, x.defenderHpAfter)) {
        events.Add({.kind = EventKind::Fell, .side = other, .index = order.target});
    } else if (counters) {
        // Only a melee blow the defender can reach back to is answered.
        events.Add({.kind = EventKind::Countered,
                    .side = other,
                    .index = order.target,
                    .other = order.index,
                    .amount = x.counterDamage,
                    .hpAfter = x.attackerHpAfter});
        if (Drain(actor, x.attackerHpAfter)) {
            events.Add({.kind = EventKind::Fell, .side = side, .index = order.index});
        }
    }
    actor.done = true;
    SettleIfWiped(b, &events);
    return events;
}

Events EndTurn(Battle& b) {
    Events events;
    if (QuietTurnsDraw(b)) {
        Decide(b, MATCH_DRAWN, &events);
        return events;
    }
    for (Unit& u : b.units[b.toMove]) u.done = false;
    if (b.turn < INT32_MAX) ++b.turn;
    events.Add({.kind = EventKind::TurnEnded, .side = b.toMove, .amount = b.turn});
    b.toMove = Opposite(b.toMove);
    return events;
}

Events Forecast(const Battle& b, const Order& order) {
    Battle copy = b;
    return Apply(copy, order);
}

int32_t WipeOutcome(const Battle& b) {
    auto wiped = [&](Side side) {
        return std::all_of(std::begin(b.units[side]), std::end(b.units[side]),
                           [](const Unit& u) { return u.removed; });
    };
    const bool friendlyGone = wiped(FRIENDLY), enemyGone = wiped(ENEMY);
    if (friendlyGone && enemyGone) return MATCH_DRAWN;
    if (friendlyGone) return MATCH_ENEMY_WON;
    if (enemyGone) return MATCH_FRIENDLY_WON;
    return MATCH_OPEN;
}

bool SettleIfWiped(Battle& b, Events* events) {
    const int32_t outcome = WipeOutcome(b);
    if (outcome == MATCH_OPEN) return false;
    Decide(b, outcome, events);
    return true;
}

bool QuietTurnsDraw(const Battle& b) {
    return int64_t{b.turn} - b.lastDamageTurn >= QUIET_TURNS_TO_DRAW;
}

uint64_t Hash(const Battle& b) {
    uint64_t h = 0xcbf29ce484222325ull;
    auto mix = [&h](const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
    };
    auto mixInt = [&](int32_t v) { mix(&v, sizeof v); };
    for (int32_t t : b.terrain) mixInt(t);
    for (const auto& side : b.units) {
        for (const Unit& u : side) {
            for (int32_t v : {u.x, u.y, u.hp, u.maxHp, u.mp, u.maxMp, u.attack, u.defense, u.skill,
                              u.moveRange, u.attackRange, u.spell}) {
                mixInt(v);
            }
            mixInt(u.done ? 1 : 0);
            mixInt(u.removed ? 1 : 0);
        }
    }
    for (int32_t v : {int32_t{b.toMove}, b.turn, b.outcome, b.decidedTurn, b.damageTaken[0],
                      b.damageTaken[1], b.lastDamageTurn}) {
        mixInt(v);
    }
    return h;
}

}  // namespace rules
