// The relay on the in-process loop, with its clock in the test's hands: who may say what, and
// that strangers and broken games are turned away, with the reason, without harming a match.
#include "relay.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "loop_transport.h"
#include "match_store.h"
#include "net_messages.h"
#include "relay_messages.h"
#include "stored_match_codec.h"
#include "ws_transport.h"

namespace {

using Clock = relay::Relay::Clock;

NetHello GameHello(const std::string& version = "1.2.0") {
    NetHello hello;
    hello.gameVersion = version;
    return hello;
}

// A game (or a stranger) on the loop: what it was sent, decoded where it is the match's.
struct Client {
    std::unique_ptr<net::DialingTransport> transport;
    net::ConnectionId id = 0;
    std::vector<std::string> got;
    bool closed = false;
    NetEncoder encoder;

    void Send(const std::string& bytes) { transport->Send(id, bytes); }
    void Read() {
        net::TransportEvent event;
        while (transport->Poll(&event)) {
            if (event.kind == net::TransportEvent::Message) got.push_back(event.bytes);
            if (event.kind == net::TransportEvent::Closed) closed = true;
        }
    }
    // The reason of the relay's END, empty when none came.
    std::string Ended() const {
        for (const std::string& bytes : got) {
            std::string reason, error;
            if (DecodeRelayEnd(bytes, &reason, &error)) return reason;
        }
        return {};
    }
    RelayMatch Placed() const {
        RelayMatch placed;
        std::string error;
        for (const std::string& bytes : got)
            if (DecodeRelayMatch(bytes, &placed, &error)) return placed;
        return placed;
    }
    // The INPUT frames it was sent.
    std::vector<int64_t> Inputs() const {
        NetDecoder decoder;
        decoder.HelloTakenElsewhere();
        std::vector<int64_t> frames;
        for (const std::string& bytes : got) {
            NetMessage m;
            std::string error;
            if (!bytes.empty() && static_cast<uint8_t>(bytes[0]) < RELAY_OPEN &&
                decoder.Decode(bytes, &m, &error) && m.kind == NET_INPUT)
                frames.push_back(m.frame);
        }
        return frames;
    }
};

class RelayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        log_ = std::tmpfile();
        listener_ = net::ListenOnLoop(hub_);
        relay_ = std::make_unique<relay::Relay>(*listener_, *store_, limits_, log_, "");
    }
    void TearDown() override { std::fclose(log_); }

    Client& Connect(const std::string& address = "10.0.0.1") {
        clients_.push_back(std::make_unique<Client>());
        Client& client = *clients_.back();
        client.transport = net::DialOnLoop(hub_, address);
        client.id = client.transport->Dial();
        Pump();
        return client;
    }
    void Pump() {
        for (int round = 0; round < 4; ++round) {
            net::TransportEvent event;
            while (listener_->Poll(&event)) relay_->Handle(event, now_);
            relay_->Tick(now_);
            for (auto& client : clients_) client->Read();
        }
    }
    Client& Open(uint8_t mode, const std::string& code = "", const std::string& token = "",
                 const std::string& address = "10.0.0.1") {
        Client& client = Connect(address);
        RelayOpen open;
        open.mode = mode;
        open.code = code;
        open.token = token;
        open.hello = GameHello();
        client.Send(EncodeRelayOpen(open));
        Pump();
        return client;
    }
    // A match with both players seated.
    std::pair<Client*, Client*> Match() {
        Client& friendly = Open(OPEN_CREATE, "", "", "10.0.0.1");
        Client& enemy = Open(OPEN_JOIN, friendly.Placed().code, "", "10.0.0.2");
        return {&friendly, &enemy};
    }
    std::string Log() {
        std::fflush(log_);
        std::rewind(log_);
        std::string text;
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, log_)) text += buffer;
        return text;
    }

    relay::Limits limits_;
    std::shared_ptr<net::LoopHub> hub_ = net::MakeLoopHub();
    std::unique_ptr<net::Transport> listener_;
    std::unique_ptr<relay::MatchStore> store_ = relay::MemoryStore();
    std::unique_ptr<relay::Relay> relay_;
    std::vector<std::unique_ptr<Client>> clients_;
    FILE* log_ = nullptr;
    Clock::time_point now_ = Clock::now();
};

