/*
 * Works out, from one battle position, what a side's characters can strike, how far they must walk
 * to strike, and roughly what a round of strikes would gain and cost. ComputeReach turns each
 * character's move range into sets of tiles it can hit, and EstimateStrike matches those sets
 * against the other side's tiles, so the Reach must come from the same position and the attacking
 * side. Separately, StrikeSteps::Compute fills walking distances that From then looks up, so
 * Compute has to run first. ValueOf is the common scale: it prices characters for Worth and both
 * sides of the strike estimate. The battle itself is only read; results go to the caller's
 * objects.
 */
#include "outlook.h"

#include <algorithm>
#include <cstring>

#include "spells.h"
#include "terrain.h"

namespace computer {

using rules::Unit;

namespace {

constexpr int kNeighbours[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
// Stands for "cannot get there": 900 on 225 tiles, more than any real walk, which is at most 224
// steps.
constexpr int32_t kFar = 4 * MAP_CELLS;

// The set moved by `by` cells (toward higher cells when positive); cells moved off the board's
// 225 fall away.
Tiles Shifted(const Tiles& t, int by) {
    Tiles out;
    // Whole words and leftover bits are moved separately. Cell 60 moved by 15 has words 0 and bits
    // 15: it leaves word 0 and arrives as bit 11 of word 1, which is cell 75.
    const int words = (by >= 0 ? by : -by) / 64, bits = (by >= 0 ? by : -by) % 64;
    for (int k = 0; k < 4; ++k) {
        if (by >= 0) {
            const int from = k - words;
            if (from < 0) continue;
            out.w[k] = t.w[from] << bits;
            // With bits at 0 nothing crosses a word border, and the shift by 64 this would need is
            // undefined, hence the test.
            if (bits && from - 1 >= 0) out.w[k] |= t.w[from - 1] >> (64 - bits);
        } else {
            const int from = k + words;
            if (from > 3) continue;
            out.w[k] = t.w[from] >> bits;
            if (bits && from + 1 <= 3) out.w[k] |= t.w[from + 1] << (64 - bits);
        }
    }
    // The last word holds cells 192 to 224, 33 bits. A bit left above them could come back onto
    // the board with a later negative shift.
    out.w[3] &= (uint64_t{1} << (MAP_CELLS - 192)) - 1;
    return out;
}

Tiles Masked(const Tiles& t, const Tiles& mask) {
    Tiles out;
    for (int k = 0; k < 4; ++k) out.w[k] = t.w[k] & mask.w[k];
    return out;
}

// The tiles of a column's first and last rows, which a step along the column must not leave.
struct RowEdges {
    // Cells are numbered column by column, so cell 14 ends one column and cell 15 starts the next.
    // Without these masks a step of 1 would wrap from one to the other.
    Tiles notFirst, notLast;
    RowEdges() {
        for (int cell = 0; cell < MAP_CELLS; ++cell) {
            if (cell % MAP_SIZE != 0) notFirst.Set(cell);
            if (cell % MAP_SIZE != MAP_SIZE - 1) notLast.Set(cell);
        }
    }
};

// Every tile within r orthogonal steps (as the crow walks) of the tiles in the set.
void Widen(Tiles* tiles, int r) {
    // Built once, on the first call; the language makes that initialisation safe when several
    // threads arrive together.
    static const RowEdges edges;
    // No two tiles are more than 28 steps apart, so the cap of 30 loses nothing. With r at 0 or
    // below the set stays as it is.
    r = std::min(r, 2 * MAP_SIZE);
    for (int n = 0; n < r; ++n) {
        Tiles next = *tiles;
        // Each shift reads the old set, not `next`; reading `next` would let one round take two
        // steps and reach diagonal tiles.
        next.Add(Shifted(*tiles, MAP_SIZE));   // a column on
        next.Add(Shifted(*tiles, -MAP_SIZE));  // a column back
        next.Add(Shifted(Masked(*tiles, edges.notLast), 1));
        next.Add(Shifted(Masked(*tiles, edges.notFirst), -1));
        // A round that adds nothing means no later one will, so a full or empty set ends early.
        if (std::memcmp(&next, tiles, sizeof next) == 0) return;
        *tiles = next;
    }
}

// Index into the three step tables of StrikeSteps: a range of 0 counts as 1, and one above 3 as 3.
int ReachClass(int range) {
    return std::clamp(range, 1, 3) - 1;
}

}  // namespace

// Breadth-first search from all sources at once, so each tile gets the distance to its nearest
// source, and -1 stays where none leads. Sources must be cells on the map; they get 0 without a
// check of their terrain or of `blocked`, so callers filter them first.
void WalkingSteps(const int32_t* terrain, const std::vector<int>& sources, const Tiles* blocked,
                  int32_t* steps) {
    std::fill(steps, steps + MAP_CELLS, -1);
    int queue[MAP_CELLS];
    int head = 0, tail = 0;
    for (int cell : sources) {
        // A source given twice is queued once. As a cell enters the queue only when it leaves -1,
        // the queue never needs more than MAP_CELLS places.
        if (steps[cell] != -1) continue;
        steps[cell] = 0;
        queue[tail++] = cell;
    }
    while (head < tail) {
        const int cell = queue[head++];
        const int x = cell / MAP_SIZE, y = cell % MAP_SIZE;
        for (const auto& d : kNeighbours) {
            const int nx = x + d[0], ny = y + d[1];
            if (!OnMap(nx, ny)) continue;
            const int next = Cell(nx, ny);
            if (steps[next] != -1 || !Passable(terrain[next])) continue;
            if (blocked && blocked->Has(next)) continue;
            steps[next] = steps[cell] + 1;
            queue[tail++] = next;
        }
    }
}

// 0 when there is no spell, the spell is not found, or the magic points do not cover its cost.
int SpellDamageNow(const Unit& u) {
    const SpellEntry* entry = u.spell >= 1 ? FindSpell(u.spell) : nullptr;
    return entry && u.mp >= entry->cost ? entry->damage : 0;
}

// The longer of weapon range and spell reach; a spell counts only while it can be paid for and
// does damage.
int StrikeRange(const Unit& u) {
    const int spell = SpellDamageNow(u) > 0 ? rules::SpellReach(u.spell) : 0;
    return std::max<int>(std::max(u.attackRange, 0), spell);
}

// With 30 hit points, attack 20 and no spell this gives 40 + 30 + 10 = 80. The part beyond hit
// points is lost only on removal, so a kill weighs more than the same damage spread about.
double ValueOf(const Unit& u) {
    if (u.removed) return 0;
    return 40.0 + std::max(u.hp, 0) + 0.5 * std::max(u.attack, SpellDamageNow(u));
}

double Worth(const rules::Battle& b, Side side) {
    double sum = 0;
    for (const Unit& u : b.units[side]) sum += ValueOf(u);
    return sum;
}

// Bit i stands for roster index i, the same layout as `which` in ComputeReach and `attackers` in
// EstimateStrike.
uint8_t OnField(const rules::Battle& b, Side side) {
    uint8_t mask = 0;
    for (int i = 0; i < ROSTER_SIZE; ++i) {
        const Unit& u = b.units[side][i];
        if (!u.removed && OnMap(u.x, u.y)) mask |= static_cast<uint8_t>(1u << i);
    }
    return mask;
}

// Everything is reset first, so characters not in `which`, removed or off the map end with empty
// sets and no `present` bit. Widening ignores terrain: strikes cross ground that cannot be walked.
void ComputeReach(const rules::Battle& b, Side side, uint8_t which, Reach* reach) {
    *reach = Reach{};
    uint8_t grid[MAP_CELLS];
    int32_t cost[MAP_CELLS];
    for (int i = 0; i < ROSTER_SIZE; ++i) {
        const Unit& u = b.units[side][i];
        if (!(which & (1u << i)) || u.removed || !OnMap(u.x, u.y)) continue;
        rules::SearchMoveRange(b, side, i, grid, cost);
        Tiles stand;
        stand.Set(Cell(u.x, u.y));  // it may strike without moving
        for (int cell = 0; cell < MAP_CELLS; ++cell) {
            if (grid[cell]) stand.Set(cell);
        }
        if (u.attackRange >= 1) {
            reach->melee[i] = stand;
            Widen(&reach->melee[i], u.attackRange);
        }
        if (SpellDamageNow(u) > 0) {
            reach->spell[i] = stand;
            Widen(&reach->spell[i], rules::SpellReach(u.spell));
        }
        reach->present |= static_cast<uint8_t>(1u << i);
    }
}

// For each range, the tiles from which an opponent can be hit become sources at 0 and the search
// walks outward from them. Opponents block the way, the side's own characters do not. Without
// opponents there are no sources, and From answers kFar everywhere.
void StrikeSteps::Compute(const rules::Battle& b, Side side) {
    Tiles opponents;
    for (const Unit& o : b.units[Opposite(side)]) {
        if (!o.removed && OnMap(o.x, o.y)) opponents.Set(Cell(o.x, o.y));
    }
    for (int r = 1; r <= 3; ++r) {
        Tiles near = opponents;
        Widen(&near, r);
        std::vector<int> sources;
        for (int cell = 0; cell < MAP_CELLS; ++cell) {
            if (near.Has(cell) && !opponents.Has(cell) && Passable(b.terrain[cell]))
                sources.push_back(cell);
        }
        WalkingSteps(b.terrain, sources, &opponents, steps_[r - 1]);
    }
}

// The tile is given apart from the character, so a caller can ask about a place it has not walked
// to yet.
int32_t StrikeSteps::From(const Unit& u, int x, int y) const {
    if (!OnMap(x, y)) return kFar;
    const int32_t s = steps_[ReachClass(StrikeRange(u))][Cell(x, y)];
    return s < 0 ? kFar : s;
}

// A greedy estimate, not a search: nobody is moved, and each attacker strikes at most once. First
// come the kills, which may combine several attackers, then single blows by those left over.
StrikeEstimate EstimateStrike(const rules::Battle& b, Side attacker, const Reach& reach,
                              uint8_t attackers) {
    const Side defender = Opposite(attacker);
    const Unit* A = b.units[attacker];
    const Unit* D = b.units[defender];
    struct Blow {
        int64_t damage;
        int64_t counter;  // what the defender's answer takes, if it lives
        bool beside;      // needs a free tile beside the target
    };
    Blow blow[ROSTER_SIZE][ROSTER_SIZE];  // [attacker][defender], where `can`
    bool can[ROSTER_SIZE][ROSTER_SIZE] = {};
    int64_t hp[ROSTER_SIZE];
    int slots[ROSTER_SIZE];
    bool alive[ROSTER_SIZE];
    int64_t spell[ROSTER_SIZE];
    bool spellBeside[ROSTER_SIZE];
    // Only characters that ComputeReach covered have sets to read.
    attackers &= reach.present;
    for (int j = 0; j < ROSTER_SIZE; ++j) {
        if (A[j].removed || A[j].hp <= 0) attackers &= static_cast<uint8_t>(~(1u << j));
        if (!(attackers & (1u << j))) continue;
        spell[j] = SpellDamageNow(A[j]);
        spellBeside[j] = rules::SpellReach(A[j].spell) <= 1;
    }
    StrikeEstimate out;
    if (!attackers) return out;
    Tiles held;  // the defenders' tiles, where no attacker can stand
    for (int i = 0; i < ROSTER_SIZE; ++i) {
        if (!D[i].removed && OnMap(D[i].x, D[i].y)) held.Set(Cell(D[i].x, D[i].y));
    }
    bool anyBlow = false;
    for (int i = 0; i < ROSTER_SIZE; ++i) {
        const Unit& d = D[i];
        alive[i] = !d.removed && OnMap(d.x, d.y) && d.hp > 0;
        hp[i] = d.hp;
        slots[i] = 0;
        if (!alive[i]) continue;
        const int cell = Cell(d.x, d.y);
        for (int j = 0; j < ROSTER_SIZE; ++j) {
            if (!(attackers & (1u << j))) continue;
            const Unit& a = A[j];
            Blow best{0, 0, false};
            bool any = false;
            if (reach.melee[j].Has(cell)) {
                // Subtracted in 64 bits so that extreme values cannot overflow, and never below 0:
                // attack 30 against defense 12 deals 18.
                best.damage = std::max<int64_t>(int64_t{a.attack} - d.defense, 0);
                // A blow from beyond the defender's own reach is not answered.
                best.counter = d.attackRange >= a.attackRange
                                   ? std::max<int64_t>(int64_t{d.attack} - a.defense, 0)
                                   : 0;
                best.beside = a.attackRange <= 1;
                any = best.damage > 0;
            }
            // The spell's damage is taken whole, without defense or answer, so it is compared with
            // the blow's net result: a blow of 18 answered by 10 nets 8, and a spell of 8 or more
            // replaces it.
            if (spell[j] > 0 && reach.spell[j].Has(cell) &&
                (!any || spell[j] >= best.damage - best.counter)) {
                best = {spell[j], 0, spellBeside[j]};
                any = true;
            }
            if (!any) continue;
            can[j][i] = true;
            blow[j][i] = best;
            anyBlow = true;
        }
        // Counts the places for blows that must come from beside the target. Tiles held by other
        // defenders are out; those where attackers stand still count.
        for (const auto& n : kNeighbours) {
            const int nx = d.x + n[0], ny = d.y + n[1];
            if (OnMap(nx, ny) && Passable(b.terrain[Cell(nx, ny)]) && !held.Has(Cell(nx, ny)))
                ++slots[i];
        }
    }
    if (!anyBlow) return out;

    int64_t attackerHp[ROSTER_SIZE];
    for (int j = 0; j < ROSTER_SIZE; ++j) attackerHp[j] = A[j].hp;
    uint8_t used = 0;
    // Loss is capped at the hit points left. An attacker with 10 hit points and attack 20,
    // answered by 25, costs 10 for the hit points and 50 for the rest of its value, 60 in all.
    auto counterOn = [&](int j, int64_t amount) {
        if (amount <= 0 || attackerHp[j] <= 0) return;
        const int64_t lost = std::min(amount, attackerHp[j]);
        attackerHp[j] -= lost;
        out.countered += static_cast<double>(lost);
        if (attackerHp[j] <= 0) out.countered += ValueOf(A[j]) - A[j].hp;
    };

    // Kills, the cheapest for their worth first.
    for (;;) {
        // Each round settles one target, or ends the loop when none can be killed. Targets are
        // weighed again every time, because the attackers just used are no longer free.
        int bestTarget = -1;
        double bestScore = 0;
        int chosenBest[ROSTER_SIZE];
        int chosenBestCount = 0;
        for (int i = 0; i < ROSTER_SIZE; ++i) {
            if (!alive[i]) continue;
            int order[ROSTER_SIZE];
            int n = 0;
            int64_t all = 0;
            for (int j = 0; j < ROSTER_SIZE; ++j) {
                if (can[j][i] && !(used & (1u << j)) && attackerHp[j] > 0) {
                    order[n++] = j;
                    all += blow[j][i].damage;
                }
            }
            if (all < hp[i]) continue;  // not even every blow kills it
            // Hardest blows first (insertion: at most eight).
            for (int k = 1; k < n; ++k) {
                for (int m = k; m > 0 && blow[order[m]][i].damage > blow[order[m - 1]][i].damage;
                     --m)
                    std::swap(order[m], order[m - 1]);
            }
            int chosen[ROSTER_SIZE];
            int count = 0, beside = 0;
            int64_t sum = 0;
            for (int k = 0; k < n && sum < hp[i]; ++k) {
                const int j = order[k];
                // Skipped rather than stopped at: a weaker blow further down the order may strike
                // from a distance and need no place beside.
                if (blow[j][i].beside && beside >= slots[i]) continue;
                beside += blow[j][i].beside ? 1 : 0;
                chosen[count++] = j;
                sum += blow[j][i].damage;
            }
            // Too few places beside the target can leave the sum short even though all blows
            // together would have been enough.
            if (sum < hp[i] || count == 0) continue;
            // Value per attacker spent: a target worth 80 felled by one goes before a target worth
            // 90 that takes two, at 45 each.
            const double score = ValueOf(D[i]) / count;
            if (score > bestScore) {
                bestScore = score;
                bestTarget = i;
                chosenBestCount = count;
                std::copy(chosen, chosen + count, chosenBest);
            }
        }
        if (bestTarget < 0) break;
        // The blow that kills is not answered: the strongest answer is the one spared.
        int spared = -1;
        for (int k = 0; k < chosenBestCount; ++k) {
            const int j = chosenBest[k];
            if (spared < 0 || blow[j][bestTarget].counter > blow[spared][bestTarget].counter)
                spared = j;
        }
        for (int k = 0; k < chosenBestCount; ++k) {
            const int j = chosenBest[k];
            used |= static_cast<uint8_t>(1u << j);
            // With answers of 12, 5 and 5 the 12 is dropped and 10 is charged.
            if (j != spared) counterOn(j, blow[j][bestTarget].counter);
        }
        // No partial damage has been dealt yet at this stage, so this comes to the target's full
        // value.
        out.taken +=
            ValueOf(D[bestTarget]) - D[bestTarget].hp + static_cast<double>(hp[bestTarget]);
        ++out.kills;
        alive[bestTarget] = false;
        hp[bestTarget] = 0;
    }

    // The rest strike where they gain most, none into an answer that would kill it.
    for (int j = 0; j < ROSTER_SIZE; ++j) {
        // Taken in roster order, each seeing the hit points that earlier blows left.
        if (!(attackers & (1u << j)) || (used & (1u << j)) || attackerHp[j] <= 0) continue;
        int target = -1;
        double bestGain = 0;
        for (int i = 0; i < ROSTER_SIZE; ++i) {
            if (!can[j][i] || !alive[i]) continue;
            const int64_t dealt = std::min(blow[j][i].damage, hp[i]);
            const bool kills = dealt >= hp[i];
            const int64_t answer = kills ? 0 : blow[j][i].counter;
            if (answer >= attackerHp[j]) continue;
            // Dealing 15 for an answer of 6 gains 9. Finishing a target with 5 left and attack 20,
            // no spell, gains 5 + 40 + 10 = 55.
            const double gain = static_cast<double>(dealt) - static_cast<double>(answer) +
                                (kills ? ValueOf(D[i]) - D[i].hp : 0);
            if (gain > bestGain) {
                bestGain = gain;
                target = i;
            }
        }
        if (target < 0) continue;
        const int64_t dealt = std::min(blow[j][target].damage, hp[target]);
        hp[target] -= dealt;
        out.taken += static_cast<double>(dealt);
        if (hp[target] <= 0) {
            // Its hit points were already counted blow by blow, so only the rest of its value is
            // added.
            out.taken += ValueOf(D[target]) - D[target].hp;
            ++out.kills;
            alive[target] = false;
        } else {
            // This cannot fell the attacker: targets whose answer would do so were passed over
            // above.
            counterOn(j, blow[j][target].counter);
        }
    }
    return out;
}

}  // namespace computer
