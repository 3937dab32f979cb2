// The command line parsed as the program parses it, for the tests of the options.
#pragma once

#include <string>
#include <vector>

#include "options.h"

struct Parsed {
    bool ok;
    app::Options options;
    std::string error;
};

inline Parsed Parse(std::vector<std::string> words) {
    words.insert(words.begin(), "valdren");
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    Parsed result{};
    result.ok = app::ParseOptions(static_cast<int>(words.size()), argv.data(), &result.options,
                                  &result.error);
    return result;
}
