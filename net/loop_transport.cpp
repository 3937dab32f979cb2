/*
 * Carries messages between ends in one process by appending events straight to the receiving end's
 * queue. A shared hub holds the listener and a table with two mirrored entries for each open
 * connection, one keyed from either end. Dialing fills in both entries, sending looks up the far
 * end through them, and unlinking removes both. Nothing runs in the background: an end learns of
 * openings, messages and closings when it polls its own queue. There is no locking, so ends
 * sharing a hub must be used from one thread.
 */
#include "loop_transport.h"

#include <deque>
#include <map>
#include <set>

namespace net {

namespace {
class LoopEnd;
}

class LoopHub {
  public:
    struct Side {
        LoopEnd* end = nullptr;
        ConnectionId id = 0;
    };
    LoopEnd* listener = nullptr;
    // Raised before each use and shared by all ends, so ids start at 1 and 0 is never given out.
    ConnectionId lastId = 0;
    // Each open connection, from either end to the other.
    std::map<std::pair<LoopEnd*, ConnectionId>, Side> links;
    void Unlink(LoopEnd* end, ConnectionId id, bool tellOther);
};

namespace {

class LoopEnd : public DialingTransport {
  public:
    LoopEnd(std::shared_ptr<LoopHub> hub, std::string peer) : hub_(std::move(hub)), peer_(peer) {}
    ~LoopEnd() override {
        // The ids are gathered first because Unlink erases from the map, which would invalidate
        // the loop's iterator. The hub holds raw pointers, so no entry may outlive this end.
        std::set<ConnectionId> open;
        for (auto& [key, side] : hub_->links)
            if (key.first == this) open.insert(key.second);
        for (ConnectionId id : open) hub_->Unlink(this, id, true);
        // A later listener may have taken the place already; it must stay.
        if (hub_->listener == this) hub_->listener = nullptr;
    }

    ConnectionId Dial() override {
        std::set<ConnectionId> open;
        for (auto& [key, side] : hub_->links)
            if (key.first == this) open.insert(key.second);
        for (ConnectionId id : open) hub_->Unlink(this, id, true);
        const ConnectionId mine = ++hub_->lastId;
        TransportEvent event;
        event.connection = mine;
        if (!hub_->listener) {
            event.kind = TransportEvent::Closed;
            event.why = "nobody listens";
            events.push_back(event);
            return mine;
        }
        // Each end knows the connection by its own id. On a fresh hub the first dial gets 1 and
        // the listener 2, so {dialer, 1} leads to {listener, 2} and back.
        const ConnectionId theirs = ++hub_->lastId;
        hub_->links[{this, mine}] = {hub_->listener, theirs};
        hub_->links[{hub_->listener, theirs}] = {this, mine};
        event.kind = TransportEvent::Opened;
        event.peer = "loop";
        events.push_back(event);
        TransportEvent other;
        other.kind = TransportEvent::Opened;
        other.connection = theirs;
        other.peer = peer_;
        hub_->listener->events.push_back(other);
        return mine;
    }

    bool Poll(TransportEvent* event) override {
        if (events.empty()) return false;
        *event = std::move(events.front());
        events.pop_front();
        return true;
    }

    void Send(ConnectionId connection, std::string_view message) override {
        const auto it = hub_->links.find({this, connection});
        if (it == hub_->links.end()) return;
        TransportEvent event;
        event.kind = TransportEvent::Message;
        // The receiver's id, not the sender's.
        event.connection = it->second.id;
        event.bytes = std::string(message);
        it->second.end->events.push_back(std::move(event));
    }

    void Wait(std::chrono::milliseconds) override {}

    void Close(ConnectionId connection, bool) override { hub_->Unlink(this, connection, true); }

    std::string PeerName(ConnectionId connection) const override {
        return hub_->links.count({const_cast<LoopEnd*>(this), connection}) ? peer_ + ":1" : "?";
    }

    std::deque<TransportEvent> events;

  private:
    std::shared_ptr<LoopHub> hub_;
    std::string peer_;
};

}  // namespace

void LoopHub::Unlink(LoopEnd* end, ConnectionId id, bool tellOther) {
    const auto it = links.find({end, id});
    if (it == links.end()) return;
    // Copied, as the erase destroys the entry.
    const Side other = it->second;
    links.erase(it);
    links.erase({other.end, other.id});
    if (!tellOther) return;
    TransportEvent event;
    event.kind = TransportEvent::Closed;
    event.connection = other.id;
    event.why = "closed by the other end";
    other.end->events.push_back(event);
}

std::shared_ptr<LoopHub> MakeLoopHub() {
    return std::make_shared<LoopHub>();
}

std::unique_ptr<Transport> ListenOnLoop(const std::shared_ptr<LoopHub>& hub) {
    auto end = std::make_unique<LoopEnd>(hub, "loop");
    hub->listener = end.get();
    return end;
}

std::unique_ptr<DialingTransport> DialOnLoop(const std::shared_ptr<LoopHub>& hub,
                                             const std::string& peer) {
    return std::make_unique<LoopEnd>(hub, peer);
}

void CutLoop(LoopHub& hub) {
    while (!hub.links.empty()) {
        // A copy, because Unlink erases this entry. Unlink tells only the far end, so the near
        // end's event is added here. Each pass removes both entries, which ends the loop.
        const auto [key, other] = *hub.links.begin();
        hub.Unlink(key.first, key.second, true);
        TransportEvent event;
        event.kind = TransportEvent::Closed;
        event.connection = key.second;
        event.why = "the network was cut";
        key.first->events.push_back(event);
    }
}

}  // namespace net
