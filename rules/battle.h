// The battle as a plain value, and every rule of the game on it: where a character may move,
// who is in reach, what an exchange does, the end of a turn and of a match. The game plays its
// frames on these functions, the computer player searches on copies of the value, and the
// aids forecast with them: one implementation of each rule. Nothing here draws, reads files or
// knows of the engine.
#pragma once

#include <cstdint>
#include <vector>

#include "grid.h"
#include "side.h"

namespace rules {

// The values of a character the rules read and write.
struct Unit {
    int32_t x = 0;
    int32_t y = 0;
    int32_t hp = 0;
    int32_t maxHp = 0;
    int32_t mp = 0;
    int32_t maxMp = 0;
    int32_t attack = 0;
    int32_t defense = 0;
    int32_t skill = 0;
    int32_t moveRange = 0;
    int32_t attackRange = 0;
    int32_t spell = 0;
    bool done = false;
    bool removed = false;
    bool operator==(const Unit&) const = default;
};

}  // namespace rules

// How a match stands.
enum MatchOutcomeValue : int32_t {
    MATCH_OPEN = 0,
    MATCH_FRIENDLY_WON = 1,
    MATCH_ENEMY_WON = 2,
    MATCH_DRAWN = 3,  // no side left, or neither side dealt damage for QUIET_TURNS_TO_DRAW turns
};

// Whole turns in a row without a hit point lost on either side that end a match as a draw: a
// match in which both sides only wait would otherwise never end.
constexpr int32_t QUIET_TURNS_TO_DRAW = 20;

namespace rules {

struct Battle {
    int32_t terrain[MAP_CELLS] = {};
    Unit units[2][ROSTER_SIZE];  // by Side
    Side toMove = FRIENDLY;  // once the match is decided: its winner, Friendly after a draw
    int32_t turn = 1;  // End Turns since the scenario's start, plus one
    int32_t outcome = MATCH_OPEN;
    int32_t decidedTurn = 0;      // the turn the match was decided on; 0 while open
    int32_t damageTaken[2] = {};  // hit points lost by each side's characters
    int32_t lastDamageTurn = 0;   // the turn a character last lost hit points; 0: none yet
    bool operator==(const Battle&) const = default;
};

// ---- The board ------------------------------------------------------------------------------

// Orthogonal steps, counted wide so that positions a roster puts far off the map cannot
// overflow.
int Distance(int x1, int y1, int x2, int y2);
// The lowest index of `side`'s roster standing on (x, y), or -1.
int IndexAt(const Battle& b, Side side, int x, int y);
// Whether a character of `side` other than `self` stands on (x, y).
bool AllyAt(const Battle& b, Side side, int x, int y, int self);
// Fills moveGrid (1 where the character may end its move) and stepCost (least steps, -1 where
// not reached). An ally's tile is passed through but not stopped on; an opponent's tile, trees
// and water block.
void SearchMoveRange(const Battle& b, Side side, int index, uint8_t* moveGrid, int32_t* stepCost);
// Whether an opponent of `side` still on the field is within r steps of (x, y).
bool OpponentWithin(const Battle& b, Side side, int x, int y, int r);
// Whether Magic is offered to a caster of `side` on (x, y) with this spell and magic points.
bool CanCast(const Battle& b, Side side, int x, int y, int32_t spell, int32_t mp);
// The reach of a spell code: the table's, and one step for codes outside it.
int SpellReach(int32_t spell);
// Whether the attack-target step accepts a target at distance d.
bool AttackTargetInReach(int32_t attackRange, int d);
// Whether the spell-target step accepts a target at distance d for this spell code.
bool SpellTargetInReach(int32_t spell, int d);

// ---- An exchange ----------------------------------------------------------------------------

// A difference held within 0 and the largest int32: a roster may hold any 32-bit values.
int32_t PositiveOrZero(int64_t v);

// What an exchange will do, settled when its target is confirmed. The hit points after are
// where the health bar drains to; a character already below them keeps its own.
struct Exchange {
    int32_t damage = 0;
    int32_t counterDamage = 0;  // melee only
    int32_t attackerHpAfter = 0;
    int32_t defenderHpAfter = 0;
    int32_t attackerMpAfter = 0;  // a spell's cost is paid at once
};
bool CanCounter(const Unit& attacker, const Unit& defender);
Exchange Melee(const Unit& attacker, const Unit& defender);
Exchange Spell(const Unit& caster, const Unit& target);

// ---- Orders and what they cause --------------------------------------------------------------

enum class Action : uint8_t { Rest, Attack, Magic };

// One character's part of a turn: where it walks and what it does there. index -1 is End Turn.
struct Order {
    int index = -1;
    int destX = 0, destY = 0;
    Action action = Action::Rest;
    int target = -1;  // on the other side's roster, for Attack and Magic
    bool operator==(const Order&) const = default;
};

enum class EventKind : uint8_t {
    Moved,      // the character walked to (x, y)
    Rested,     // it chose Rest
    Struck,     // its melee blow hit `other` for `amount`, down to hpAfter
    Cast,       // its spell hit `other` for `amount`, down to hpAfter
    Countered,  // `other` (the attacker) took `amount` from its answer, down to hpAfter
    Fell,       // the character left the field
    TurnEnded,  // the side ended its turn; the other side's turn `amount` begins
    Decided,    // the match is over: `amount` is the outcome
};

struct Event {
    EventKind kind = EventKind::Moved;
    Side side = FRIENDLY;  // of the character the event is about, or the side ending its turn
    int index = -1;
    int other = -1;
    int32_t amount = 0;
    int32_t hpAfter = 0;
    // Struck and Cast: the rest of the exchange as it was settled: what the defender's answer
    // takes if it comes (melee only) and the actor's hit points after it.
    int32_t counterAmount = 0;
    int32_t actorHpAfter = 0;
    int32_t x = 0, y = 0;
    bool operator==(const Event&) const = default;
};

// The events of one order, in the order they happen (at most: moved, struck, fell or
// countered, fell, decided).
class Events {
  public:
    static constexpr int kMax = 8;
    void Add(const Event& e) {
        if (count_ < kMax) items_[count_++] = e;
    }
    const Event* begin() const { return items_; }
    const Event* end() const { return items_ + count_; }
    int size() const { return count_; }
    const Event* Find(EventKind kind) const;

