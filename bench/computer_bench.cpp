// One whole turn's decision of the computer player (every order of the side, one after the
// other, until it ends its turn) on the busiest position of each scenario, at normal and hard,
// against the greedy baseline deciding the same turn in the same run. The busiest position is
// the start of the Friendly turn with the most orders to choose from in a match that normal
// plays against itself from the scenario's start.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "battle_now.h"
#include "computer_player.h"
#include "game_folder_copy.h"
#include "game_state.h"
#include "peer_ratio.h"
#include "platform/headless_platform.h"
#include "windx.h"

namespace {

rules::Battle g_busiest[2];
int g_orders[2];

// The orders the side to move may give now, End Turn aside: how wide its choice is.
int CountOrders(const rules::Battle& b) {
    return static_cast<int>(rules::LegalOrders(b).size()) - 1;
}

// Normal against itself on the copy of the position, turn by turn; the Friendly turn's start
// with the widest choice is kept.
void FindBusiest(int scenario, rules::Battle p) {
    g_busiest[scenario] = p;
    g_orders[scenario] = CountOrders(p);
    for (int turn = 1; turn <= 40 && !rules::Decided(p); ++turn) {
        if (p.toMove == FRIENDLY) {
            const int orders = CountOrders(p);
            if (orders > g_orders[scenario]) {
                g_orders[scenario] = orders;
                g_busiest[scenario] = p;
            }
        }
        for (int n = 0; n < 9 && !rules::Decided(p); ++n) {
            const rules::Order o = computer::ChooseOrder(p, ComputerLevel::Normal, turn * 8 + n);
            rules::Apply(p, o);
            if (o.index < 0) break;
        }
    }
}

void WholeTurn(benchmark::State& state, ComputerLevel level) {
    const rules::Battle& start = g_busiest[state.range(0)];
    int orders = 0;
    for (auto _ : state) {
        rules::Battle p = start;
        for (int n = 0; n < 8; ++n) {
            const rules::Order o = computer::ChooseOrder(p, level, 42 + n);
            if (o.index < 0) break;
            rules::Apply(p, o);
            ++orders;
        }
        benchmark::DoNotOptimize(p);
    }
    state.counters["orders/turn"] = static_cast<double>(orders) / state.iterations();
    state.counters["choices"] = g_orders[state.range(0)];
}

void BM_TurnDecision_Greedy(benchmark::State& state) {
    WholeTurn(state, ComputerLevel::Greedy);
}
void BM_TurnDecision_Normal(benchmark::State& state) {
    WholeTurn(state, ComputerLevel::Normal);
}
void BM_TurnDecision_Hard(benchmark::State& state) {
    WholeTurn(state, ComputerLevel::Hard);
}

}  // namespace

BENCHMARK(BM_TurnDecision_Greedy)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TurnDecision_Normal)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TurnDecision_Hard)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    EnterGameCopy();
    platform::HeadlessPlatform host;
    platform::SetHost(&host);
    GameSetup();
    FindBusiest(0, BattleNow());
    LoadNextScenario();
    FindBusiest(1, BattleNow());
    std::printf(
        "busiest Friendly turns: scenario 1 with %d orders to choose from, scenario 2 with %d\n",
        g_orders[0], g_orders[1]);
    return bench::RunWithRatios(argc, argv,
                                {{"BM_TurnDecision_Normal/0", "BM_TurnDecision_Greedy/0"},
                                 {"BM_TurnDecision_Normal/1", "BM_TurnDecision_Greedy/1"},
                                 {"BM_TurnDecision_Hard/0", "BM_TurnDecision_Greedy/0"},
                                 {"BM_TurnDecision_Hard/1", "BM_TurnDecision_Greedy/1"}});
}
