// libFuzzer target for the relay's reading of what games send it: two games seated in a match
// and two strangers, on the in-process loop, each sending whatever the input says (a request,
// the match's messages, garbage), closing and calling again, while time passes. Every message a
// connection sends goes through the relay's checks; none may crash it or make it keep a
// connection it refused. A request the relay reads, and a reply a game reads, must read back the
// same once written again.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "loop_transport.h"
#include "match_store.h"
#include "relay.h"
#include "relay_messages.h"

namespace {

struct Game {
    std::unique_ptr<net::DialingTransport> transport;
    net::ConnectionId id = 0;
    std::string code, token;
    bool ended = false;

    void Read() {
        net::TransportEvent event;
        while (transport->Poll(&event)) {
            if (event.kind == net::TransportEvent::Closed) ended = true;
            if (event.kind != net::TransportEvent::Message) continue;
            RelayMatch placed;
            std::string error, reason;
            if (DecodeRelayMatch(event.bytes, &placed, &error)) {
                code = placed.code;
                token = placed.token;
            }
            if (DecodeRelayEnd(event.bytes, &reason, &error)) {
                FUZZ_CHECK(!reason.empty());
                ended = true;
            }
        }
    }
};

// What a game reads of the relay: each reader refuses with a reason or reads what writes back
// the same.
void CheckRelayRepliesReadBack(std::string_view bytes) {
    std::string error, reason;
    RelayMatch placed, again;
    if (DecodeRelayMatch(bytes, &placed, &error)) {
        FUZZ_CHECK(DecodeRelayMatch(EncodeRelayMatch(placed), &again, &error));
        FUZZ_CHECK(again.code == placed.code && again.side == placed.side &&
                   again.token == placed.token && again.played == placed.played);
        FUZZ_CHECK(placed.side <= SIDE_WATCHER && placed.played <= NET_MAX_FRAME);
    } else {
        FUZZ_CHECK(!error.empty() && error.find('\n') == std::string::npos);
    }
    bool present = false, presentAgain = false;
    if (DecodeRelayPeer(bytes, &present, &error)) {
        FUZZ_CHECK(DecodeRelayPeer(EncodeRelayPeer(present), &presentAgain, &error));
        FUZZ_CHECK(presentAgain == present);
    }
    std::string reasonAgain;
    if (DecodeRelayEnd(bytes, &reason, &error)) {
        FUZZ_CHECK(reason.size() <= RELAY_MAX_REASON);
        FUZZ_CHECK(DecodeRelayEnd(EncodeRelayEnd(reason), &reasonAgain, &error));
        FUZZ_CHECK(reasonAgain == reason);
    }
}

void CheckOpenReadsBack(std::string_view bytes) {
    RelayOpen open, again;
    std::string error;
    if (!DecodeRelayOpen(bytes, &open, &error)) {
        FUZZ_CHECK(!error.empty() && error.find('\n') == std::string::npos);
        return;
    }
    FUZZ_CHECK(DecodeRelayOpen(EncodeRelayOpen(open), &again, &error));
    FUZZ_CHECK(again.mode == open.mode && again.code == open.code && again.token == open.token);
    FUZZ_CHECK(HelloDifference(open.hello, again.hello).find("role") == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FILE* log = std::fopen("/dev/null", "w");
    auto hub = net::MakeLoopHub();
    auto listener = net::ListenOnLoop(hub);
    auto store = relay::MemoryStore();
    relay::Limits limits;
    limits.openMatches = 4;
    relay::Relay relay(*listener, *store, limits, log, "");
    auto now = relay::Relay::Clock::now();
    Game games[4];
    auto pump = [&] {
        for (int round = 0; round < 3; ++round) {
            net::TransportEvent event;
            while (listener->Poll(&event)) relay.Handle(event, now);
            relay.Tick(now);
            for (Game& game : games) game.Read();
        }
    };
    for (int i = 0; i < 4; ++i) {
        games[i].transport = net::DialOnLoop(hub, "10.0.0." + std::to_string(i));
        games[i].id = games[i].transport->Dial();
    }
    pump();
    // Two games in a match: what follows reaches the rules of play, not only the door.
    RelayOpen open;
    open.hello.gameVersion = "fuzz";
    games[0].transport->Send(games[0].id, EncodeRelayOpen(open));
    pump();
    open.mode = OPEN_JOIN;
    open.code = games[0].code;
    games[1].transport->Send(games[1].id, EncodeRelayOpen(open));
    pump();

    std::string_view rest(reinterpret_cast<const char*>(data), size);
    while (!rest.empty()) {
        const uint8_t op = static_cast<uint8_t>(rest[0]);
        rest.remove_prefix(1);
        Game& game = games[op & 3];
        switch ((op >> 2) & 3) {
            case 0:
            case 1: {  // a message: a 16-bit length, then its bytes
                size_t length = rest.size();
                if (rest.size() >= 2) {
                    length =
                        std::min<size_t>(rest.size() - 2, static_cast<uint8_t>(rest[0]) |
                                                              static_cast<uint8_t>(rest[1]) << 8);
                    rest.remove_prefix(2);
                }
                const std::string_view message = rest.substr(0, length);
                rest.remove_prefix(length);
                CheckOpenReadsBack(message);
                CheckRelayRepliesReadBack(message);
                game.transport->Send(game.id, message);
                break;
            }
            case 2:  // the connection dies and the game calls again, with its token if any
                game.id = game.transport->Dial();
                game.ended = false;
                if (!game.token.empty() && (op & 16)) {
                    RelayOpen back;
                    back.mode = OPEN_JOIN;
                    back.code = game.code;
                    back.token = game.token;
                    pump();
                    game.transport->Send(game.id, EncodeRelayOpen(back));
                }
                break;
            case 3:  // time passes
                now += std::chrono::seconds(op >> 4) * 20;
                break;
        }
        pump();
        // A connection the relay ended is gone from it.
        FUZZ_CHECK(relay.Connections() <= 4);
    }
    return 0;
}
