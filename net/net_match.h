// A match between two machines: on the LAN the host plays Friendly, the joiner Enemy; through a
// relay the relay says which side each takes, and watchers play no side. Only the input of
// the side that owns a frame crosses the wire; each machine plays the same frames. Who owns a
// frame is the turn structure's FrameOwner: the owner's machine plays its frames at once with
// its own player's input and sends them; the other machine plays a frame only when that frame's
// input has arrived, and its player's game keys do nothing.
//
// The network match is a frame source: the program's entry sets it on the frame driver, with
// the recorder beside it as an observer, and decides what its end means.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "frame_driver.h"
#include "match_record.h"
#include "match_recorder.h"
#include "net_messages.h"
#include "relay_messages.h"
#include "transport.h"

namespace net {

constexpr uint16_t DEFAULT_PORT = 7207;
// Without a word from the other machine for this long, the connection counts as lost; a caller
// that has not completed the handshake in this time is dropped.
constexpr uint32_t LOST_AFTER_MS = 5000;

struct Setup {
    bool hosting = false;
    std::string peerHost;  // joiner: the host to join
    uint16_t port = DEFAULT_PORT;
    std::string gameVersion;
    // When set, this side's moves come from the record's frames (a scripted player); once
    // they run out the live input takes over, or, without a window, the match ends there.
    const Record* script = nullptr;
    bool withoutWindow = false;
    std::string frameLog;  // when set: one line per frame played, "frame mine|theirs µs"
    // This side's record of the match, named in the messages that end it; null when matches
    // are not recorded.
    const MatchRecorder* recorder = nullptr;
    // Through a relay (ws://HOST:PORT[/PATH]) instead of the LAN when set: the match is
    // opened as `relayOpen` says (create, join or watch `code`, or quick), and this side's
    // token for a match is kept in tokenFolder to come back to it.
    std::string relayUrl;
    uint8_t relayOpen = OPEN_CREATE;
    std::string code;
    std::string tokenFolder;
    // The host's (or a relay's creator's) choice of scenarios and aids, sent in its handshake;
    // the other side hands the one it receives to `adopt` before the first frame is played,
    // which says why it cannot be played here (empty when it can).
    NetChoice choice;
    std::function<std::string(const NetChoice&)> adopt;
};

class NetMatch : public FrameSource {
  public:
    // Starts the connection (the host listens, the joiner connects). Null with a one-line
    // reason when the network cannot be set up.
    static std::unique_ptr<NetMatch> Start(const Setup& setup, std::string* error);
    // The same on a transport made elsewhere (the tests' loop): a listening one when hosting,
    // a dialing one when joining or through a relay.
    static std::unique_ptr<NetMatch> Start(const Setup& setup, std::unique_ptr<Transport> transport,
                                           std::string* error);
    NetMatch(const NetMatch&) = delete;
    NetMatch& operator=(const NetMatch&) = delete;
    // Says goodbye when the match has not ended, and releases the connection.
    ~NetMatch() override;

    void BeginShownFrame(const FrameInput& live) override;
    bool NextFrame(FrameInput* input) override;
    void FrameStepped(const FrameInput& input, const TurnChange& change) override;
    bool Finished() const override { return ended_; }
    std::string FinishMessage() const override { return endMessage_; }
    bool Watched() const override { return true; }

    // True when the match ended with a problem (lost connection, disagreement, refused message).
    bool EndedBadly() const { return endedBadly_; }
    // Both handshakes exchanged and accepted.
    bool Started() const { return started_; }
    // What the window shows until the match begins ("Waiting for the other player on port
    // 7207", "Connecting to HOST:PORT"); empty once it has begun.
    std::string WaitingLine() const;

    // Tells the other machine this one is leaving (at the end of the program).
    void Leave();
    // The match's code through a relay, once the relay gave it; empty before and on the LAN.
    const std::string& Code() const { return code_; }
    // The frames played, for the tests.
    int64_t FramesPlayed() const { return frame_; }

  private:
    using Clock = std::chrono::steady_clock;
    // A caller that has not completed the handshake yet.
    struct Caller {
        NetDecoder decoder;
        Clock::time_point since;
    };

    explicit NetMatch(const Setup& setup);
    // Our handshake, as the side choosing the match (host) or not.
    NetHello OurHello(bool host) const;
    // The side that chose the match: the LAN's host, the relay's Friendly side.
    bool Chooses() const { return Relayed() ? side_ == SIDE_FRIENDLY : setup_.hosting; }
    bool Relayed() const { return !setup_.relayUrl.empty() || relayed_; }
    bool Watching() const { return side_ == SIDE_WATCHER; }
    Side Mine() const { return side_ == SIDE_ENEMY ? ENEMY : FRIENDLY; }
    std::string TokenPath(const std::string& code) const;
    enum class KeptFor { Resuming, Keeping, BugReport };
    std::string RecordNote(KeptFor use) const;
    void Send(const std::string& bytes);
    void End(const std::string& message, ByeReason reason, bool badly);
    void Disagree(const std::string& detail);
    void Lost(const std::string& how);
    void CompareHashes();
    void Service();
    void Connected(ConnectionId connection);
    void Disconnected(ConnectionId connection, const std::string& why);
    void Received(ConnectionId connection, std::string_view bytes);
    void ReceivedFromCaller(ConnectionId connection, std::string_view bytes);
    void ReceivedFromRelay(std::string_view bytes);
    void Receive(const NetMessage& m);
    void DropCaller(ConnectionId connection, const std::string& why, ByeReason reason);
    void DropSilentCallers();
    const FrameInput* OwnInput();
    void Flush();

    Setup setup_;
    std::unique_ptr<Transport> transport_;
    DialingTransport* dialer_ = nullptr;  // the transport when this side calls out
    ConnectionId peer_ = 0;  // the opponent (or the relay), once its handshake is accepted (the
                             // joiner's host as soon as it answers)
    std::map<ConnectionId, Caller> callers_;  // the host's callers in their handshake
    bool relayed_ = false;                    // the transport leads to a relay
    uint8_t side_ = SIDE_FRIENDLY;
    bool matched_ = false;   // the relay gave this side its place in a match
    bool peerAway_ = false;  // the relay waits for the other player to come back
    std::string code_;
    int64_t history_ = 0;  // frames the relay had played before this side came in
    NetEncoder encoder_;
    NetDecoder decoder_;
    bool connected_ = false;  // the transport connected us to the other machine
    bool started_ = false;    // both hellos exchanged and accepted
    bool peerLeft_ = false;   // its goodbye arrived: nothing more is sent to it
    bool ended_ = false;
    bool endedBadly_ = false;
    std::string endMessage_;
    int64_t frame_ = 0;        // frames played
    int64_t peerEnd_ = -1;     // the other side's script ended at this frame
    int64_t theirFrames_ = 0;  // frames up to the last the other side sent input for
    std::deque<std::pair<int64_t, FrameInput>> inbox_;
    std::deque<std::pair<int64_t, uint64_t>> ourHashes_, theirHashes_;
    std::unique_ptr<RecordPlayer> script_;
    FILE* frameLog_ = nullptr;
    FrameInput live_;
    int budget_ = 0;         // frames this shown frame may still play
    bool lastMine_ = false;  // the frame just handed out was this side's own
};

// Without a window: plays the match on the in-memory backend at 60 frames a second until it
// ends, stepping through the driver given. Returns the program's exit status.
int PlayWithoutWindow(NetMatch& match, FrameDriver& driver);

}  // namespace net
