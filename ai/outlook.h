// What a side can see of a position before it acts: how far each tile is from a blow at the
// opponents on foot (around trees, water and characters), which tiles each character can strike
// within one move, and what a side's whole strike would take if every character of it attacks
// once. The computer player's judgement of a position is built from these.
#pragma once

#include <cstdint>
#include <vector>

#include "battle.h"

namespace computer {

// A set of the board's tiles.
struct Tiles {
    uint64_t w[4] = {};
    void Set(int cell) { w[cell >> 6] |= uint64_t{1} << (cell & 63); }
    bool Has(int cell) const { return (w[cell >> 6] >> (cell & 63)) & 1; }
    void Add(const Tiles& o) {
        for (int k = 0; k < 4; ++k) w[k] |= o.w[k];
    }
    bool Any() const { return (w[0] | w[1] | w[2] | w[3]) != 0; }
};

// Walking steps from every tile to the nearest of `sources`, over passable ground and not
// through `blocked` (may be null); -1 where none is reached.
void WalkingSteps(const int32_t* terrain, const std::vector<int>& sources, const Tiles* blocked,
                  int32_t* steps);

// The damage a spell does now: none without the magic points to cast it.
int SpellDamageNow(const rules::Unit& u);
// How far a character's blow or castable spell reaches, whichever is farther.
int StrikeRange(const rules::Unit& u);
// What a character is worth to its side: a living body, its hit points, what it can still hit.
double ValueOf(const rules::Unit& u);
double Worth(const rules::Battle& b, Side side);

// The tiles each character of a side can strike within one move from where it stands, with its
// blow and with its spell. Characters not asked for (or not on the field) strike nothing.
struct Reach {
    Tiles melee[ROSTER_SIZE];
    Tiles spell[ROSTER_SIZE];
    uint8_t present = 0;  // by roster index: the characters whose reach was worked out
};
void ComputeReach(const rules::Battle& b, Side side, uint8_t which, Reach* reach);
// Every character of the side on the field.
uint8_t OnField(const rules::Battle& b, Side side);

// Walking steps, for each tile, to a tile from which a blow of reach r lands on an opponent of
// `side` (r of 1 to 3; a farther reach counts as 3). The opponents' tiles are not walked
// through; the side's own are (its characters pass through each other).
class StrikeSteps {
  public:
    void Compute(const rules::Battle& b, Side side);
    // Steps for this character from (x, y); a large number where it cannot get there.
    int32_t From(const rules::Unit& u, int x, int y) const;

  private:
    int32_t steps_[3][MAP_CELLS];
};

// What one side's strike takes, every character attacking at most once: first the kills it can
// make with the fewest attackers for their worth (a melee blow needs a free tile beside its
// target), then the best blow of each attacker left.
struct StrikeEstimate {
    double taken = 0;      // worth the defenders lose
    double countered = 0;  // worth the attackers lose to counter-attacks
    int kills = 0;
};
StrikeEstimate EstimateStrike(const rules::Battle& b, Side attacker, const Reach& reach,
                              uint8_t attackers);

}  // namespace computer
