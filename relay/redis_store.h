// Matches kept in Redis, so that several relay processes share them and a match outlives the
// relay that held it: a relay finds a match it does not hold in Redis (the frames so far, the
// side tokens, the hashes agreed) and plays on from there. Each change is written before the
// relay passes the message on, so what a player has seen is in Redis.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "match_store.h"

namespace relay {

// Connects to Redis at HOST:PORT; null with a one-line reason when it cannot. Trouble later
// (Redis gone) is logged to `log`, and the relay plays on with what it holds.
std::unique_ptr<MatchStore> RedisStore(const std::string& hostPort, FILE* log, std::string* error);

}  // namespace relay
