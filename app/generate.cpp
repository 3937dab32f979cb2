/*
 * Turns a seed into a scenario folder in the player's data folder and prints where it is and how
 * to play it. The character pool, the data folder and whatever already stands at the target path
 * are checked before anything is generated, and each failure ends in one line on standard error
 * and status 1.
 */
#include "generate.h"

#include <cstdio>
#include <filesystem>
#include <random>

#include "scenario_folder.h"
#include "scenario_generator.h"
#include "scenario_write.h"
#include "user_folders.h"

namespace app {

namespace {

int Fail(const std::string& line) {
    std::fprintf(stderr, "valdren: %s\n", line.c_str());
    return 1;
}

// A seed nobody chose, within what --seed takes back.
uint64_t FreshSeed() {
    std::random_device device;
    // Held in 64 bits so that the shift by 32 keeps the first draw's bits. The mask clears the top
    // bit, which leaves a seed from 0 to 2^63 - 1.
    const uint64_t high = device(), low = device();
    return ((high << 32) ^ low) & (UINT64_MAX / 2);
}

}  // namespace

int GenerateToScenarios(const Options& options) {
    std::vector<CharacterPair> pool;
    std::vector<ScenarioProblem> problems;
    if (!BuiltInCharacterPairs(&pool, &problems)) {
        // Relies on at least one problem being reported whenever the pool cannot be built.
        return Fail("cannot read the built-in characters: " + ProblemLine(problems.front()));
    }
    const uint64_t seed = options.seedGiven ? options.seed : FreshSeed();
    const std::string name =
        options.generateName.empty() ? GeneratedName(seed) : options.generateName;
    const std::string data = XdgBaseFolder("XDG_DATA_HOME", "/.local/share");
    if (data.empty()) return Fail("cannot find a home folder to keep the scenario in");
    const std::string folder = data + "/valdren/scenarios";
    std::string error;
    if (!MakeFolders(folder, &error)) return Fail(error);
    const std::string path = folder + "/" + name;
    std::error_code missing;
    // symlink_status looks at the link itself, so even a link that leads nowhere counts as
    // something already there.
    if (std::filesystem::exists(std::filesystem::symlink_status(path, missing))) {
        Scenario there;
        std::vector<ScenarioProblem> ignored;
        // The problems found are dropped: only the generated flag decides whether the folder may
        // be replaced.
        ReadScenarioFolder(name, path, &there, &ignored);
        if (!there.generated) {
            return Fail(path +
                        " exists and is not a generated scenario; it is left as it is "
                        "(choose another --name)");
        }
    }
    const Scenario scenario = GenerateScenario(seed, pool, name);
    if (!WriteScenarioFolder(scenario, path, &error)) return Fail(error);
    std::printf("generated %s (seed %llu): %s\n%s\nplay it with: valdren --scenario=%s\n",
                name.c_str(), static_cast<unsigned long long>(seed), scenario.description.c_str(),
                path.c_str(), name.c_str());
    return 0;
}

}  // namespace app
