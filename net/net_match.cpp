#include "net_match.h"

#include <enet/enet.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include "game_state_hash.h"
#include "match_progress.h"
#include "turn_structure.h"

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

const char* SideName(Side side) { return side == FRIENDLY ? "Friendly" : "Enemy"; }

void SendTo(ENetPeer* peer, const std::string& bytes) {
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    if (enet_peer_send(peer, 0, packet) != 0) enet_packet_destroy(packet);
}

std::string Address(const ENetPeer* peer) {
    char text[64] = "?";
    enet_address_get_host_ip(&peer->address, text, sizeof text);
    return std::string(text) + ":" + std::to_string(peer->address.port);
}

NetHello OurHello(bool hosting, const std::string& gameVersion) {
    NetHello hello;
    hello.role = hosting ? ROLE_HOST : ROLE_JOINER;
    hello.gameVersion = gameVersion;
    hello.files = StampDataFiles();
    return hello;
}

}  // namespace

NetMatch::NetMatch(const Setup& setup) : setup_(setup) {
    if (setup.script) script_ = std::make_unique<RecordPlayer>(*setup.script);
}

std::unique_ptr<NetMatch> NetMatch::Start(const Setup& setup, std::string* error) {
    if (enet_initialize() != 0) {
        *error = "the network library could not start";
        return nullptr;
    }
    std::unique_ptr<NetMatch> match(new NetMatch(setup));
    if (!setup.frameLog.empty()) {
        match->frameLog_ = std::fopen(setup.frameLog.c_str(), "w");
        if (!match->frameLog_) {
            *error = "cannot write " + setup.frameLog + ": " + std::strerror(errno);
            return nullptr;
        }
    }
    ENetAddress address{};
    address.port = setup.port;
    if (setup.hosting) {
        address.host = ENET_HOST_ANY;
        // Room for callers still shaking hands and for one more, who is turned away instead of
        // left waiting.
        match->host_ = enet_host_create(&address, kCallersLimit + 1, 1, 0, 0);
        if (!match->host_) {
            *error = "cannot listen on port " + std::to_string(setup.port) +
                     " (is another game hosting there?)";
            return nullptr;
        }
        std::fprintf(stderr, "valdren: waiting for the other player on port %u\n", setup.port);
        return match;
    }
    if (enet_address_set_host(&address, setup.peerHost.c_str()) != 0) {
        *error = "cannot find the host '" + setup.peerHost + "'";
        return nullptr;
    }
    match->host_ = enet_host_create(nullptr, 1, 1, 0, 0);
    if (!match->host_) {
        *error = "cannot open a network connection";
        return nullptr;
    }
    ENetPeer* calling = enet_host_connect(match->host_, &address, 1, 0);
    if (!calling) {
        *error = "cannot connect to " + setup.peerHost;
        return nullptr;
    }
    // A host that does not answer is given up as soon as a lost connection would be.
    enet_peer_timeout(calling, 0, LOST_AFTER_MS * 3 / 5, LOST_AFTER_MS);
    std::fprintf(stderr, "valdren: connecting to %s port %u\n", setup.peerHost.c_str(), setup.port);
    return match;
}

NetMatch::~NetMatch() {
    Leave();
    if (frameLog_) std::fclose(frameLog_);
    if (host_) {
        enet_host_destroy(host_);
        enet_deinitialize();
    }
}

void NetMatch::Leave() {
    if (!ended_) End("", BYE_QUIT, false);
}

std::string NetMatch::WaitingLine() const {
    if (started_ || ended_) return {};
    if (setup_.hosting) return "Waiting for the other player on port " + std::to_string(setup_.port);
    return "Connecting to " + setup_.peerHost + ":" + std::to_string(setup_.port);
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
    if (peer_ && !peerLeft_) SendTo(peer_, bytes);
}

void NetMatch::Flush() {
    if (host_) enet_host_flush(host_);
}

// Says goodbye (when the other side is still there) and keeps the reason, which is also shown
// on standard error (its line breaks, for the window's box, as spaces); the program's entry
// decides what the end means for the window.
void NetMatch::End(const std::string& message, ByeReason reason, bool badly) {
    if (ended_) return;
    ended_ = true;
    endedBadly_ = badly;
    endMessage_ = message;
    for (auto& [caller, state] : callers_) enet_peer_disconnect_now(caller, 0);
    callers_.clear();
    if (peer_ && !peerLeft_) {
        Send(NetEncoder::Bye(reason, frame_));
        enet_host_flush(host_);
        enet_peer_disconnect_later(peer_, 0);
        // Give the goodbye a moment to arrive, so the other side learns why.
        const Clock::time_point until = Clock::now() + kGoodbyeWait;
        ENetEvent event;
        while (Clock::now() < until && enet_host_service(host_, &event, 20) >= 0) {
            if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
            if (event.type == ENET_EVENT_TYPE_DISCONNECT) break;
        }
    }
    peer_ = nullptr;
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
            std::snprintf(text, sizeof text, "state hash %016llx here, %016llx there, at frame %lld",
                          static_cast<unsigned long long>(ours.second),
                          static_cast<unsigned long long>(theirs.second),
                          static_cast<long long>(ours.first));
            Disagree(text);
        }
    }
}