  private:
    Event items_[kMax];
    int count_ = 0;
};

// Whether a character of `side` can still be given an order this turn: on the field, not done,
// and the one that Enter on its tile selects (a later character of its side on the same tile,
// or an opponent there, takes the Enter instead).
bool CanAct(const Battle& b, Side side, int index);
// Calls visit(order) for every order character `index` of the side to move may be given, as
// the game's menus and target steps accept them: every tile it may end on with Rest, and there
// Attack and Magic on each opponent in reach.
template <class Visit>
void ForEachOrder(const Battle& b, int index, Visit&& visit);
// Every order of the side to move, End Turn last.
std::vector<Order> LegalOrders(const Battle& b);
bool IsLegal(const Battle& b, const Order& order);

// Carries out a legal order of the side to move (End Turn included) and returns its events.
Events Apply(Battle& b, const Order& order);
// The side to move ends its turn: its characters may act again next turn and the other side's
// turn begins, unless this was the last of QUIET_TURNS_TO_DRAW quiet turns: then the match is
// drawn on this turn.
Events EndTurn(Battle& b);
// What Apply would do, without doing it: the forecast of an order.
Events Forecast(const Battle& b, const Order& order);

// The result of the match if a side has no character left (MATCH_OPEN otherwise).
int32_t WipeOutcome(const Battle& b);
// An exchange is over: if a side has no character left, the match is decided on this turn.
// Returns whether it now is.
bool SettleIfWiped(Battle& b, Events* events = nullptr);
// Whether ending the turn now would draw the match.
bool QuietTurnsDraw(const Battle& b);
inline bool Decided(const Battle& b) {
    return b.outcome != MATCH_OPEN;
}

// FNV-1a over every field, the same on every machine.
uint64_t Hash(const Battle& b);

// ---- ForEachOrder, here for the computer's inner loop -----------------------------------------

template <class Visit>
void ForEachOrder(const Battle& b, int index, Visit&& visit) {
    const Side side = b.toMove;
    const Side other = Opposite(side);
    uint8_t grid[MAP_CELLS];
    int32_t cost[MAP_CELLS];
    SearchMoveRange(b, side, index, grid, cost);
    const Unit& mover = b.units[side][index];
    const Unit* opp = b.units[other];
    for (int cell = 0; cell < MAP_CELLS; ++cell) {
        if (!grid[cell]) continue;
        Order order;
        order.index = index;
        order.destX = cell / MAP_SIZE;
        order.destY = cell % MAP_SIZE;
        visit(order);
        const bool attackOffered =
            OpponentWithin(b, side, order.destX, order.destY, mover.attackRange);
        const bool magicOffered = CanCast(b, side, order.destX, order.destY, mover.spell, mover.mp);
        if (!attackOffered && !magicOffered) continue;
        for (int j = 0; j < ROSTER_SIZE; ++j) {
            if (opp[j].removed || !OnMap(opp[j].x, opp[j].y)) continue;
            // The target step takes the first character standing on the chosen tile.
            if (IndexAt(b, other, opp[j].x, opp[j].y) != j) continue;
            const int d = Distance(order.destX, order.destY, opp[j].x, opp[j].y);
            order.target = j;
            if (attackOffered && AttackTargetInReach(mover.attackRange, d)) {
                order.action = Action::Attack;
                visit(order);
            }
            if (magicOffered && SpellTargetInReach(mover.spell, d)) {
                order.action = Action::Magic;
                visit(order);
            }
        }
    }
}

}  // namespace rules
