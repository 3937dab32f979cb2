/*
 * Carries messages between games over ENet, on one reliable channel. A factory starts the library,
 * makes the host and wraps it in a transport, which answers connection ids instead of ENet peers.
 * Nothing runs in the background: events are taken in when Poll is called, which returns at most
 * one and is to be repeated until it returns false. Two maps tie peers to ids, and a peer missing
 * from them is one whose events no longer count.
 */
#include "enet_transport.h"

#include <enet/enet.h>

#include <map>
#include <vector>

namespace net {

namespace {

// One ENet host and its peers, named by ids that are never reused, so a late event for a
// connection that was closed cannot be taken for a new one.
class EnetTransport : public DialingTransport {
  public:
    EnetTransport(ENetHost* host, uint32_t lostAfterMs) : host_(host), lostAfterMs_(lostAfterMs) {}
    // The factories below call enet_initialize before making this object; it owns the host and
    // undoes both, the host first.
    ~EnetTransport() override {
        enet_host_destroy(host_);
        enet_deinitialize();
    }

    void SetTarget(const ENetAddress& address) { target_ = address; }

    ConnectionId Dial() override {
        // The dialing host has room for one peer, so the old one must be freed or the new
        // connection would find no slot. A reset does not notify the other side and raises no
        // event here.
        for (auto& [peer, id] : ids_) enet_peer_reset(peer);
        ids_.clear();
        peers_.clear();
        const ConnectionId id = ++lastId_;
        ENetPeer* peer = enet_host_connect(host_, &target_, 1, 0);
        if (!peer) {
            // The failure is queued, so the caller learns of it from Poll as a Closed event for
            // the id returned here.
            failed_.push_back(id);
            return id;
        }
        // A host that does not answer is given up as soon as a lost connection would be.
        enet_peer_timeout(peer, 0, lostAfterMs_ * 3 / 5, lostAfterMs_);
        Track(peer, id);
        return id;
    }

    bool Poll(TransportEvent* event) override {
        if (!failed_.empty()) {
            *event = TransportEvent{};
            event->kind = TransportEvent::Closed;
            event->connection = failed_.front();
            event->why = "cannot open a network connection";
            failed_.erase(failed_.begin());
            return true;
        }
        ENetEvent e;
        while (enet_host_service(host_, &e, 0) > 0) {
            switch (e.type) {
                case ENET_EVENT_TYPE_CONNECT: {
                    // ENet gives up on an unanswering peer between these two times: 6000 and 10000
                    // for a lostAfterMs_ of 10000. The 0 keeps ENet's default limit. Accepted
                    // peers get their times here, as they did not pass through Dial.
                    enet_peer_timeout(e.peer, 0, lostAfterMs_ * 3 / 5, lostAfterMs_);
                    auto it = ids_.find(e.peer);
                    // 0 means no id, as ids begin at 1. A dialed peer keeps the id Dial returned;
                    // an accepted one gets the next.
                    ConnectionId id = it != ids_.end() ? it->second : 0;
                    if (!id) Track(e.peer, id = ++lastId_);
                    *event = TransportEvent{};
                    event->kind = TransportEvent::Opened;
                    event->connection = id;
                    char text[64] = "?";
                    enet_address_get_host_ip(&e.peer->address, text, sizeof text);
                    event->peer = text;
                    return true;
                }
                case ENET_EVENT_TYPE_RECEIVE: {
                    auto it = ids_.find(e.peer);
                    // A received packet must be freed here even if its connection was closed. The
                    // break leaves only the switch, so the loop takes the next event.
                    if (it == ids_.end()) {
                        enet_packet_destroy(e.packet);
                        break;
                    }
                    *event = TransportEvent{};
                    event->kind = TransportEvent::Message;
                    event->connection = it->second;
                    event->bytes.assign(reinterpret_cast<const char*>(e.packet->data),
                                        e.packet->dataLength);
                    enet_packet_destroy(e.packet);
                    return true;
                }
                case ENET_EVENT_TYPE_DISCONNECT: {
                    auto it = ids_.find(e.peer);
                    if (it == ids_.end()) break;  // one this side closed
                    *event = TransportEvent{};
                    event->kind = TransportEvent::Closed;
                    event->connection = it->second;
                    Forget(e.peer);
                    return true;
                }
                case ENET_EVENT_TYPE_NONE:
                    break;
            }
        }
        return false;
    }

    void Send(ConnectionId connection, std::string_view message) override {
        ENetPeer* peer = Find(connection);
        if (!peer) return;
        ENetPacket* packet =
            enet_packet_create(message.data(), message.size(), ENET_PACKET_FLAG_RELIABLE);
        // ENet owns the packet once the send succeeds; only after a failure must it be freed here.
        if (enet_peer_send(peer, 0, packet) != 0) enet_packet_destroy(packet);
    }