TEST_F(RelayTest, PairsTwoGamesByCodeAndForwardsOnlyTheOwnersInput) {
    auto [friendly, enemy] = Match();
    const RelayMatch f = friendly->Placed(), e = enemy->Placed();
    EXPECT_EQ(f.side, SIDE_FRIENDLY);
    EXPECT_EQ(e.side, SIDE_ENEMY);
    EXPECT_EQ(f.code, e.code);
    EXPECT_FALSE(NormalizeMatchCode(f.code).empty());
    EXPECT_NE(f.token, e.token);
    for (int64_t frame = 0; frame < 3; ++frame) friendly->Send(friendly->encoder.Input(frame, {}));
    Pump();
    EXPECT_EQ(enemy->Inputs(), (std::vector<int64_t>{0, 1, 2}));
    // The Enemy does not own frame 3: its input is refused and goes nowhere.
    enemy->Send(enemy->encoder.Input(3, {}));
    Pump();
    EXPECT_NE(enemy->Ended().find("not Enemy's to play"), std::string::npos) << enemy->Ended();
    EXPECT_TRUE(friendly->Inputs().empty());
    EXPECT_TRUE(friendly->Ended().empty());
    EXPECT_NE(Log().find("refused: input for frame 3"), std::string::npos) << Log();
}

TEST_F(RelayTest, AHandOverPassesTheMatchOnlyWhenBothHashesAgree) {
    auto [friendly, enemy] = Match();
    friendly->Send(friendly->encoder.Input(0, {}));
    friendly->Send(NetEncoder::Hash(0, 42));
    enemy->Send(NetEncoder::Hash(0, 42));
    enemy->Send(enemy->encoder.Input(1, {}));  // now the Enemy's to play
    Pump();
    EXPECT_EQ(friendly->Inputs(), (std::vector<int64_t>{1}));
    enemy->Send(NetEncoder::Hash(1, 7));
    friendly->Send(NetEncoder::Hash(1, 8));
    Pump();
    for (Client* side : {friendly, enemy}) {
        EXPECT_NE(side->Ended().find("the two games disagree about the match (state hash"),
                  std::string::npos)
            << side->Ended();
        EXPECT_TRUE(side->closed);
    }
}

