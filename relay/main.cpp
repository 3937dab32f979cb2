// valdren-relay: the server two games meet at by a match code (see relay.h).
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "match_store.h"
#include "redis_store.h"
#include "relay.h"
#include "ws_transport.h"

namespace {

// The handler does nothing but set this flag, as few calls are allowed inside a signal handler;
// the main loop reads it on each round and does the real shutdown.
volatile std::sig_atomic_t stopping = 0;
void Stop(int) {
    stopping = 1;
}

const char kUsage[] =
    "Usage: valdren-relay [--port N] [--listen ADDR] [--log FILE] [--records DIR]\n"
    "                     [--max-matches N] [--redis HOST:PORT] [--help] [--version]\n"
    "\n"
    "Pairs Valdren games by match code over WebSocket (ws://) and carries their matches.\n"
    "  --port N          the TCP port to listen on (7210)\n"
    "  --listen ADDR     the address to listen on (127.0.0.1: this machine only; 0.0.0.0 or ::\n"
    "                    for every network; behind a proxy keep 127.0.0.1)\n"
    "  --log FILE        append the log to FILE instead of standard error\n"
    "  --records DIR     keep each match's record in DIR (valdren --replay plays it)\n"
    "  --max-matches N   matches held at once (10000)\n"
    "  --redis HOST:PORT keep the matches in Redis, shared with the other relays on it\n"
    "SIGTERM or SIGINT ends it: each open match is told so and its record kept.\n";

// Reads a whole decimal number no larger than max. It leaves *out alone on failure, so an option's
// default stays until a good value replaces it. errno is cleared first because strtoul sets it on
// overflow but does not reset it on success; an empty text needs its own test, as strtoul leaves
// *end at zero there too.
bool Number(const char* text, unsigned long max, unsigned long* out) {
    char* end = nullptr;
    errno = 0;
    const unsigned long value = std::strtoul(text, &end, 10);
    if (!*text || *end || errno || value > max || text[0] == '-') return false;
    *out = value;
    return true;
}

int Fail(const std::string& why) {
    std::fprintf(stderr, "valdren-relay: %s\n", why.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string address = "127.0.0.1", logPath, records, redis;
    unsigned long port = 7210, maxMatches = 10000;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i], value;
        const size_t equals = arg.find('=');
        // --port=7210 is cut at the first equals sign, so --log=a=b names the file a=b; --port
        // 7210 takes the next argument instead. An option at the end of the line with nothing
        // after it keeps an empty value, which is refused below.
        if (arg.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = arg.substr(equals + 1);
            arg = arg.substr(0, equals);
        } else if (arg != "--help" && arg != "--version" && i + 1 < argc) {
            value = argv[++i];
        }
        if (arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--version") {
            std::printf("valdren-relay %s\n", VALDREN_RELAY_VERSION);
            return 0;
        } else if (arg == "--port") {
            if (!Number(value.c_str(), 65535, &port))
                return Fail("--port takes a port from 0 to 65535");
        } else if (arg == "--listen") {
            address = value;
        } else if (arg == "--log") {
            logPath = value;
        } else if (arg == "--records") {
            records = value;
        } else if (arg == "--redis") {
            redis = value;
        } else if (arg == "--max-matches") {
            if (!Number(value.c_str(), 1000000, &maxMatches) || maxMatches == 0)
                return Fail("--max-matches takes a number from 1 to 1000000");
        } else {
            return Fail("unknown option '" + std::string(argv[i]) + "'\n" + kUsage);
        }
        if (arg != "--help" && arg != "--version" && value.empty())
            return Fail(arg + " needs a value");
    }
    FILE* log = stderr;
    if (!logPath.empty()) {
        log = std::fopen(logPath.c_str(), "a");
        if (!log) return Fail("cannot write " + logPath + ": " + std::strerror(errno));
    }
    // Checked at the start because WriteRecord runs only when a match ends and can then do no more
    // than log a failure.
    if (!records.empty()) {
        struct stat info {};
        if (stat(records.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            return Fail("--records: " + records + " is not a folder");
    }
    relay::Limits limits;
    limits.openMatches = maxMatches;
    net::WebSocketLimits socketLimits;
    socketLimits.maxMessage = 64 * 1024;  // the relay says why above its own, smaller limit
    socketLimits.maxQueued = 16 << 20;    // the history of a long match for one who comes back
    std::string error;
    // The cast loses nothing: Number capped the port at 65535.
    auto transport =
        net::ListenWithWebSocket(address, static_cast<uint16_t>(port), socketLimits, &error);
    if (!transport) return Fail(error);
    std::unique_ptr<relay::MatchStore> store =
        redis.empty() ? relay::MemoryStore() : relay::RedisStore(redis, log, &error);
    if (!store) return Fail(error);
    // The relay keeps references to the transport and the store, so both are declared before it
    // and destroyed after it.
    relay::Relay relay(*transport, *store, limits, log, records);
    struct sigaction action {};
    action.sa_handler = Stop;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    // Without this, a write to a socket or pipe whose other end has closed would kill the whole
    // process.
    std::signal(SIGPIPE, SIG_IGN);
    if (!redis.empty())
        std::fprintf(log, "valdren-relay: the matches are kept in Redis at %s\n", redis.c_str());
    // BoundPort is printed, not the option: with --port 0 the option does not tell which port was
    // taken.
    std::fprintf(log, "valdren-relay %s listening on ws://%s:%u/\n", VALDREN_RELAY_VERSION,
                 address.c_str(), transport->BoundPort());
    std::fflush(log);
    net::TransportEvent event;
    // The timers (silent, late and lost players) are looked at ten times a second, not after
    // every message: that look goes over every match.
    auto ticked = relay::Relay::Clock::now();
    while (!stopping) {
        transport->Wait(std::chrono::milliseconds(100));
        // One time serves every event drained in this round, so messages read together add nothing
        // to a client's allowance between them.
        const auto now = relay::Relay::Clock::now();
        while (transport->Poll(&event)) relay.Handle(event, now);
        // However often the loop goes round, this keeps at least 100 ms between two looks.
        if (now - ticked >= std::chrono::milliseconds(100)) {
            relay.Tick(now);
            ticked = now;
        }
    }
    std::fprintf(log, "valdren-relay: stopping\n");
    // Runs while the transport and the store still exist, since it writes records, removes matches
    // and sends clients the reason.
    relay.Shutdown();
    std::fflush(log);
    return 0;
}