    void Close(ConnectionId connection, bool abrupt) override {
        ENetPeer* peer = Find(connection);
        if (!peer) return;
        // Forgotten first, so a later disconnect event finds no id and Poll does not report a
        // close that this side asked for.
        Forget(peer);
        if (abrupt) {
            // The abrupt way sends its notice at once and drops queued messages; the other
            // disconnects only after they have gone out.
            enet_peer_disconnect_now(peer, 0);
        } else {
            enet_host_flush(host_);
            enet_peer_disconnect_later(peer, 0);
        }
    }

    void Flush() override { enet_host_flush(host_); }

    void Wait(std::chrono::milliseconds time) override {
        enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE;
        enet_socket_wait(host_->socket, &condition, static_cast<enet_uint32>(time.count()));
    }

    void Settle(std::chrono::milliseconds time) override {
        enet_host_flush(host_);
        const auto until = std::chrono::steady_clock::now() + time;
        ENetEvent e;
        // Ends early when no peer is busy or ENet reports an error; a connection left open can use
        // up the full time. Events met here are dropped, not kept for Poll.
        while (std::chrono::steady_clock::now() < until && Busy() &&
               enet_host_service(host_, &e, 20) >= 0) {
            if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
        }
    }

    std::string PeerName(ConnectionId connection) const override {
        const auto it = peers_.find(connection);
        if (it == peers_.end()) return "?";
        char text[64] = "?";
        enet_address_get_host_ip(&it->second->address, text, sizeof text);
        return std::string(text) + ":" + std::to_string(it->second->address.port);
    }

  private:
    // ids_ and peers_ mirror each other, so entries are added and removed in pairs.
    void Track(ENetPeer* peer, ConnectionId id) {
        ids_[peer] = id;
        peers_[id] = peer;
    }
    void Forget(ENetPeer* peer) {
        auto it = ids_.find(peer);
        if (it == ids_.end()) return;
        peers_.erase(it->second);
        ids_.erase(it);
    }
    ENetPeer* Find(ConnectionId id) const {
        const auto it = peers_.find(id);
        return it == peers_.end() ? nullptr : it->second;
    }
    // A goodbye still on its way: a peer still connected or closing.
    bool Busy() const {
        for (size_t i = 0; i < host_->peerCount; ++i) {
            const ENetPeerState state = host_->peers[i].state;
            if (state != ENET_PEER_STATE_DISCONNECTED && state != ENET_PEER_STATE_ZOMBIE)
                return true;
        }
        return false;
    }

    ENetHost* host_;
    uint32_t lostAfterMs_;
    ENetAddress target_{};
    ConnectionId lastId_ = 0;
    std::map<ENetPeer*, ConnectionId> ids_;
    std::map<ConnectionId, ENetPeer*> peers_;
    std::vector<ConnectionId> failed_;
};

}  // namespace

std::unique_ptr<Transport> ListenWithEnet(uint16_t port, size_t connections, uint32_t lostAfterMs,
                                          std::string* error) {
    if (enet_initialize() != 0) {
        *error = "the network library could not start";
        return nullptr;
    }
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    address.port = port;
    ENetHost* host = enet_host_create(&address, connections, 1, 0, 0);
    if (!host) {
        enet_deinitialize();
        *error =
            "cannot listen on port " + std::to_string(port) + " (is another game hosting there?)";
        return nullptr;
    }
    return std::make_unique<EnetTransport>(host, lostAfterMs);
}

std::unique_ptr<DialingTransport> DialWithEnet(const std::string& host, uint16_t port,
                                               uint32_t lostAfterMs, std::string* error) {
    if (enet_initialize() != 0) {
        *error = "the network library could not start";
        return nullptr;
    }
    ENetAddress address{};
    address.port = port;
    // Looking up a name can block. Each failure from here on undoes enet_initialize itself, since
    // no transport exists yet whose destructor would.
    if (enet_address_set_host(&address, host.c_str()) != 0) {
        enet_deinitialize();
        *error = "cannot find the host '" + host + "'";
        return nullptr;
    }
    ENetHost* local = enet_host_create(nullptr, 1, 1, 0, 0);
    if (!local) {
        enet_deinitialize();
        *error = "cannot open a network connection";
        return nullptr;
    }
    auto transport = std::make_unique<EnetTransport>(local, lostAfterMs);
    // Only stores the address; the connection is attempted when Dial is called.
    transport->SetTarget(address);
    return transport;
}

}  // namespace net
