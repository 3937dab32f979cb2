// Plans for a whole side's turn: the judgement of a position (what each side has, what the
// opponents' reply can take, what the characters yet to act can still take, how far each is
// from a blow on foot), the rest of a turn played by that judgement one order at a time, and
// the choices of normal (the best of a few plans, from cautious to bold) and hard (plans played
// on through the opponent's reply and its own next turn).
#pragma once

#include <cstdint>
#include <vector>

#include "battle.h"
#include "outlook.h"

namespace computer {

// What a position is worth to a side, by these weights.
struct Judgement {
    double dealt = 1.5;    // worth taken from the opponents, against the same lost
    double caution = 0.6;  // share of what the opponents' next turn can take
    double focus = 0.5;    // share of what the characters yet to act can still take this turn
    double advance = 12;   // per turn's walk between a character and a blow at an opponent
};

// The position's own caution: full while blows are being exchanged, less as quiet turns pile
// up (the opponent will not come), more when behind and less when ahead.
double CautionNow(const rules::Battle& b, Side side);

// What stays fixed while one side plans its turn: the opponents' reach next turn.
struct Scene {
    Side side = FRIENDLY;
    Reach theirs;
    void Prepare(const rules::Battle& b);
};

// The worth of a position in `scene.side`'s turn, to that side.
double Evaluate(const rules::Battle& b, const Scene& scene, const Reach& ours,
                const StrikeSteps& steps, const Judgement& judgement);

struct Plan {
    std::vector<rules::Order> orders;  // the turn's orders, End Turn not among them
    rules::Battle end;                 // the position after them, before End Turn
};

// How a plan is made: the judgement its orders follow, and how many walking tiles of each
// character are weighed in full (the rest are judged by a quick look).
struct PlanStyle {
    Judgement judgement;
    int tilesWeighed = 6;
    // The first order, when given (a variant of a plan).
    const rules::Order* first = nullptr;
};

// Counts the orders weighed, the measure of the search's work.
struct Work {
    int64_t weighed = 0;
};

// The rest of the side to move's turn, one order at a time: each time the order that gains
// most over its character staying where it is, until none gains.
Plan PlayTurn(const rules::Battle& b, const PlanStyle& style, Work* work);

// The worth of a finished turn (before End Turn) to the side that played it.
double JudgeEnd(const rules::Battle& end, Side side, const Judgement& judgement);

// Normal: a cautious, a middling and a bold plan for the rest of the turn, judged at the
// position's own caution; the first order of the best (End Turn: index -1).
rules::Order ChoosePlanned(const rules::Battle& b, uint64_t seed, Work* work);
// Hard: more plans, each played on through the opponent's whole reply (as normal plays it) and
// its own next turn, within a budget of orders weighed.
rules::Order ChooseSearched(const rules::Battle& b, uint64_t seed, int64_t budget, Work* work);

}  // namespace computer
