// A relay between two games of a network match, for tests and measurements: the joiner
// connects to it, it connects to the host, and passes every message on after a delay. It can
// misbehave at the host's Nth input on its way to the joiner:
//
//   net_relay LISTEN_PORT HOST_PORT DELAY_MS [ACTION N]
//
//   close     disconnect both games (the other program closed)
//   freeze    stop answering anything (the network is gone); the relay ends 10 s later
//   garbage   send the joiner bytes that are no message
//   oversized send the joiner a message longer than any message may be
//   repeat    send the joiner that input twice
//   reorder   send the joiner the next input before that one
//   alter     have the joiner press Down on that frame, which the host did not (a desync)
//
// DELAY_MS is added in each direction, so the round trip grows by twice it. The relay ends when
// both games have left, or after a minute.
#include <enet/enet.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <thread>

#include "net_messages.h"

using Clock = std::chrono::steady_clock;

namespace {

struct Pending {
    Clock::time_point due;
    ENetPeer* to;
    std::string bytes;
};

void SendNow(ENetPeer* to, const std::string& bytes) {
    if (!to) return;
    enet_peer_send(to, 0, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 6) {
        std::fprintf(stderr, "usage: net_relay LISTEN_PORT HOST_PORT DELAY_MS [ACTION N]\n");
        return 2;
    }
    const auto listenPort = static_cast<enet_uint16>(std::atoi(argv[1]));
    const auto hostPort = static_cast<enet_uint16>(std::atoi(argv[2]));
    const auto delay = std::chrono::milliseconds(std::atoi(argv[3]));
    const std::string action = argc == 6 ? argv[4] : "";
    const long actionAt = argc == 6 ? std::atol(argv[5]) : -1;

    if (enet_initialize() != 0) return 1;
    ENetAddress listen{ENET_HOST_ANY, listenPort};
    ENetHost* front = enet_host_create(&listen, 1, 1, 0, 0);
    ENetHost* back = enet_host_create(nullptr, 1, 1, 0, 0);
    if (!front || !back) {
        std::fprintf(stderr, "net_relay: cannot listen on port %u\n", listenPort);
        return 1;
    }
    ENetPeer* joiner = nullptr;
    ENetPeer* host = nullptr;
    std::deque<Pending> queue;
    // The host's inputs are decoded and written anew, so that one can be changed and the joiner
    // still reads the rest as the host meant it.
    NetDecoder decoder;
    NetEncoder encoder;
    long inputs = 0;
    std::string heldBack;
    bool everConnected = false;
    const Clock::time_point end = Clock::now() + std::chrono::minutes(1);

    while (Clock::now() < end) {
        ENetEvent event;
        for (ENetHost* side : {front, back}) {
            while (enet_host_service(side, &event, 0) > 0) {
                if (event.type == ENET_EVENT_TYPE_CONNECT && side == front) {
                    joiner = event.peer;
                    everConnected = true;
                    ENetAddress to{0, hostPort};
                    enet_address_set_host(&to, "127.0.0.1");
                    host = enet_host_connect(back, &to, 1, 0);
                } else if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
                    if (side == front) joiner = nullptr;
                    else host = nullptr;
                    // One side leaving takes the other's connection with it, after what is queued.
                    ENetPeer* other = side == front ? host : joiner;
                    if (other) queue.push_back({Clock::now() + delay, other, std::string()});
                } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                    std::string bytes(reinterpret_cast<const char*>(event.packet->data),
                                      event.packet->dataLength);
                    enet_packet_destroy(event.packet);
                    const Clock::time_point due = Clock::now() + delay;
                    if (side == front) {
                        queue.push_back({due, host, bytes});
                        continue;
                    }
                    NetMessage m;
                    std::string error;
                    if (!decoder.Decode(bytes, &m, &error) || m.kind != NET_INPUT) {
                        queue.push_back({due, joiner, bytes});
                        continue;
                    }
                    const bool now = inputs++ == actionAt;
                    if (now && action == "alter") m.input.keys[40] = 1;
                    bytes = encoder.Input(m.frame, m.input);
                    if (!now) {
                        queue.push_back({due, joiner, bytes});
                        if (!heldBack.empty()) queue.push_back({due, joiner, heldBack});
                        heldBack.clear();
                    } else if (action == "close") {
                        enet_peer_disconnect(joiner, 0);
                        enet_peer_disconnect(host, 0);
                    } else if (action == "freeze") {
                        std::this_thread::sleep_for(std::chrono::seconds(10));
                        return 0;
                    } else if (action == "garbage") {
                        queue.push_back({due, joiner, "\x02\xff\x13 no message at all"});
                    } else if (action == "oversized") {
                        queue.push_back({due, joiner, bytes + std::string(NET_MAX_MESSAGE, '\0')});
                    } else if (action == "repeat") {
                        queue.push_back({due, joiner, bytes});
                        queue.push_back({due, joiner, bytes});
                    } else if (action == "reorder") {
                        heldBack = bytes;
                    } else {
                        queue.push_back({due, joiner, bytes});
                    }
                }
            }
        }
        while (!queue.empty() && queue.front().due <= Clock::now()) {
            Pending p = queue.front();
            // The host may still be answering the relay's call: what is for it waits, in order.
            if (p.to && p.to == host && host->state != ENET_PEER_STATE_CONNECTED) break;
            queue.pop_front();
            if (p.to && (p.to == joiner || p.to == host)) {
                if (p.bytes.empty()) enet_peer_disconnect_later(p.to, 0);
                else SendNow(p.to, p.bytes);
            }
        }
        enet_host_flush(front);
        enet_host_flush(back);
        if (everConnected && !joiner && !host && queue.empty()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    enet_host_destroy(front);
    enet_host_destroy(back);
    enet_deinitialize();
    return 0;
}
