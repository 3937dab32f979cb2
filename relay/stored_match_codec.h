// A match as a shared store (Redis) holds it: its small state as named fields of text and
// bytes, and its frames as a list of INPUT messages, each the change from the frame before.
// What comes back from the store is outside input like any other: the reader checks every field
// and every frame, and refuses (false, with a one-line reason) what is not a match.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "match_store.h"

namespace relay {

using StoredFields = std::map<std::string, std::string>;

StoredFields EncodeMatchState(const StoredMatch& match);
bool DecodeStoredMatch(const std::string& code, const StoredFields& fields,
                       const std::vector<std::string>& frames, StoredMatch* out,
                       std::string* error);

}  // namespace relay
