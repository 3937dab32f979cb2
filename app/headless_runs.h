// The runs of --headless: on the in-memory backend, without a window, each printing what it
// came to on standard output.
#pragma once

#include "match_start.h"
#include "options.h"

namespace app {

// A replay of the record as fast as it goes (its final state printed), a tournament between
// the computer's levels (the tally), or a network side playing its script (the final state).
// Returns the program's exit code.
int RunHeadless(const Options& options, const MatchStart& start);

}  // namespace app
