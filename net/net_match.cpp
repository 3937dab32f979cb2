#include "net_match.h"

#include <enet/enet.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <thread>
#include <utility>

#include "frame_input.h"
#include "game_state.h"
#include "game_state_hash.h"
#include "match_session.h"
#include "net_messages.h"
#include "platform/headless_platform.h"
#include "turn_states.h"
#include "windx.h"

using Clock = std::chrono::steady_clock;

namespace net {

namespace {

// Frames the watching machine may hold before it plays them; far more than any round trip,
// small enough that a peer racing ahead cannot make this one hold much.
constexpr size_t kInboxLimit = 4096;
// Frames a watching machine plays in one of its own frames when it has fallen behind.
constexpr int kCatchUpFrames = 64;
constexpr size_t kHashLimit = 64;
constexpr auto kFramePeriod = std::chrono::microseconds(1000000 / 60);
constexpr auto kGoodbyeWait = std::chrono::milliseconds(500);

struct Session {
    Setup setup;
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;
    NetEncoder encoder;
    NetDecoder decoder;
    bool connected = false;  // ENet connected us to the other machine
    bool started = false;    // both hellos exchanged and accepted
    bool peerLeft = false;   // its goodbye arrived: nothing more is sent to it
    bool ended = false;
    bool endedBadly = false;
    int64_t frame = 0;            // frames played
    int64_t peerEnd = -1;         // the other side's script ended at this frame
    std::deque<std::pair<int64_t, FrameInput>> inbox;
    std::deque<std::pair<int64_t, uint64_t>> ourHashes, theirHashes;
    std::unique_ptr<RecordPlayer> script;
    FILE* frameLog = nullptr;
    Clock::time_point start = Clock::now();
    // The match's key buffer: what this machine's player types is not the match's when the
    // other side owns the frame, so the buffer is kept apart from the live one.
    int32_t keyCount = 0;
    uint8_t keyBuffer[KEY_BUFFER_SIZE] = {};
};
Session* g_session = nullptr;

Side Mine() { return g_session->setup.hosting ? Side::Friendly : Side::Enemy; }

const char* SideName(Side side) { return side == Side::Friendly ? "Friendly" : "Enemy"; }

std::string Where() {
    return g_session->setup.recordsFolder.empty() ? std::string("its record")
                                                  : "its record in " + g_session->setup.recordsFolder;
}

void Send(const std::string& bytes) {
    Session& s = *g_session;
    if (!s.peer || s.peerLeft) return;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    if (enet_peer_send(s.peer, 0, packet) != 0) enet_packet_destroy(packet);
}

// Says goodbye (when the other side is still there) and shows the reason: on standard error
// and, in the window, in a message box; then the window closes and the program ends.
void End(const std::string& message, ByeReason reason, bool badly) {
    Session& s = *g_session;
    if (s.ended) return;
    s.ended = true;
    s.endedBadly = badly;
    if (s.peer && !s.peerLeft) {
        Send(NetEncoder::Bye(reason, s.frame));
        enet_host_flush(s.host);
        enet_peer_disconnect_later(s.peer, 0);
        // Give the goodbye a moment to arrive, so the other side learns why.
        const Clock::time_point until = Clock::now() + kGoodbyeWait;
        ENetEvent event;
        while (Clock::now() < until && enet_host_service(s.host, &event, 20) >= 0) {
            if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
            if (event.type == ENET_EVENT_TYPE_DISCONNECT) break;
        }
        s.peer = nullptr;
    }
    if (message.empty()) return;
    std::fprintf(stderr, "valdren: %s\n", message.c_str());
    if (!s.setup.withoutWindow && Tavrik.window) {
        platform::Host().MessageBox(Tavrik.window, message.c_str(), "Valdren", win::MB_OK);
        platform::Host().DestroyWindow(Tavrik.window);
    }
}

void Disagree(const std::string& detail) {
    End("the two games disagree about the match (" + detail +
            "); both keep their match records for a bug report, this one in " + Where(),
        BYE_DISAGREE, true);
}

void Lost(const std::string& how) {
    End(how + " at frame " + std::to_string(g_session->frame) +
            "; the match is kept in " + Where() + ": resume it alone with --continue",
        BYE_QUIT, true);
}

NetHello OurHello() {
    NetHello hello;
    hello.role = g_session->setup.hosting ? ROLE_HOST : ROLE_JOINER;
    hello.gameVersion = g_session->setup.gameVersion;
    hello.files = StampDataFiles();
    return hello;
}

// Both machines hash the state after every frame that hands the match to the other side (every
// End Turn among them); the hashes must be of the same frames and equal. A hand-over the other
// machine made on a frame this one has played without one means the two games went apart: it
// is waiting for this one to move, while this one waits for it.
void CompareHashes() {
    Session& s = *g_session;
    if (!s.ended && s.ourHashes.empty() && !s.theirHashes.empty() &&
           s.theirHashes.front().first < s.frame) {
        Disagree("the other game handed the match over after frame " +
                 std::to_string(s.theirHashes.front().first) + ", this one did not");
    }
    while (!s.ended && !s.ourHashes.empty() && !s.theirHashes.empty()) {
        const auto ours = s.ourHashes.front(), theirs = s.theirHashes.front();
        s.ourHashes.pop_front();
        s.theirHashes.pop_front();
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

void Receive(std::string_view bytes) {
    Session& s = *g_session;
    NetMessage m;
    std::string error;
    if (!s.decoder.Decode(bytes, &m, &error)) {
        End("the other game sent a bad message (" + error + "); the connection is closed",
            BYE_BAD_MESSAGE, true);
        return;
    }
    switch (m.kind) {
        case NET_HELLO: {
            const std::string difference = HelloDifference(OurHello(), m.hello);
            if (!difference.empty()) {
                End("cannot play with the other game: " + difference, BYE_MISMATCH, true);
                return;
            }
            s.started = true;
            std::fprintf(stderr, "valdren: the match begins; you play %s\n", SideName(Mine()));
            break;
        }
        case NET_INPUT:
            if (s.inbox.size() >= kInboxLimit) {
                End("the other game sent more input than this one can hold", BYE_BAD_MESSAGE, true);
                return;
            }
            s.inbox.emplace_back(m.frame, m.input);
            break;
        case NET_HASH:
            if (s.theirHashes.size() >= kHashLimit) {
                End("the other game sent more state hashes than turns were played", BYE_BAD_MESSAGE,
                    true);
                return;
            }
            s.theirHashes.emplace_back(m.frame, m.hash);
            CompareHashes();
            break;
        case NET_BYE:
            s.peerLeft = true;
            if (m.reason == BYE_SCRIPT_DONE) {
                s.peerEnd = m.frame;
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

void Service() {
    Session& s = *g_session;
    ENetEvent event;
    while (!s.ended && s.host && enet_host_service(s.host, &event, 0) > 0) {
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT:
                if (s.setup.hosting && s.peer && s.peer != event.peer) {
                    enet_peer_disconnect_now(event.peer, 0);  // one opponent a match
                    break;
                }
                s.peer = event.peer;
                s.connected = true;
                enet_peer_timeout(s.peer, 0, LOST_AFTER_MS * 3 / 5, LOST_AFTER_MS);
                Send(NetEncoder::Hello(OurHello()));
                break;
            case ENET_EVENT_TYPE_RECEIVE:
                if (event.peer == s.peer) {
                    Receive(std::string_view(reinterpret_cast<const char*>(event.packet->data),
                                             event.packet->dataLength));
                }
                enet_packet_destroy(event.packet);
                break;
            case ENET_EVENT_TYPE_DISCONNECT:
                if (s.connected && event.peer != s.peer) break;  // a refused second opponent
                if (!s.connected) {
                    End("cannot reach " + s.setup.peerHost + " port " +
                            std::to_string(s.setup.port),
                        BYE_QUIT, true);
                } else if (!s.started && !s.peerLeft) {
                    s.peerLeft = true;
                    End("the other game closed the connection before the match began (is a "
                        "match already being played there?)",
                        BYE_QUIT, true);
                } else if (!s.peerLeft) {
                    s.peerLeft = true;
                    Lost("the connection to the other player was lost");
                }
                break;
            case ENET_EVENT_TYPE_NONE:
                break;
        }
    }
}

void LogFrame(bool mine) {
    Session& s = *g_session;
    if (!s.frameLog) return;
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch());
    std::fprintf(s.frameLog, "%lld %s %lld\n", static_cast<long long>(s.frame),
                 mine ? "mine" : "theirs", static_cast<long long>(micros.count()));
}

void PlayOne(const FrameInput& input, bool mine) {
    Session& s = *g_session;
    const Side before = FrameOwner();
    PlayRecordedFrame(input);
    LogFrame(mine);
    if (FrameOwner() != before) {
        const uint64_t hash = GameStateHash();
        Send(NetEncoder::Hash(s.frame, hash));
        s.ourHashes.emplace_back(s.frame, hash);
        if (s.ourHashes.size() > kHashLimit) {
            Disagree("the other game has not handed the match back for many turns");
        }
    }
    ++s.frame;
    CompareHashes();
}

// This side's input for the frame it owns: the script's while it lasts, else the live one.
// Null when a script without a window has run out.
const FrameInput* OwnInput(const FrameInput& live) {
    Session& s = *g_session;
    if (!s.script) return &live;
    while (!s.script->AtEnd() && s.script->Frame() <= s.frame) {
        const FrameInput& next = s.script->Next();
        if (s.script->Frame() == s.frame + 1) return &next;
    }
    s.script.reset();
    if (s.setup.withoutWindow) return nullptr;
    std::fprintf(stderr, "valdren: the scripted moves ran out at frame %lld; the keyboard plays on\n",
                 static_cast<long long>(s.frame));
    return &live;
}

void PlayFrames(const FrameInput& live) {
    Session& s = *g_session;
    for (int budget = kCatchUpFrames; budget > 0 && !s.ended; --budget) {
        if (s.peerEnd >= 0 && s.frame >= s.peerEnd) {
            End(s.setup.withoutWindow ? std::string()
                                      : std::string(ByeText(BYE_SCRIPT_DONE)) + " at frame " +
                                            std::to_string(s.frame) + "; the match is kept in " +
                                            Where(),
                BYE_SCRIPT_DONE, false);
            return;
        }
        if (FrameOwner() == Mine()) {
            if (!s.inbox.empty()) {
                Disagree("both games played frame " + std::to_string(s.inbox.front().first));
                return;
            }
            const FrameInput* input = OwnInput(live);
            if (!input) {
                End("", BYE_SCRIPT_DONE, false);
                return;
            }
            Send(s.encoder.Input(s.frame, *input));
            PlayOne(*input, true);
            return;  // the moving side plays one frame a frame
        }
        if (s.inbox.empty()) return;
        if (s.inbox.front().first != s.frame) {
            Disagree("the other game played frame " + std::to_string(s.inbox.front().first) +
                     " when frame " + std::to_string(s.frame) + " was due");
            return;
        }
        const FrameInput input = s.inbox.front().second;
        s.inbox.pop_front();
        PlayOne(input, false);
    }
}

void Tick(const FrameInput& live) {
    Session& s = *g_session;
    Service();
    if (s.ended || !s.started) return;
    std::memcpy(Tavrik.keyBuffer, s.keyBuffer, sizeof s.keyBuffer);
    Tavrik.keyCount = s.keyCount;
    PlayFrames(live);
    std::memcpy(s.keyBuffer, Tavrik.keyBuffer, sizeof s.keyBuffer);
    s.keyCount = Tavrik.keyCount;
    if (s.host) enet_host_flush(s.host);
}

void NetHook(const FrameInput& live) { Tick(live); }

}  // namespace

Side FrameOwner() {
    if (GameState == STATE_HELP) return ReturnSide == 1 ? Side::Enemy : Side::Friendly;
    if (GameState == STATE_END_OF_TURN) return Side::Enemy;
    if (GameState == ENEMY_STATES + STATE_END_OF_TURN) return Side::Friendly;
    return GameState >= ENEMY_STATES && GameState < STATE_HELP ? Side::Enemy : Side::Friendly;
}

bool Start(const Setup& setup, std::string* error) {
    ResetNetMatch();
    if (enet_initialize() != 0) {
        *error = "the network library could not start";
        return false;
    }
    g_session = new Session;
    Session& s = *g_session;
    s.setup = setup;
    if (setup.script) s.script = std::make_unique<RecordPlayer>(*setup.script);
    if (!setup.frameLog.empty()) {
        s.frameLog = std::fopen(setup.frameLog.c_str(), "w");
        if (!s.frameLog) {
            *error = "cannot write " + setup.frameLog + ": " + std::strerror(errno);
            return false;
        }
    }
    ENetAddress address{};
    address.port = setup.port;
    if (setup.hosting) {
        address.host = ENET_HOST_ANY;
        // Room for a second caller, who is turned away instead of left waiting.
        s.host = enet_host_create(&address, 2, 1, 0, 0);
        if (!s.host) {
            *error = "cannot listen on port " + std::to_string(setup.port) +
                     " (is another game hosting there?)";
            return false;
        }
        std::fprintf(stderr, "valdren: waiting for the other player on port %u\n", setup.port);
    } else {
        if (enet_address_set_host(&address, setup.peerHost.c_str()) != 0) {
            *error = "cannot find the host '" + setup.peerHost + "'";
            return false;
        }
        s.host = enet_host_create(nullptr, 1, 1, 0, 0);
        if (!s.host) {
            *error = "cannot open a network connection";
            return false;
        }
        ENetPeer* calling = enet_host_connect(s.host, &address, 1, 0);
        if (!calling) {
            *error = "cannot connect to " + setup.peerHost;
            return false;
        }
        // A host that does not answer is given up as soon as a lost connection would be.
        enet_peer_timeout(calling, 0, LOST_AFTER_MS * 3 / 5, LOST_AFTER_MS);
    }
    SetFrameHook(NetHook);
    return true;
}

int PlayWithoutWindow() {
    Session& s = *g_session;
    const FrameInput none;
    Clock::time_point next = Clock::now();
    while (!s.ended) {
        Tick(none);
        next += kFramePeriod;
        std::this_thread::sleep_until(next);
    }
    if (s.endedBadly) return 1;
    std::printf("%s\n", MatchSummary(matches::Progress()).c_str());
    return 0;
}

void Finish() {
    if (!g_session) return;
    if (!g_session->ended) End("", BYE_QUIT, false);
    if (g_session->frameLog) std::fclose(g_session->frameLog);
    g_session->frameLog = nullptr;
}

bool EndedBadly() { return g_session && g_session->endedBadly; }

void ResetNetMatch() {
    if (!g_session) return;
    if (CurrentFrameHook() == NetHook) SetFrameHook(nullptr);
    if (g_session->frameLog) std::fclose(g_session->frameLog);
    if (g_session->host) enet_host_destroy(g_session->host);
    delete g_session;
    g_session = nullptr;
    enet_deinitialize();
}

}  // namespace net
