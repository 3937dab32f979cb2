// The relay: pairs games by match code, carries their messages and holds them to the match.
// It plays no frame itself; it knows who owns the next frame from the hand-overs both games
// announce with their state hashes, forwards only the owner's input, compares the hashes, keeps
// every frame (for a player who comes back, for watchers and for the match's record) and
// refuses whatever is malformed, oversized, too fast or not the sender's to say.
#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "match_store.h"
#include "net_messages.h"
#include "relay_messages.h"
#include "transport.h"

namespace relay {

using net::ConnectionId;
using net::Transport;
using net::TransportEvent;

struct Limits {
    size_t maxMessage = NET_MAX_MESSAGE + 64;  // a game's messages and the relay's own
    // A game's first request, which holds its hello: a creator's carries its scenarios.
    size_t maxOpen = NET_MAX_HELLO + 2 * NET_MAX_TEXT + 64;
    double messagesPerSecond = 200;            // on average; twice as many in a burst
    size_t connectionsPerAddress = 8;
    size_t openMatches = 10000;
    size_t watchersPerMatch = 32;
    size_t wrongCodesPerMinute = 10;            // per address: codes are not for guessing
    std::chrono::milliseconds openWait{10000};  // from connecting to asking for a match
    std::chrono::milliseconds matchWait{std::chrono::minutes(30)};  // for the second player
    std::chrono::milliseconds comeBack{std::chrono::minutes(5)};    // for a lost player
};

class Relay {
  public:
    using Clock = std::chrono::steady_clock;
    // Logs to `log`; writes each match's record into recordsFolder when it is not empty.
    Relay(Transport& transport, MatchStore& store, const Limits& limits, FILE* log,
          std::string recordsFolder);

    // One event of the transport.
    void Handle(const TransportEvent& event, Clock::time_point now);
    // Time passes: the silent, the late and the lost are dealt with.
    void Tick(Clock::time_point now);
    // Tells everyone the relay stops, and keeps what the open matches have played.
    void Shutdown();

    size_t Connections() const { return clients_.size(); }

  private:
    enum class Role { Opening, Player, Watcher };
    struct Client {
        std::string address;
        Role role = Role::Opening;
        std::string code;
        uint8_t side = SIDE_WATCHER;
        NetDecoder decoder;  // what it sends
        NetEncoder encoder;  // what it is sent
        Clock::time_point since;
        double allowance = 0;  // messages it may still send at once
        Clock::time_point refilled;
        // Input it sent after announcing a hand-over the other game has not announced yet.
        std::vector<NetMessage> early;
    };
    // Frames of input held that way: far more than the time between the two hashes allows.
    static constexpr size_t kEarlyLimit = 64;
    struct Live {
        ConnectionId player[2] = {0, 0};
        Clock::time_point away[2];  // since when a joined player's connection is gone
        std::set<ConnectionId> watchers;
        Clock::time_point created;
    };

    void Log(const std::string& who, const std::string& what);
    void Refuse(ConnectionId id, const std::string& why);
    void Opened(const TransportEvent& event, Clock::time_point now);
    void Closed(ConnectionId id, Clock::time_point now);
    void Message(ConnectionId id, const std::string& bytes, Clock::time_point now);
    void Open(ConnectionId id, Client& client, const RelayOpen& open, Clock::time_point now);
    void Create(ConnectionId id, Client& client, const RelayOpen& open, bool quick,
                Clock::time_point now);
    void Join(ConnectionId id, Client& client, const RelayOpen& open, Clock::time_point now);
    void Watch(ConnectionId id, Client& client, const RelayOpen& open);
    bool WrongCode(Client& client, Clock::time_point now);
    // Refuses an address that has sent too many wrong codes this minute.
    bool Blocked(ConnectionId id, const Client& client, Clock::time_point now);
    void Seat(ConnectionId id, Client& client, StoredMatch& match, uint8_t side);
    void SendHistory(ConnectionId id, Client& client, const StoredMatch& match, bool player);
    void Play(ConnectionId id, Client& client, const NetMessage& m);
    void Input(ConnectionId id, Client& client, StoredMatch& match, const NetMessage& m);
    void Hash(ConnectionId id, Client& client, StoredMatch& match, const NetMessage& m);
    void Bye(Client& client, StoredMatch& match, const NetMessage& m);
    void Diverged(StoredMatch& match, const std::string& why);
    void Finish(StoredMatch& match, const std::string& why);
    void WriteRecord(const StoredMatch& match);
    void ToOther(const StoredMatch& match, uint8_t side,
                 const std::function<std::string(Client&)>& message);
    void ToWatchers(const StoredMatch& match, const std::function<std::string(Client&)>& message);
    Client* ClientOf(ConnectionId id);
    Live& LiveOf(const std::string& code, Clock::time_point now);
    void PlayEarlyInput(const std::string& code, uint8_t side);

    Transport& transport_;
    MatchStore& store_;
    Limits limits_;
    FILE* log_;
    std::string recordsFolder_;
    std::map<ConnectionId, Client> clients_;
    std::map<std::string, Live> live_;
    std::map<std::string, size_t> perAddress_;
    std::map<std::string, std::pair<Clock::time_point, size_t>> wrongCodes_;
};

}  // namespace relay
