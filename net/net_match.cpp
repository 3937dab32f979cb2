#include "net_match.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <thread>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#else
#include "enet_transport.h"
#endif
#include "game_state_hash.h"
#include "match_progress.h"
#include "turn_structure.h"
#include "ws_transport.h"

namespace net {

namespace {

// Frames the watching machine may hold before it plays them; far more than any round trip,
// small enough that a peer racing ahead cannot make this one hold much.
constexpr size_t kInboxLimit = 4096;
// Frames a watching machine plays in one of its own frames when it has fallen behind.
constexpr int kCatchUpFrames = 64;
constexpr size_t kHashLimit = 64;
// Callers the host holds at once while they shake hands; more are turned away.
constexpr size_t kCallersLimit = 4;
constexpr auto kFramePeriod = std::chrono::microseconds(1000000 / 60);
constexpr auto kGoodbyeWait = std::chrono::milliseconds(500);

const char* SideName(Side side) {
    return side == FRIENDLY ? "Friendly" : "Enemy";
}

}  // namespace

NetHello NetMatch::OurHello(bool host) const {
    NetHello hello;
    hello.role = host ? ROLE_HOST : ROLE_JOINER;
    hello.gameVersion = setup_.gameVersion;
    hello.files = StampDataFiles();
    if (host) hello.choice = setup_.choice;
    return hello;
}

NetMatch::NetMatch(const Setup& setup) : setup_(setup) {
    if (setup.script) script_ = std::make_unique<RecordPlayer>(*setup.script);
    side_ = setup.hosting ? SIDE_FRIENDLY : SIDE_ENEMY;
}

#ifndef __EMSCRIPTEN__
// ENet, listening or dialing as the setup says.
static std::unique_ptr<Transport> LanTransport(const Setup& setup, std::string* error) {
    std::unique_ptr<Transport> transport;
    if (setup.hosting) {
        // Room for callers still shaking hands and for one more, who is turned away instead of
        // left waiting.
        transport = ListenWithEnet(setup.port, kCallersLimit + 1, LOST_AFTER_MS, error);
    } else {
        transport = DialWithEnet(setup.peerHost, setup.port, LOST_AFTER_MS, error);
    }
    return transport;
}
#endif

std::unique_ptr<NetMatch> NetMatch::Start(const Setup& setup, std::string* error) {
    std::unique_ptr<Transport> transport;
    if (!setup.relayUrl.empty()) {
        transport = DialWithWebSocket(setup.relayUrl, LOST_AFTER_MS, error);
    } else {
#ifdef __EMSCRIPTEN__
        // A page has WebSockets only: it plays through a relay.
        *error =
            "a browser page cannot send UDP, so it plays the network through a relay (Play "
            "online); --host and --join=HOST are for the desktop program";
        return nullptr;
#else
        transport = LanTransport(setup, error);
#endif
    }
    if (!transport) return nullptr;
    return Start(setup, std::move(transport), error);
}

std::unique_ptr<NetMatch> NetMatch::Start(const Setup& setup, std::unique_ptr<Transport> transport,
                                          std::string* error) {
    std::unique_ptr<NetMatch> match(new NetMatch(setup));
    if (!setup.frameLog.empty()) {
        match->frameLog_ = std::fopen(setup.frameLog.c_str(), "w");
        if (!match->frameLog_) {
            *error = "cannot write " + setup.frameLog + ": " + std::strerror(errno);
            return nullptr;
        }
    }
    match->transport_ = std::move(transport);
    if (!setup.relayUrl.empty()) {
        match->relayed_ = true;
        if (setup.relayOpen == OPEN_WATCH) match->side_ = SIDE_WATCHER;
        match->dialer_ = static_cast<DialingTransport*>(match->transport_.get());
        match->dialer_->Dial();
        std::fprintf(stderr, "valdren: connecting to the relay at %s\n", setup.relayUrl.c_str());
        return match;
    }
    if (setup.hosting) {
        std::fprintf(stderr, "valdren: waiting for the other player on port %u\n", setup.port);
        return match;
    }
    match->dialer_ = static_cast<DialingTransport*>(match->transport_.get());
    match->dialer_->Dial();
    std::fprintf(stderr, "valdren: connecting to %s port %u\n", setup.peerHost.c_str(), setup.port);
    return match;
}

NetMatch::~NetMatch() {
    Leave();
    if (frameLog_) std::fclose(frameLog_);
}

void NetMatch::Leave() {
    if (!ended_) End("", BYE_QUIT, false);
}

std::string NetMatch::WaitingLine() const {
    if (ended_) return {};
    // One line of at most 40 characters, the width of the window's band.
    if (Relayed()) {
        if (!matched_) return "Connecting to the relay";
        if (peerAway_) return "Waiting for the other to come back";
        if (started_) return {};
        if (Watching()) return "Watching match " + code_;
        return "Match code: " + code_ + " - waiting";
    }
    if (started_) return {};
    if (setup_.hosting)
        return "Waiting for the other player on port " + std::to_string(setup_.port);
    return "Connecting to " + setup_.peerHost + ":" + std::to_string(setup_.port);
}

// Where this side's token for a match through a relay is kept: one file a match code.
std::string NetMatch::TokenPath(const std::string& code) const {
    if (setup_.tokenFolder.empty() || code.empty()) return {};
    return setup_.tokenFolder + "/relay-match-" + code + ".token";
}

// What a message that ends the match says of its record: the file (which --continue=FILE
// resumes), or why there is none; a record is made only once a player has acted on the map.
// Each part goes on a line of its own in the window's box, which does not wrap long lines.
std::string NetMatch::RecordNote(KeptFor use) const {
    const MatchRecorder* recorder = setup_.recorder;
    if (!recorder || !recorder->Failure().empty()) return ";\nthis match was not recorded";
    const std::string& path = recorder->Path();
    if (path.empty()) return ";\nno record was made, as nobody had acted on the map yet";
    switch (use) {
        case KeptFor::Resuming:
            return ";\nthe match is kept in " + path + ";\nresume it alone with --continue=" + path;
        case KeptFor::BugReport:
            return ";\nthis game's record of it, for a bug report, is " + path;
        case KeptFor::Keeping:
            break;
    }
    return ";\nthe match is kept in " + path;
}

void NetMatch::Send(const std::string& bytes) {
    if (Relayed() && Watching()) return;  // a watcher only listens
    if (peer_ && !peerLeft_) transport_->Send(peer_, bytes);
}

void NetMatch::Flush() {
    if (transport_) transport_->Flush();
}

// Says goodbye (when the other side is still there) and keeps the reason, which is also shown
// on standard error (its line breaks, for the window's box, as spaces); the program's entry
// decides what the end means for the window.
void NetMatch::End(const std::string& message, ByeReason reason, bool badly) {
    if (ended_) return;
    ended_ = true;
    endedBadly_ = badly;
    endMessage_ = message;
    for (auto& [caller, state] : callers_) transport_->Close(caller, true);
    callers_.clear();
    if (peer_ && !peerLeft_ && !(Relayed() && Watching())) {
        // A side whose match through the relay ends for good forgets its way back.
        if (Relayed() && reason != BYE_QUIT) ::unlink(TokenPath(code_).c_str());
        Send(NetEncoder::Bye(reason, frame_));
        transport_->Close(peer_);
        // Give the goodbye a moment to arrive, so the other side learns why.
        transport_->Settle(kGoodbyeWait);
    } else if (peer_) {
        transport_->Close(peer_);
        transport_->Settle(kGoodbyeWait);
    }
    peer_ = 0;
    if (message.empty()) return;
    std::string line = message;  // one line on standard error
    std::replace(line.begin(), line.end(), '\n', ' ');
    std::fprintf(stderr, "valdren: %s\n", line.c_str());
}

void NetMatch::Disagree(const std::string& detail) {
    End("the two games disagree about the match (" + detail + ")" + RecordNote(KeptFor::BugReport),
        BYE_DISAGREE, true);
}

void NetMatch::Lost(const std::string& how) {
    End(how + " at frame " + std::to_string(frame_) + RecordNote(KeptFor::Resuming), BYE_QUIT,
        true);
}

// Both machines hash the state after every frame that hands the match to the other side (every
// End Turn among them); the hashes must be of the same frames and equal. A hand-over the other
// machine made on a frame this one has played without one means the two games went apart: it
// is waiting for this one to move, while this one waits for it.
void NetMatch::CompareHashes() {
    if (!ended_ && ourHashes_.empty() && !theirHashes_.empty() &&
        theirHashes_.front().first < frame_) {
        Disagree("the other game handed the match over after frame " +
                 std::to_string(theirHashes_.front().first) + ", this one did not");
    }
    while (!ended_ && !ourHashes_.empty() && !theirHashes_.empty()) {
        const auto ours = ourHashes_.front(), theirs = theirHashes_.front();
        ourHashes_.pop_front();
        theirHashes_.pop_front();
        char text[160];
        if (ours.first != theirs.first) {
            std::snprintf(text, sizeof text, "a turn ended at frame %lld here, at frame %lld there",
                          static_cast<long long>(ours.first), static_cast<long long>(theirs.first));
            Disagree(text);
        } else if (ours.second != theirs.second) {
            std::snprintf(
                text, sizeof text, "state hash %016llx here, %016llx there, at frame %lld",
                static_cast<unsigned long long>(ours.second),
                static_cast<unsigned long long>(theirs.second), static_cast<long long>(ours.first));
            Disagree(text);
        }
    }
}

void NetMatch::DropCaller(ConnectionId peer, const std::string& why, ByeReason reason) {
    std::fprintf(
        stderr,
        "valdren: a caller from %s was turned away (%s); still waiting for the other player\n",
        transport_->PeerName(peer).c_str(), why.c_str());
    transport_->Send(peer, NetEncoder::Bye(reason, 0));
    transport_->Close(peer);
    callers_.erase(peer);
}

void NetMatch::DropSilentCallers() {
    const Clock::time_point now = Clock::now();
    for (auto it = callers_.begin(); it != callers_.end();) {
        const ConnectionId peer = it->first;
        ++it;
        if (now - callers_[peer].since >= std::chrono::milliseconds(LOST_AFTER_MS)) {
            DropCaller(peer, "no handshake within " + std::to_string(LOST_AFTER_MS / 1000) + " s",
                       BYE_QUIT);
        }
    }
}

// Before the match begins the host hears out every caller apart: one that sends a bad message,
// stays silent or has other data files is dropped, and the host goes on waiting. The first
// caller whose handshake fits becomes the opponent.
void NetMatch::ReceivedFromCaller(ConnectionId peer, std::string_view bytes) {
    Caller& caller = callers_[peer];
    NetMessage m;
    std::string error;
    if (!caller.decoder.Decode(bytes, &m, &error)) {
        DropCaller(peer, "a bad message: " + error, BYE_BAD_MESSAGE);
        return;
    }
    if (m.kind != NET_HELLO) return;  // a caller speaks only after its hello; nothing else yet
    const std::string difference = HelloDifference(OurHello(true), m.hello);
    if (!difference.empty()) {
        DropCaller(peer, difference, BYE_MISMATCH);
        return;
    }
    decoder_ = std::move(caller.decoder);
    callers_.erase(peer);
    for (auto& [other, state] : callers_) {
        transport_->Send(other, NetEncoder::Bye(BYE_QUIT, 0));
        transport_->Close(other);
    }
    callers_.clear();
    peer_ = peer;
    connected_ = true;
    started_ = true;
    std::fprintf(stderr, "valdren: the match begins; you play %s\n", SideName(Mine()));
}

void NetMatch::Receive(const NetMessage& m) {
    switch (m.kind) {
        case NET_HELLO: {
            const std::string difference = HelloDifference(OurHello(Chooses()), m.hello);
            if (!difference.empty()) {
                End("cannot play with the other game: " + difference, BYE_MISMATCH, true);
                return;
            }
            // No frame is played before the handshake: the other side's choice is taken now,
            // as if the game had been set up on it.
            if (!Chooses() && setup_.adopt) {
                const std::string refused = setup_.adopt(m.hello.choice);
                if (!refused.empty()) {
                    End("cannot play the other game's choice: " + refused, BYE_MISMATCH, true);
                    return;
                }
            }
            started_ = true;
            if (Watching())
                std::fprintf(stderr, "valdren: the match begins\n");
            else
                std::fprintf(stderr, "valdren: the match begins; you play %s\n", SideName(Mine()));
            break;
        }
        case NET_INPUT:
            // The frames played before this side came in arrive at once, as many as there are.
            if (inbox_.size() >= kInboxLimit && m.frame >= history_) {
                End("the other game sent more input than this one can hold", BYE_BAD_MESSAGE, true);
                return;
            }
            inbox_.emplace_back(m.frame, m.input);
            theirFrames_ = m.frame + 1;
            break;
        case NET_HASH:
            if (theirHashes_.size() >= kHashLimit && m.frame >= history_) {
                End("the other game sent more state hashes than turns were played", BYE_BAD_MESSAGE,
                    true);
                return;
            }
            theirHashes_.emplace_back(m.frame, m.hash);
            CompareHashes();
            break;
        case NET_BYE:
            peerLeft_ = true;
            // The other game can have played only the frames it sent and those this one sent:
            // a goodbye beyond them would leave this one waiting for frames that never come.
            if (m.frame > std::max(theirFrames_, frame_)) {
                End("the other game sent a bad message (a goodbye after " +
                        std::to_string(m.frame) + " frames, when it can have played at most " +
                        std::to_string(std::max(theirFrames_, frame_)) +
                        "); the connection is closed",
                    BYE_BAD_MESSAGE, true);
            } else if (m.reason == BYE_SCRIPT_DONE) {
                peerEnd_ = m.frame;
            } else if (m.reason == BYE_DISAGREE) {
                Disagree("found by the other game at its frame " + std::to_string(m.frame));
            } else if (m.reason == BYE_QUIT) {
                Lost("the other player left the match");
            } else {
                End(std::string(ByeText(m.reason)) + "; the connection is closed", BYE_QUIT, true);
            }
            break;
    }
}

void NetMatch::Received(ConnectionId peer, std::string_view bytes) {
    if (setup_.hosting && !Relayed() && callers_.count(peer)) {
        ReceivedFromCaller(peer, bytes);
        return;
    }
    if (peer != peer_) return;
    if (Relayed() && !bytes.empty() && static_cast<uint8_t>(bytes[0]) >= RELAY_OPEN) {
        ReceivedFromRelay(bytes);
        return;
    }
    NetMessage m;
    std::string error;
    if (Relayed() && !matched_) error = "a message before the relay placed this game in a match";
    if (!error.empty() || !decoder_.Decode(bytes, &m, &error)) {
        End(std::string(Relayed() ? "the relay" : "the other game") + " sent a bad message (" +
                error + "); the connection is closed",
            BYE_BAD_MESSAGE, true);
        return;
    }
    Receive(m);
}

// What the relay itself says: this side's place in a match, the other player's coming and
// going, and the end of the match.
void NetMatch::ReceivedFromRelay(std::string_view bytes) {
    std::string error;
    switch (static_cast<uint8_t>(bytes[0])) {
        case RELAY_MATCH: {
            RelayMatch placed;
            if (matched_) {
                error = "a second place in a match";
            } else if (DecodeRelayMatch(bytes, &placed, &error) &&
                       (placed.side == SIDE_WATCHER) != Watching()) {
                error =
                    Watching() ? "a side to play, when this game came to watch" : "no side to play";
            }
            if (!error.empty()) break;
            matched_ = true;
            side_ = placed.side;
            code_ = placed.code;
            history_ = placed.played;
            std::fprintf(stderr, "valdren: Match code: %s\n", code_.c_str());
            if (Watching()) {
                std::fprintf(stderr, "valdren: watching match %s\n", code_.c_str());
                return;
            }
            std::fprintf(stderr, "valdren: you play %s%s\n", SideName(Mine()),
                         history_ > 0 ? ", back in the match where it was" : "");
            const std::string path = TokenPath(code_);
            if (!path.empty()) {
                // The token lets this side come back; nobody else on the machine needs it.
                const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
                if (fd >= 0) {
                    const std::string text = placed.token + "\n";
                    const bool ok =
                        ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
                    ::close(fd);
                    if (!ok) ::unlink(path.c_str());
                }
                if (fd < 0)
                    std::fprintf(stderr, "valdren: cannot keep the side token in %s: %s\n",
                                 path.c_str(), std::strerror(errno));
            }
            return;
        }
        case RELAY_PEER: {
            bool present = false;
            if (!DecodeRelayPeer(bytes, &present, &error)) break;
            if (present == !peerAway_) return;
            peerAway_ = !present;
            std::fprintf(stderr, "valdren: %s\n",
                         peerAway_ ? "waiting for the other player to come back"
                                   : "the other player is back");
            return;
        }
        case RELAY_END: {
            std::string reason;
            if (!DecodeRelayEnd(bytes, &reason, &error)) break;
            peerLeft_ = true;
            ::unlink(TokenPath(code_).c_str());
            End("the relay ended the match: " + reason, BYE_QUIT, true);
            return;
        }
        default:
            error = "a message of an unknown kind";
            break;
    }
    End("the relay sent a bad message (" + error + "); the connection is closed", BYE_BAD_MESSAGE,
        true);
}

void NetMatch::Connected(ConnectionId peer) {
    if (Relayed()) {
        peer_ = peer;
        connected_ = true;
        RelayOpen open;
        open.mode = setup_.relayOpen;
        open.code = setup_.code;
        // A match created here is this side's choice; the relay names the roles itself.
        open.hello = OurHello(setup_.relayOpen == OPEN_CREATE);
        const std::string path = TokenPath(NormalizeMatchCode(setup_.code));
        std::ifstream kept(path);
        if (kept && open.mode == OPEN_JOIN) std::getline(kept, open.token);
        if (open.token.size() != RELAY_TOKEN_SIZE) open.token.clear();
        transport_->Send(peer_, EncodeRelayOpen(open));
        return;
    }
    if (!setup_.hosting) {
        peer_ = peer;
        connected_ = true;
        Send(NetEncoder::Hello(OurHello(false)));
        return;
    }
    if (started_ || callers_.size() >= kCallersLimit) {
        transport_->Close(peer, true);  // one opponent a match
        return;
    }
    callers_[peer].since = Clock::now();
    transport_->Send(peer, NetEncoder::Hello(OurHello(true)));
}

void NetMatch::Disconnected(ConnectionId peer, const std::string& why) {
    if (setup_.hosting && !Relayed() && callers_.count(peer)) {
        std::fprintf(stderr,
                     "valdren: a caller from %s left before the match began; still waiting for the "
                     "other player\n",
                     transport_->PeerName(peer).c_str());
        callers_.erase(peer);
        return;
    }
    if (!dialer_ && peer != peer_) return;  // a refused caller
    if (Relayed()) {
        // After a goodbye passed on (or the relay's end) the relay closes: the match ends at
        // the goodbye's frame, as it said.
        if (peerLeft_) {
            peer_ = 0;
            return;
        }
        peerLeft_ = true;
        if (!connected_) {
            End("cannot reach the relay at " + setup_.relayUrl +
                    (why.empty() ? "" : " (" + why + ")"),
                BYE_QUIT, true);
        } else if (!matched_ || Watching()) {
            End("the connection to the relay was lost", BYE_QUIT, true);
        } else {
            End("the connection to the relay was lost at frame " + std::to_string(frame_) +
                    ";\ncome back to the match within 5 minutes with\n--relay=" + setup_.relayUrl +
                    " --join=" + code_,
                BYE_QUIT, true);
        }
        return;
    }
    if (!connected_) {
        End("cannot reach " + setup_.peerHost + " port " + std::to_string(setup_.port), BYE_QUIT,
            true);
    } else if (!started_ && !peerLeft_) {
        peerLeft_ = true;
        End("the other game closed the connection before the match began (is a match already "
            "being played there?)",
            BYE_QUIT, true);
    } else if (!peerLeft_) {
        peerLeft_ = true;
        Lost("the connection to the other player was lost");
    }
}

void NetMatch::Service() {
    TransportEvent event;
    while (!ended_ && transport_ && transport_->Poll(&event)) {
        switch (event.kind) {
            case TransportEvent::Opened:
                Connected(event.connection);
                break;
            case TransportEvent::Message:
                Received(event.connection, event.bytes);
                break;
            case TransportEvent::Closed:
                Disconnected(event.connection, event.why);
                break;
        }
    }
    if (!ended_ && setup_.hosting && !Relayed() && !started_) DropSilentCallers();
}

// This side's input for the frame it owns: the script's while it lasts, else the live one.
// Null when a script without a window has run out.
const FrameInput* NetMatch::OwnInput() {
    if (!script_) return &live_;
    while (!script_->AtEnd() && script_->Frame() <= frame_) {
        const FrameInput& next = script_->Next();
        if (script_->Frame() == frame_ + 1) return &next;
    }
    script_.reset();
    if (setup_.withoutWindow) return nullptr;
    std::fprintf(stderr,
                 "valdren: the scripted moves ran out at frame %lld; the keyboard plays on\n",
                 static_cast<long long>(frame_));
    return &live_;
}

void NetMatch::BeginShownFrame(const FrameInput& live) {
    Service();
    live_ = live;
    budget_ = kCatchUpFrames;
}

bool NetMatch::NextFrame(FrameInput* input) {
    if (ended_ || !started_ || budget_ <= 0) {
        Flush();
        return false;
    }
    --budget_;
    if (peerEnd_ >= 0 && frame_ >= peerEnd_) {
        End(setup_.withoutWindow ? std::string()
                                 : std::string(ByeText(BYE_SCRIPT_DONE)) + " at frame " +
                                       std::to_string(frame_) + RecordNote(KeptFor::Keeping),
            BYE_SCRIPT_DONE, false);
        return false;
    }
    // Frames the relay played before this side came in, and every frame a watcher sees, come
    // from the inbox whoever owns them.
    const bool replaying = frame_ < history_ || (Relayed() && Watching());
    if (!replaying && FrameOwnerNow() == Mine()) {
        if (!inbox_.empty()) {
            Disagree("both games played frame " + std::to_string(inbox_.front().first));
            return false;
        }
        const FrameInput* own = OwnInput();
        if (!own) {
            End("", BYE_SCRIPT_DONE, false);
            return false;
        }
        *input = *own;
        Send(encoder_.Input(frame_, *input));
        lastMine_ = true;
        budget_ = 0;  // the moving side plays one frame a shown frame
        return true;
    }
    if (inbox_.empty()) {
        Flush();
        return false;
    }
    if (inbox_.front().first != frame_) {
        Disagree("the other game played frame " + std::to_string(inbox_.front().first) +
                 " when frame " + std::to_string(frame_) + " was due");
        return false;
    }
    *input = inbox_.front().second;
    inbox_.pop_front();
    lastMine_ = false;
    return true;
}

void NetMatch::FrameStepped(const FrameInput&, const TurnChange& change) {
    if (frameLog_) {
        const auto micros =
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch());
        std::fprintf(frameLog_, "%lld %s %lld\n", static_cast<long long>(frame_),
                     lastMine_ ? "mine" : "theirs", static_cast<long long>(micros.count()));
    }
    // The frame is played: a goodbye sent from here on counts it.
    const int64_t played = frame_++;
    if (change.ownerChanged) {
        const uint64_t hash = GameStateHash();
        Send(NetEncoder::Hash(played, hash));
        ourHashes_.emplace_back(played, hash);
        if (ourHashes_.size() > kHashLimit) {
            Disagree("the other game has not handed the match back for many turns");
        }
    }
    CompareHashes();
}

int PlayWithoutWindow(NetMatch& match, FrameDriver& driver) {
    const FrameInput none;
    std::chrono::steady_clock::time_point next = std::chrono::steady_clock::now();
    while (!match.Finished()) {
        driver.RunShownFrame(none);
        next += kFramePeriod;
#ifdef __EMSCRIPTEN__
        // A page's sleep would spin and starve the browser, whose callbacks carry the messages.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            next - std::chrono::steady_clock::now());
        emscripten_sleep(left.count() > 0 ? static_cast<unsigned>(left.count()) : 0);
#else
        std::this_thread::sleep_until(next);
#endif
    }
    return match.EndedBadly() ? 1 : 0;
}

}  // namespace net
