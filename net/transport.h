// How two games, or a game and a relay, reach each other: whole messages on connections, looked
// at without waiting. ENet carries a match on the LAN, a WebSocket a match through a relay, and
// an in-process loop the tests. The network match and the relay know only this interface, so a
// new way to carry the messages is a new transport and nothing else.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace net {

using ConnectionId = uint64_t;

struct TransportEvent {
    enum Kind {
        Opened,   // a connection is up: one this side opened, or a caller's
        Message,  // one whole message arrived on it
        Closed,   // it is gone (the other end closed it, it fell silent, it never came up)
    };
    Kind kind = Opened;
    ConnectionId connection = 0;
    std::string bytes;  // Message
    std::string peer;   // Opened: the other end's address (no port), as far as the transport knows
    std::string why;    // Closed: what the transport knows of the cause; may be empty
};

class Transport {
  public:
    virtual ~Transport() = default;
    // The next event, without waiting; false when there is none.
    virtual bool Poll(TransportEvent* event) = 0;
    // Queues one message on an open connection; nothing happens on one that is closed.
    virtual void Send(ConnectionId connection, std::string_view message) = 0;
    // Closes a connection once what was queued on it has gone out (at once when abrupt). No
    // event follows for it.
    virtual void Close(ConnectionId connection, bool abrupt = false) = 0;
    // Pushes queued messages out now, where the transport holds them back.
    virtual void Flush() {}
    // Gives queued messages and closes up to `time` to get through (a goodbye before the
    // program ends), returning early once nothing is left to do.
    virtual void Settle(std::chrono::milliseconds time) { (void)time; }
    // Waits up to `time` for something to happen (a server's loop between its rounds).
    virtual void Wait(std::chrono::milliseconds time) = 0;
    // The other end for messages: "192.168.1.20:7207".
    virtual std::string PeerName(ConnectionId connection) const = 0;
};

// A transport that calls out to one place, again after a connection was lost.
class DialingTransport : public Transport {
  public:
    // Starts a connection: Opened or Closed follows for the id returned. An earlier connection
    // of this transport is closed first.
    virtual ConnectionId Dial() = 0;
};

}  // namespace net