void NetMatch::DropCaller(ENetPeer* peer, const std::string& why, ByeReason reason) {
    std::fprintf(stderr, "valdren: a caller from %s was turned away (%s); still waiting for the other player\n",
                 Address(peer).c_str(), why.c_str());
    SendTo(peer, NetEncoder::Bye(reason, 0));
    enet_host_flush(host_);
    enet_peer_disconnect_later(peer, 0);
    callers_.erase(peer);
}

void NetMatch::DropSilentCallers() {
    const Clock::time_point now = Clock::now();
    for (auto it = callers_.begin(); it != callers_.end();) {
        ENetPeer* peer = it->first;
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
void NetMatch::ReceivedFromCaller(ENetPeer* peer, std::string_view bytes) {
    Caller& caller = callers_[peer];
    NetMessage m;
    std::string error;
    if (!caller.decoder.Decode(bytes, &m, &error)) {
        DropCaller(peer, "a bad message: " + error, BYE_BAD_MESSAGE);
        return;
    }
    if (m.kind != NET_HELLO) return;  // a caller speaks only after its hello; nothing else yet
    const std::string difference = HelloDifference(OurHello(true, setup_.gameVersion), m.hello);
    if (!difference.empty()) {
        DropCaller(peer, difference, BYE_MISMATCH);
        return;
    }
    decoder_ = std::move(caller.decoder);
    callers_.erase(peer);
    for (auto& [other, state] : callers_) {
        SendTo(other, NetEncoder::Bye(BYE_QUIT, 0));
        enet_peer_disconnect_later(other, 0);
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
            const std::string difference =
                HelloDifference(OurHello(setup_.hosting, setup_.gameVersion), m.hello);
            if (!difference.empty()) {
                End("cannot play with the other game: " + difference, BYE_MISMATCH, true);
                return;
            }
            started_ = true;
            std::fprintf(stderr, "valdren: the match begins; you play %s\n", SideName(Mine()));
            break;
        }
        case NET_INPUT:
            if (inbox_.size() >= kInboxLimit) {
                End("the other game sent more input than this one can hold", BYE_BAD_MESSAGE, true);
                return;
            }
            inbox_.emplace_back(m.frame, m.input);
            theirFrames_ = m.frame + 1;
            break;
        case NET_HASH:
            if (theirHashes_.size() >= kHashLimit) {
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

void NetMatch::Received(ENetPeer* peer, std::string_view bytes) {
    if (setup_.hosting && callers_.count(peer)) {
        ReceivedFromCaller(peer, bytes);
        return;
    }
    if (peer != peer_) return;
    NetMessage m;
    std::string error;
    if (!decoder_.Decode(bytes, &m, &error)) {
        End("the other game sent a bad message (" + error + "); the connection is closed",
            BYE_BAD_MESSAGE, true);
        return;
    }
    Receive(m);
}

void NetMatch::Connected(ENetPeer* peer) {
    enet_peer_timeout(peer, 0, LOST_AFTER_MS * 3 / 5, LOST_AFTER_MS);
    if (!setup_.hosting) {
        peer_ = peer;
        connected_ = true;
        Send(NetEncoder::Hello(OurHello(false, setup_.gameVersion)));
        return;
    }
    if (started_ || callers_.size() >= kCallersLimit) {
        enet_peer_disconnect_now(peer, 0);  // one opponent a match
        return;
    }
    callers_[peer].since = Clock::now();
    SendTo(peer, NetEncoder::Hello(OurHello(true, setup_.gameVersion)));
}

void NetMatch::Disconnected(ENetPeer* peer) {
    if (setup_.hosting && callers_.erase(peer)) {
        std::fprintf(stderr, "valdren: a caller from %s left before the match began; still waiting for the other player\n",
                     Address(peer).c_str());
        return;
    }
    if (setup_.hosting && peer != peer_) return;  // a refused caller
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
    ENetEvent event;
    while (!ended_ && host_ && enet_host_service(host_, &event, 0) > 0) {
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT: Connected(event.peer); break;
            case ENET_EVENT_TYPE_RECEIVE:
                Received(event.peer, std::string_view(reinterpret_cast<const char*>(event.packet->data),
                                                      event.packet->dataLength));
                enet_packet_destroy(event.packet);
                break;
            case ENET_EVENT_TYPE_DISCONNECT: Disconnected(event.peer); break;
            case ENET_EVENT_TYPE_NONE: break;
        }
    }
    if (!ended_ && setup_.hosting && !started_) DropSilentCallers();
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
    std::fprintf(stderr, "valdren: the scripted moves ran out at frame %lld; the keyboard plays on\n",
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
    if (FrameOwnerNow() == Mine()) {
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
        std::this_thread::sleep_until(next);
    }
    return match.EndedBadly() ? 1 : 0;
}

}  // namespace net