TEST_F(RelayTest, APlayerComesBackWithItsTokenToTheFramesPlayed) {
    auto [friendly, enemy] = Match();
    for (int64_t frame = 0; frame < 5; ++frame) friendly->Send(friendly->encoder.Input(frame, {}));
    Pump();
    const RelayMatch seat = enemy->Placed();
    enemy->transport->Close(enemy->id);
    Pump();
    EXPECT_EQ(friendly->got.back(), EncodeRelayPeer(false));
    friendly->Send(friendly->encoder.Input(5, {}));  // the match goes on while it is away
    Pump();
    Client& back = Open(OPEN_JOIN, seat.code, seat.token, "10.0.0.3");
    EXPECT_EQ(back.Placed().side, SIDE_ENEMY);
    EXPECT_EQ(back.Placed().played, 6);
    EXPECT_EQ(back.Inputs(), (std::vector<int64_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(friendly->got.back(), EncodeRelayPeer(true));
    // Gone for good: after five minutes the other player is told.
    back.transport->Close(back.id);
    Pump();
    now_ += limits_.comeBack + std::chrono::seconds(1);
    Pump();
    EXPECT_NE(friendly->Ended().find("Enemy did not come back within 5 minutes"), std::string::npos)
        << friendly->Ended();
}

// The game that takes the match over may announce the hand-over and play on before the other
// game's hash for it has reached the relay (it comes on another connection): its input waits
// for that hash and then goes on, in order.
TEST_F(RelayTest, InputAfterAHandOverWaitsForTheOtherGamesHash) {
    auto [friendly, enemy] = Match();
    for (int64_t frame = 0; frame < 3; ++frame) friendly->Send(friendly->encoder.Input(frame, {}));
    Pump();
    enemy->Send(NetEncoder::Hash(2, 42));
    enemy->Send(enemy->encoder.Input(3, {}));
    enemy->Send(enemy->encoder.Input(4, {}));
    Pump();
    EXPECT_EQ(enemy->Ended(), "");
    EXPECT_TRUE(friendly->Inputs().empty());
    friendly->Send(NetEncoder::Hash(2, 42));
    Pump();
    EXPECT_EQ(friendly->Inputs(), (std::vector<int64_t>{3, 4}));
    EXPECT_EQ(enemy->Ended(), "");
    // Held input is no way around the turn: without the hand-over agreed it never goes on.
    auto [f2, e2] = Match();
    f2->Send(f2->encoder.Input(0, {}));
    e2->Send(NetEncoder::Hash(0, 1));
    e2->Send(e2->encoder.Input(1, {}));
    f2->Send(NetEncoder::Hash(0, 2));
    Pump();
    EXPECT_TRUE(f2->Inputs().empty());
    EXPECT_NE(e2->Ended().find("disagree"), std::string::npos) << e2->Ended();
}

// Relays on one shared store: the relay holding a match dies (no word to anyone), its players
// come back to another relay on the same store, one after the other, and the match goes on
// from the frames kept, the first back waiting for the second as long as anyone may.
TEST_F(RelayTest, AMatchGoesOnAtAnotherRelayOnTheSameStore) {
    auto [friendly, enemy] = Match();
    for (int64_t frame = 0; frame < 4; ++frame) friendly->Send(friendly->encoder.Input(frame, {}));
    Pump();
    const RelayMatch f = friendly->Placed(), e = enemy->Placed();
    relay_.reset();  // killed: no goodbye, the store keeps what it had
    friendly->transport->Close(friendly->id);
    enemy->transport->Close(enemy->id);
    relay_ = std::make_unique<relay::Relay>(*listener_, *store_, limits_, log_, "");
    Pump();

    Client& friendlyBack = Open(OPEN_JOIN, f.code, f.token, "10.0.0.1");
    EXPECT_EQ(friendlyBack.Placed().side, SIDE_FRIENDLY);
    EXPECT_EQ(friendlyBack.Placed().played, 4);
    now_ += std::chrono::minutes(1);  // the other takes its time, within the five minutes
    Pump();
    EXPECT_EQ(friendlyBack.Ended(), "");
    Client& enemyBack = Open(OPEN_JOIN, e.code, e.token, "10.0.0.2");
    EXPECT_EQ(enemyBack.Placed().side, SIDE_ENEMY);
    EXPECT_EQ(enemyBack.Placed().played, 4);
    NetEncoder resumed;
    for (int64_t frame = 0; frame < 6; ++frame) {
        const std::string bytes = resumed.Input(frame, {});
        if (frame >= 4) friendlyBack.Send(bytes);
    }
    Pump();
    EXPECT_EQ(enemyBack.Inputs(), (std::vector<int64_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(enemyBack.Ended(), "");
}

// What a shared store holds of a match reads back as the match; a field that is missing or
// out of range, or a frame out of order, is refused with its name.
TEST(StoredMatchTest, TheStateReadsBackAndBadFieldsAreRefused) {
    relay::StoredMatch match;
    match.code = "7K3M-Q9XD";
    match.token[0] = std::string(32, 'a');
    match.token[1] = std::string(32, 'b');
    match.joined[0] = match.joined[1] = true;
    match.hello[0] = GameHello();
    match.hello[1] = GameHello();
    match.hello[1].role = ROLE_JOINER;
    match.created = 1700000000;
    match.owner = 1;
    match.handovers = {{2, 0x0123456789abcdefULL}};
    match.pendingFrame = 3;
    match.pendingHas[1] = true;
    match.pendingHash[1] = 42;
    std::vector<std::string> frames;
    NetEncoder encoder;
    for (int64_t frame = 0; frame < 4; ++frame) {
        FrameInput input;
        input.keys[37 + frame] = 1;
        match.frames.push_back(input);
        frames.push_back(encoder.Input(frame, input));
    }
    const relay::StoredFields fields = relay::EncodeMatchState(match);
    relay::StoredMatch back;
    std::string error;
    ASSERT_TRUE(relay::DecodeStoredMatch(match.code, fields, frames, &back, &error)) << error;
    EXPECT_EQ(relay::EncodeMatchState(back), fields);
    EXPECT_EQ(back.frames, match.frames);
    EXPECT_EQ(back.handovers, match.handovers);
    EXPECT_EQ(back.hello[1].role, ROLE_JOINER);

    const std::pair<const char*, const char*> spoiled[] = {
        {"owner", "2"},          {"created", "-1"},         {"token1", "not a token"},
        {"joined0", "yes"},      {"hello1", "\x01garbage"}, {"handovers", "5:0123456789abcdef,"},
        {"handovers", "1:xyz,"}, {"pending", "99"},         {"pendingHash1", "12"},
    };
    for (const auto& [name, value] : spoiled) {
        relay::StoredFields bad = fields;
        bad[name] = value;
        EXPECT_FALSE(relay::DecodeStoredMatch(match.code, bad, frames, &back, &error)) << name;
        EXPECT_NE(error.find(name), std::string::npos) << error;
    }
    relay::StoredFields missing = fields;
    missing.erase("quick");
    EXPECT_FALSE(relay::DecodeStoredMatch(match.code, missing, frames, &back, &error));
    std::vector<std::string> shuffled = frames;
    std::swap(shuffled[1], shuffled[2]);
    EXPECT_FALSE(relay::DecodeStoredMatch(match.code, fields, shuffled, &back, &error));
    EXPECT_NE(error.find("frame"), std::string::npos) << error;
    EXPECT_FALSE(relay::DecodeStoredMatch("not-a-code", fields, frames, &back, &error));
}

// Strangers and broken games: each is refused with the reason, and the match goes on.
struct Hostile {
    const char* name;
    std::function<void(RelayTest&, Client&, const RelayMatch&)> act;  // on a fresh connection
    const char* reason;
};

class HostileTest : public RelayTest, public ::testing::WithParamInterface<Hostile> {
  public:
    using RelayTest::Open;
    using RelayTest::Pump;
    Clock::time_point& Now() { return now_; }
    Client& OpenFrom(uint8_t mode, const std::string& code, const std::string& token) {
        return Open(mode, code, token, "10.0.0.9");
    }
};

const Hostile kHostile[] = {
    {"Garbage", [](RelayTest&, Client& c, const RelayMatch&) { c.Send("\x10garbage"); },
     "a bad request"},
    // Longer than any request, a creator's handshake with all its scenarios included.
    {"Oversized",
     [](RelayTest&, Client& c, const RelayMatch&) {
         c.Send(std::string(relay::Limits{}.maxOpen + 1, 'x'));
     },
     "bytes, more than"},
    // Once placed, a player's messages are small again.
    {"OversizedInPlay",
     [](RelayTest& t, Client& c, const RelayMatch&) {
         RelayOpen open;
         open.hello = GameHello();
         c.Send(EncodeRelayOpen(open));
         static_cast<HostileTest&>(t).Pump();
         c.Send(std::string(relay::Limits{}.maxMessage + 1, '\x02'));
     },
     "bytes, more than"},
    {"Flood",  // a player of its own match, sending far faster than any game
     [](RelayTest& t, Client& c, const RelayMatch&) {
         auto& test = static_cast<HostileTest&>(t);
         RelayOpen open;
         open.hello = GameHello();
         c.Send(EncodeRelayOpen(open));
         test.Pump();
         test.OpenFrom(OPEN_JOIN, c.Placed().code, "");
         for (int64_t frame = 0; frame < 1000; ++frame) c.Send(c.encoder.Input(frame, {}));
     },
     "messages a second"},
    {"Silence",
     [](RelayTest& t, Client&, const RelayMatch&) {
         static_cast<HostileTest&>(t).Now() += std::chrono::seconds(11);
     },
     "no request within 10 s"},
};

TEST_P(HostileTest, IsRefusedWithTheReasonAndTheMatchGoesOn) {
    auto [friendly, enemy] = Match();
    const RelayMatch seat = friendly->Placed();
    Client& stranger = Connect("10.0.0.9");
    GetParam().act(*this, stranger, seat);
    Pump();
    EXPECT_NE(stranger.Ended().find(GetParam().reason), std::string::npos) << stranger.Ended();
    EXPECT_TRUE(stranger.closed);
    EXPECT_NE(Log().find(std::string("refused: ")), std::string::npos);
    friendly->Send(friendly->encoder.Input(0, {}));
    Pump();
    EXPECT_EQ(enemy->Inputs(), (std::vector<int64_t>{0}));
    EXPECT_TRUE(friendly->Ended().empty() && enemy->Ended().empty());
}

INSTANTIATE_TEST_SUITE_P(Strangers, HostileTest, ::testing::ValuesIn(kHostile),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RelayTest, AStrangerWithoutTheCodeOrTokenCannotTakeAPlace) {
    auto [friendly, enemy] = Match();
    const RelayMatch seat = friendly->Placed();
    const struct {
        uint8_t mode;
        std::string code, token;
        const char* reason;
    } cases[] = {
        {OPEN_JOIN, seat.code, "", "has both its players"},
        {OPEN_JOIN, seat.code, std::string(32, 'a'), "does not fit it"},
        {OPEN_JOIN, "2222-2222", "", "no match has the code 2222-2222"},
        {OPEN_WATCH, "3333-3333", "", "no match has the code"},
    };
    for (const auto& c : cases) {
        Client& stranger = Open(c.mode, c.code, c.token, "10.0.0.9");
        EXPECT_NE(stranger.Ended().find(c.reason), std::string::npos) << stranger.Ended();
    }
    // Guessing on is refused for the minute, whatever is guessed.
    for (int i = 0; i < 10; ++i) Open(OPEN_JOIN, "4444-4444", "", "10.0.0.9");
    EXPECT_NE(Open(OPEN_WATCH, seat.code, "", "10.0.0.9").Ended().find("too many wrong"),
              std::string::npos);
    friendly->Send(friendly->encoder.Input(0, {}));
    Pump();
    EXPECT_EQ(enemy->Inputs(), (std::vector<int64_t>{0}));
    // A watcher sees it but may say nothing.
    Client& watcher = Open(OPEN_WATCH, seat.code, "", "10.0.0.7");
    EXPECT_EQ(watcher.Placed().side, SIDE_WATCHER);
    EXPECT_EQ(watcher.Inputs(), (std::vector<int64_t>{0}));
    watcher.Send(NetEncoder::Bye(BYE_QUIT, 0));
    Pump();
    EXPECT_EQ(watcher.Ended(), "a watcher sends nothing");
    EXPECT_TRUE(friendly->Ended().empty() && enemy->Ended().empty());
}

TEST_F(RelayTest, LimitsOnConnectionsAndMatchesAreKept) {
    limits_.openMatches = 1;
    relay_ = std::make_unique<relay::Relay>(*listener_, *store_, limits_, log_, "");
    Open(OPEN_CREATE);
    EXPECT_NE(Open(OPEN_CREATE, "", "", "10.0.0.2").Ended().find("as many matches as it can"),
              std::string::npos);
    for (size_t i = 0; i < limits_.connectionsPerAddress; ++i) Connect("10.0.0.5");
    EXPECT_NE(Connect("10.0.0.5").Ended().find("connections from one address"), std::string::npos);
}

TEST_F(RelayTest, QuickPairsGamesWithTheSameData) {
    Client& first = Open(OPEN_QUICK, "", "", "10.0.0.1");
    Client& second = Open(OPEN_QUICK, "", "", "10.0.0.2");
    EXPECT_EQ(first.Placed().side, SIDE_FRIENDLY);
    EXPECT_EQ(second.Placed().side, SIDE_ENEMY);
    EXPECT_EQ(first.Placed().code, second.Placed().code);
}

TEST(MatchCodeTest, CodesAreRandomAndForgiveTheLookAlikes) {
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const std::string code = NewMatchCode();
        ASSERT_EQ(code.size(), 9u);
        EXPECT_EQ(code[4], '-');
        EXPECT_EQ(code.find_first_of("ILOU"), std::string::npos) << code;
        EXPECT_EQ(NormalizeMatchCode(code), code);
        seen.insert(code);
    }
    EXPECT_EQ(seen.size(), 200u);
    EXPECT_EQ(NormalizeMatchCode("abcd efgh"), "ABCD-EFGH");
    EXPECT_EQ(NormalizeMatchCode("0O1I-L234"), "0011-1234");
    for (const char* bad : {"", "ABCD-EFG", "ABCD-EFGHJ", "ABCD-EFG!", "ÄBCD-EFGH"})
        EXPECT_EQ(NormalizeMatchCode(bad), "") << bad;
}

// The relay addresses a player types: plain and TLS, default ports, a path, and what is refused.
TEST(WebSocketUrlTest, ReadsPlainAndSecureAddressesAndRefusesTheRest) {
    const struct {
        const char* text;
        bool ok;
        bool secure;
        const char* host;
        int port;
        const char* path;
    } cases[] = {
        {"ws://relay.example.org:7210", true, false, "relay.example.org", 7210, "/"},
        {"ws://10.0.0.5/relay", true, false, "10.0.0.5", 80, "/relay"},
        {"wss://relay.example.org", true, true, "relay.example.org", 443, "/"},
        {"wss://127.0.0.1:8443/relay", true, true, "127.0.0.1", 8443, "/relay"},
        {"ws://[::1]:7210", true, false, "::1", 7210, "/"},
        {"http://relay.example.org", false, false, "", 0, ""},
        {"wss:/relay.example.org", false, false, "", 0, ""},
        {"ws://", false, false, "", 0, ""},
        {"wss://:443", false, false, "", 0, ""},
        {"ws://host:0", false, false, "", 0, ""},
        {"ws://host:65536", false, false, "", 0, ""},
        {"ws://host:12ab", false, false, "", 0, ""},
        {"ws://host/a path", false, false, "", 0, ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        net::WebSocketUrl url;
        std::string error;
        ASSERT_EQ(net::ParseWebSocketUrl(k.text, &url, &error), k.ok) << error;
        if (!k.ok) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(url.secure, k.secure);
        EXPECT_EQ(url.host, k.host);
        EXPECT_EQ(url.port, k.port);
        EXPECT_EQ(url.path, k.path);
    }
}

}  // namespace
