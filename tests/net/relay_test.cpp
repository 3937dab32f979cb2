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

}  // namespace
