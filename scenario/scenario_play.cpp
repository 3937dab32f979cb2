#include "scenario_play.h"

#include "scenario_list.h"

namespace {

struct Play {
    std::vector<Scenario> list = BuiltInScenarios();
    int32_t start = 0;
};

// Made on first use: the program's entry sets it before the game's globals exist.
Play& ThePlay() {
    static Play play;
    return play;
}

}  // namespace

void SetMatchScenarios(std::vector<Scenario> added, int32_t start) {
    Play& play = ThePlay();
    play.list = BuiltInScenarios();
    for (Scenario& s : added) play.list.push_back(std::move(s));
    const int32_t last = static_cast<int32_t>(play.list.size()) - 1;
    play.start = start < 0 ? 0 : start > last ? last : start;
}

const std::vector<Scenario>& MatchScenarios() {
    return ThePlay().list;
}

int32_t StartScenarioIndex() {
    return ThePlay().start;
}
