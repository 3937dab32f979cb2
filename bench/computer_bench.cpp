// One whole turn's decision of the computer player (every order of the side, one after the
// other, until it ends its turn) on the busiest position of each scenario, at normal and hard,
// against the greedy baseline deciding the same turn in the same run. The busiest position is
// the start of the Friendly turn with the most orders to choose from in a match that normal
// plays against itself from the scenario's start.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "computer_player.h"
#include "game_state.h"
#include "game_folder_copy.h"
#include "peer_ratio.h"
#include "platform/headless_platform.h"
#include "windx.h"

namespace {

computer::Position g_busiest[2];
int g_orders[2];


// Normal against itself on the copy of the position, turn by turn; the Friendly turn's start
// with the widest choice is kept.
void FindBusiest(int scenario, computer::Position start) {
    computer::Position p = start;
    g_busiest[scenario] = p;
    g_orders[scenario] = computer::CountOrders(p, FRIENDLY);
    for (int turn = 1; turn <= 40; ++turn) {
        const Side side = turn % 2 == 1 ? FRIENDLY : ENEMY;
        for (computer::Unit& u : p.units[side]) u.done = false;
        p.turn = (turn + 1) / 2;
        if (side == FRIENDLY) {
            const int orders = computer::CountOrders(p, FRIENDLY);
            if (orders > g_orders[scenario]) {
                g_orders[scenario] = orders;
                g_busiest[scenario] = p;
            }
        }
        for (int n = 0; n < 8; ++n) {
            const computer::Order o =
                computer::ChooseOrder(p, side, ComputerLevel::Normal, turn * 8 + n);
            if (o.index < 0) break;
            computer::ApplyOrder(&p, side, o);
        }
    }
}

void WholeTurn(benchmark::State& state, ComputerLevel level) {
    const computer::Position& start = g_busiest[state.range(0)];
    int orders = 0;
    for (auto _ : state) {
        computer::Position p = start;
        for (int n = 0; n < 8; ++n) {
            const computer::Order o = computer::ChooseOrder(p, FRIENDLY, level, 42 + n);
            if (o.index < 0) break;
            computer::ApplyOrder(&p, FRIENDLY, o);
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
    FindBusiest(0, computer::CapturePosition());
    LoadNextScenario();
    FindBusiest(1, computer::CapturePosition());
    std::printf(
        "busiest Friendly turns: scenario 1 with %d orders to choose from, scenario 2 with %d\n",
        g_orders[0], g_orders[1]);
    return bench::RunWithRatios(argc, argv,
                                {{"BM_TurnDecision_Normal/0", "BM_TurnDecision_Greedy/0"},
                                 {"BM_TurnDecision_Normal/1", "BM_TurnDecision_Greedy/1"},
                                 {"BM_TurnDecision_Hard/0", "BM_TurnDecision_Greedy/0"},
                                 {"BM_TurnDecision_Hard/1", "BM_TurnDecision_Greedy/1"}});
}
