#include "ws_transport.h"

// Boost 1.74's Asio uses std::exchange without including its header.
#include <utility>
// (the Boost headers after it)
#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <deque>
#include <map>
#include <set>

namespace net {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using error_code = beast::error_code;

class Connection;

// What the connections of one transport share: the event loop and the events for Poll.
struct Core {
    std::set<Connection*> alive;  // before io: a connection destroyed with io leaves itself
    // Connections that Send, Close and PeerName can still reach. Leaving this map does not destroy
    // a connection while a pending handler holds a pointer to it, which is why `alive` is kept
    // separately.
    std::map<ConnectionId, std::shared_ptr<Connection>> open;
    std::deque<TransportEvent> events;
    // Incremented before use, so the first connection is 1 and 0 stays free as "none". Ids are not
    // reused, so an event still queued for an earlier connection cannot be taken for one of its
    // successor.
    ConnectionId lastId = 0;
    asio::io_context io;
    // Without this guard a poll() that found no work would stop the loop, and later calls would
    // return at once without running anything until it was restarted.
    asio::executor_work_guard<asio::io_context::executor_type> work{io.get_executor()};

    // The connections no handler holds go before the loop their sockets belong to; the rest
    // go with the loop's handlers.
    ~Core() { open.clear(); }

    void Push(TransportEvent::Kind kind, ConnectionId id, std::string bytes = {},
              std::string peer = {}, std::string why = {}) {
        TransportEvent event;
        event.kind = kind;
        event.connection = id;
        event.bytes = std::move(bytes);
        event.peer = std::move(peer);
        event.why = std::move(why);
        events.push_back(std::move(event));
    }
    bool Pop(TransportEvent* event) {
        if (events.empty()) return false;
        *event = std::move(events.front());
        events.pop_front();
        return true;
    }
};

// A connection as the transport's users see it, whatever carries its WebSocket.
class Connection {
  public:
    explicit Connection(Core& core) : core_(core) { core_.alive.insert(this); }
    virtual ~Connection() { core_.alive.erase(this); }
    virtual void Send(std::string_view message) = 0;
    // Closed on our side: no event follows. A graceful close waits for the queue.
    virtual void Close(bool abrupt) = 0;
    std::string name;            // address:port of the other end
    // As a member of the base class it is destroyed after the derived class's stream, so the
    // context outlasts the stream that uses it.
    std::shared_ptr<void> uses;  // what its stream needs while it lasts (the TLS context)

  protected:
    Core& core_;
};

// A WebSocket over `Next`: plain TCP, or TLS over TCP (wss://).
template <class Next>
class StreamConnection : public Connection,
                         public std::enable_shared_from_this<StreamConnection<Next>> {
  public:
    // The extra arguments build the stream's lowest layers: the event loop (and the TLS context)
    // when dialling, the accepted socket when listening.
    template <class... Args>
    StreamConnection(Core& core, ConnectionId id, size_t maxQueued, Args&&... args)
        : Connection(core), id_(id), ws_(std::forward<Args>(args)...), maxQueued_(maxQueued) {}

    websocket::stream<Next>& Ws() { return ws_; }
    ConnectionId Id() const { return id_; }

    // The WebSocket is up: tell the owner and read.
    void Opened(const std::string& peer, uint32_t lostAfterMs) {
        websocket::stream_base::timeout timeout{};
        timeout.handshake_timeout = std::chrono::milliseconds(lostAfterMs);
        timeout.idle_timeout = std::chrono::milliseconds(lostAfterMs);
        // Beast sends a ping once half the idle timeout has passed in silence: with 30000 ms, a
        // ping after about 15 s and a timeout error at 30 s if nothing came back. That error
        // reaches the owner through the read handler as Closed.
        timeout.keep_alive_pings = true;
        ws_.set_option(timeout);
        ws_.binary(true);
        // Queued before the first read starts, so Opened comes ahead of every Message of this
        // connection.
        core_.Push(TransportEvent::Opened, id_, {}, peer);
        Read();
    }

    void Send(std::string_view message) override {
        if (dead_ || closing_) return;
        // Counts the message being written as well as those waiting. With a limit of 1048576 and
        // 1048000 bytes pending, a message of 600 makes 1048600 and fails the connection instead
        // of being queued.
        queuedBytes_ += message.size();
        if (queuedBytes_ > maxQueued_) {
            Fail("it does not take its messages");
            return;
        }
        queue_.emplace_back(message);
        // Beast allows one write at a time on a stream. While one is in flight the message just
        // waits, and the write's handler picks it up through WriteNext.
        if (!writing_) WriteNext();
    }

    void Close(bool abrupt) override {
        // Set before anything else, since Shut and Fail read it: from here on the owner gets no
        // event for this id, and Shut also takes the connection out of the map.
        forgotten_ = true;
        if (dead_) return;
        closing_ = true;
        // Before the WebSocket is up there is no closing handshake to make, so even a graceful
        // close just shuts the socket. If a write is in flight on an open one, neither branch runs
        // and WriteNext closes once the queue is empty.
        if (abrupt || !opened_) {
            Shut();
        } else if (!writing_) {
            CloseNow();
        }
    }

    // Failure or the other end's close: the owner hears of it once.
    void Fail(const std::string& why) {
        if (dead_) return;
        // Shutting the socket makes the pending read and write fail too, and each of their
        // handlers calls Fail; this flag lets only the first one report.
        dead_ = true;
        if (!forgotten_) core_.Push(TransportEvent::Closed, id_, {}, {}, why);
        core_.open.erase(id_);  // may release this object: touch nothing after it but locals
    }

    void MarkOpened() { opened_ = true; }

  private:
    void Read() {
        // The handler's shared pointer keeps the object alive until the read ends, even after it
        // has left the map.
        ws_.async_read(buffer_, [self = this->shared_from_this()](error_code ec, size_t) {
            if (ec) {
                // After a Close by the owner, Shut marks the connection dead and the Fail below
                // does nothing. Otherwise Shut only closes the socket and Fail queues the Closed
                // event.
                self->Shut();
                self->Fail(ec == websocket::error::closed ? "closed by the other end"
                                                          : ec.message());
                return;
            }
            // Messages that arrive after the owner's Close are read and dropped; reading goes on
            // so that the closing handshake can still finish.
            if (!self->dead_ && !self->forgotten_) {
                self->core_.Push(TransportEvent::Message, self->id_,
                                 beast::buffers_to_string(self->buffer_.data()));
            }
            // async_read appends to the buffer. Without this, a 10-byte message followed by a
            // 20-byte one would be delivered as 30 bytes the second time.
            self->buffer_.consume(self->buffer_.size());
            self->Read();
        });
    }

    void WriteNext() {
        if (queue_.empty()) {
            writing_ = false;
            if (closing_) CloseNow();
            return;
        }
        writing_ = true;
        // The write refers to the string without copying it, so it stays at the front until the
        // handler runs. Appending to a deque does not move its existing elements, so Send may add
        // to the queue meanwhile.
        ws_.async_write(asio::buffer(queue_.front()),
                        [self = this->shared_from_this()](error_code ec, size_t) {
                            // The size must be taken off before the pop, while the string still
                            // exists.
                            self->queuedBytes_ -= self->queue_.front().size();
                            self->queue_.pop_front();
                            if (ec) {
                                self->writing_ = false;
                                self->Shut();
                                self->Fail(ec.message());
                                return;
                            }
                            self->WriteNext();
                        });
    }

    void CloseNow() {
        // Reached from Close and from WriteNext, and again if the owner calls Close twice; the
        // closing handshake may be started only once.
        if (closeSent_) return;
        closeSent_ = true;
        ws_.async_close(websocket::close_code::normal,
                        [self = this->shared_from_this()](error_code) { self->Shut(); });
    }

    void Shut() {
        // Shutting down a socket that never connected is an error; passing a code keeps these
        // calls from throwing. Closing makes the pending operations complete with an error, so
        // their handlers let go of the connection on a later turn of the loop.
        error_code ignored;
        beast::get_lowest_layer(ws_).socket().shutdown(tcp::socket::shutdown_both, ignored);
        beast::get_lowest_layer(ws_).socket().close(ignored);
        if (forgotten_) {
            dead_ = true;
            // May drop the map's reference to this object; the callers hold their own (a handler's
            // capture, CloseOn's `keep`, or Dial's copy of the map).
            core_.open.erase(id_);
        }
    }

    ConnectionId id_;
    websocket::stream<Next> ws_;
    beast::flat_buffer buffer_;
    std::deque<std::string> queue_;
    // Sum of the sizes in queue_, compared with maxQueued_ on each Send.
    size_t queuedBytes_ = 0;
    size_t maxQueued_;
    // writing_: an async_write is in flight. closing_: the owner asked for a close, so Send takes
    // nothing more. closeSent_: the closing handshake has begun. dead_: the end was reported or
    // needs no report. forgotten_: the owner closed it and must hear nothing further.
    bool writing_ = false, closing_ = false, closeSent_ = false, dead_ = false, forgotten_ = false;
    bool opened_ = false;
};

using PlainConnection = StreamConnection<beast::tcp_stream>;
using TlsConnection = StreamConnection<beast::ssl_stream<beast::tcp_stream>>;

// The transport's part that both ends share.
class WsBase {
  protected:
    void SendOn(ConnectionId id, std::string_view message) {
        const auto it = core_.open.find(id);
        if (it == core_.open.end()) return;
        std::shared_ptr<Connection> keep = it->second;  // a failed send lets go of it
        keep->Send(message);
    }
    void CloseOn(ConnectionId id, bool abrupt) {
        const auto it = core_.open.find(id);
        if (it == core_.open.end()) return;
        std::shared_ptr<Connection> keep = it->second;
        keep->Close(abrupt);
    }
    bool PollCore(TransportEvent* event) {
        // Events already queued go out before any more handlers run, so the loop turns only when
        // the queue is empty.
        if (core_.Pop(event)) return true;
        core_.io.poll();
        return core_.Pop(event);
    }
    void WaitCore(std::chrono::milliseconds time) {
        // Returns at once when an event is waiting, and otherwise after one handler or the time
        // limit. That handler need not have produced an event, so callers must still check Poll.
        if (core_.events.empty()) core_.io.run_one_for(time);
    }
    void SettleCore(std::chrono::milliseconds time) {
        const auto until = std::chrono::steady_clock::now() + time;
        // Looks at `alive`, not `open`: a connection can have left the map while its handlers are
        // still pending. One that nobody closed keeps this waiting for the full time. The 20 ms
        // slices bound how far past the deadline a quiet loop can run.
        while (!core_.alive.empty() && std::chrono::steady_clock::now() < until) {
            core_.io.run_one_for(std::chrono::milliseconds(20));
        }
    }
    std::string NameOf(ConnectionId id) const {
        const auto it = core_.open.find(id);
        // "?" once the connection has left the map. A dialled connection has an empty name until
        // its TCP connection is made.
        return it == core_.open.end() ? "?" : it->second->name;
    }
    Core core_;
};

std::string EndpointName(const tcp::endpoint& endpoint) {
    return endpoint.address().to_string() + ":" + std::to_string(endpoint.port());
}

class WsDialer : public DialingTransport, private WsBase {
  public:
    WsDialer(WebSocketUrl url, uint32_t lostAfterMs)
        : url_(std::move(url)), lostAfterMs_(lostAfterMs), resolver_(core_.io) {
        if (url_.secure) {
            // The system's certificate authorities (SSL_CERT_FILE and SSL_CERT_DIR name others),
            // and the relay's certificate must name the host dialled.
            tls_ = std::make_shared<ssl::context>(ssl::context::tls_client);
            tls_->set_default_verify_paths();
            // Without this a TLS client would complete the handshake whatever the certificate
            // check found.
            tls_->set_verify_mode(ssl::verify_peer);
        }
    }
    ~WsDialer() override { resolver_.cancel(); }

    ConnectionId Dial() override {
        // Walks a copy because Close(true) erases the entry from the real map, which would
        // invalidate the loop's iterator. The copy's pointers also keep each connection alive
        // during its own Close.
        for (auto& [id, connection] : std::map(core_.open)) connection->Close(true);
        const ConnectionId id = ++core_.lastId;
        if (tls_) {
            auto connection =
                std::make_shared<TlsConnection>(core_, id, size_t{1} << 20, core_.io, *tls_);
            // At destruction the dialer's own tls_ goes before the Core in its base class, where
            // handlers may still hold connections; this reference carries the context over that
            // gap.
            connection->uses = tls_;
            auto& tls = connection->Ws().next_layer();
            tls.set_verify_callback(ssl::host_name_verification(url_.host));
            // The name the server is asked for (SNI); an address is not a name.
            error_code ec;
            asio::ip::make_address(url_.host, ec);
            // An error from make_address means the host is not a literal address, so it is a name
            // and is sent to the server.
            if (ec) SSL_set_tlsext_host_name(tls.native_handle(), url_.host.c_str());
            Connect(connection, [this, connection] {
                connection->Ws().next_layer().async_handshake(
                    ssl::stream_base::client, [this, connection](error_code ec) {
                        if (ec)
                            return connection->Fail("no secure connection (" + ec.message() + ")");
                        Upgrade(connection);
                    });
            });
            // Entering it after Connect is in time: Connect only starts the lookup, and no
            // handler, hence no Fail that erases the id, can run before Dial has returned to the
            // caller.
            core_.open[id] = connection;
        } else {
            auto connection =
                std::make_shared<PlainConnection>(core_, id, size_t{1} << 20, core_.io);
            Connect(connection, [this, connection] { Upgrade(connection); });
            core_.open[id] = connection;
        }
        return id;
    }

    bool Poll(TransportEvent* event) override { return PollCore(event); }
    void Send(ConnectionId connection, std::string_view message) override {
        SendOn(connection, message);
    }
    void Close(ConnectionId connection, bool abrupt) override { CloseOn(connection, abrupt); }
    void Wait(std::chrono::milliseconds time) override { WaitCore(time); }
    void Settle(std::chrono::milliseconds time) override { SettleCore(time); }
    std::string PeerName(ConnectionId connection) const override { return NameOf(connection); }

  private:
    // Finds the host and connects to it, then `connected`; the whole way to an open WebSocket
    // must take no longer than a silent connection may last.
    template <class C, class Then>
    void Connect(const std::shared_ptr<C>& connection, Then connected) {
        resolver_.async_resolve(
            url_.host, std::to_string(url_.port),
            [this, connection, connected](error_code ec, tcp::resolver::results_type results) {
                if (ec) return connection->Fail("cannot find the host '" + url_.host + "'");
                auto& stream = beast::get_lowest_layer(connection->Ws());
                // Set once and not renewed by later steps. With 30000 ms, a TCP connection that
                // takes 10 s leaves 20 s for the TLS and WebSocket handshakes together.
                stream.expires_after(std::chrono::milliseconds(lostAfterMs_));
                stream.async_connect(
                    results, [connection, connected](error_code ec, const tcp::endpoint& endpoint) {
                        if (ec) return connection->Fail(ec.message());
                        connection->name = EndpointName(endpoint);
                        connected();
                    });
            });
    }

    template <class C>
    void Upgrade(const std::shared_ptr<C>& connection) {
        const std::string host = url_.host + ":" + std::to_string(url_.port);
        connection->Ws().async_handshake(host, url_.path, [this, connection](error_code ec) {
            // The set-up deadline would otherwise still be running and cut a healthy connection.
            // From here the WebSocket's own timeouts, set in Opened, take over.
            beast::get_lowest_layer(connection->Ws()).expires_never();
            if (ec) return connection->Fail("no WebSocket there (" + ec.message() + ")");
            // Comes before Opened, so that a Close by the owner makes a closing handshake and does
            // not just drop the socket.
            connection->MarkOpened();
            connection->Opened(url_.host, lostAfterMs_);
        });
    }

    WebSocketUrl url_;
    uint32_t lostAfterMs_;
    tcp::resolver resolver_;
    std::shared_ptr<ssl::context> tls_;  // wss:// only
};

class WsListener : public WebSocketListener, private WsBase {
  public:
    WsListener(const WebSocketLimits& limits) : limits_(limits), acceptor_(core_.io) {}

    bool Open(const std::string& address, uint16_t port, std::string* error) {
        error_code ec;
        const asio::ip::address ip = asio::ip::make_address(address, ec);
        if (ec) {
            *error = "'" + address + "' is not an IP address";
            return false;
        }
        const tcp::endpoint endpoint(ip, port);
        acceptor_.open(endpoint.protocol(), ec);
        // Has to precede bind to have an effect. Each step runs only if the one before it
        // succeeded, so `ec` holds the first failure for the message below.
        if (!ec) acceptor_.set_option(asio::socket_base::reuse_address(true), ec);
        if (!ec) acceptor_.bind(endpoint, ec);
        if (!ec) acceptor_.listen(asio::socket_base::max_listen_connections, ec);
        if (ec) {
            *error = "cannot listen on " + address + " port " + std::to_string(port) + ": " +
                     ec.message();
            return false;
        }
        Accept();
        return true;
    }

    uint16_t BoundPort() const override { return acceptor_.local_endpoint().port(); }
    bool Poll(TransportEvent* event) override { return PollCore(event); }
    void Send(ConnectionId connection, std::string_view message) override {
        SendOn(connection, message);
    }
    void Close(ConnectionId connection, bool abrupt) override { CloseOn(connection, abrupt); }
    void Wait(std::chrono::milliseconds time) override { WaitCore(time); }
    void Settle(std::chrono::milliseconds time) override { SettleCore(time); }
    std::string PeerName(ConnectionId connection) const override { return NameOf(connection); }

  private:
    // Lives on the heap, shared with the read's handler, because the asynchronous read fills both
    // members after Handshake has returned.
    struct Upgrade {
        beast::flat_buffer buffer;
        http::request<http::string_body> request;
    };

    void Accept() {
        acceptor_.async_accept([this](error_code ec, tcp::socket socket) {
            if (!ec) Handshake(std::move(socket));
            // Each accept starts the next, even after a failed one, so a single bad connection
            // does not end the listening.
            if (acceptor_.is_open()) Accept();
        });
    }

    void Handshake(tcp::socket socket) {
        error_code ec;
        const tcp::endpoint remote = socket.remote_endpoint(ec);
        // The caller has already gone: the socket is dropped before an id is used, and the owner
        // hears nothing.
        if (ec) return;
        const ConnectionId id = ++core_.lastId;
        auto connection =
            std::make_shared<PlainConnection>(core_, id, limits_.maxQueued, std::move(socket));
        connection->name = EndpointName(remote);
        // A longer message makes the read fail, which ends the connection through the read
        // handler.
        connection->Ws().read_message_max(limits_.maxMessage);
        core_.open[id] = connection;
        auto upgrade = std::make_shared<Upgrade>();
        auto& stream = beast::get_lowest_layer(connection->Ws());
        // One deadline for reading the request and answering it, so a caller that connects and
        // sends nothing is dropped.
        stream.expires_after(std::chrono::milliseconds(limits_.handshakeMs));
        http::async_read(stream, upgrade->buffer, upgrade->request,
                         [this, connection, upgrade, remote](error_code ec, size_t) {
                             if (ec || !websocket::is_upgrade(upgrade->request)) {
                                 // Not opened yet, so this shuts the socket and removes the entry
                                 // without an event. The owner sees only connections that
                                 // completed the handshake, and their ids may have gaps: 1, then 3
                                 // if 2 failed.
                                 connection->Close(true);
                                 return;
                             }
                             std::string peer = remote.address().to_string();
                             if (limits_.trustLoopbackProxy && remote.address().is_loopback()) {
                                 // Without a usable header this returns the loopback address
                                 // itself. The name keeps both ends, as "client via proxy:port".
                                 peer = ProxiedAddress(upgrade->request, peer);
                                 connection->name = peer + " via " + connection->name;
                             }
                             connection->Ws().async_accept(
                                 upgrade->request, [this, connection, peer](error_code ec) {
                                     beast::get_lowest_layer(connection->Ws()).expires_never();
                                     if (ec) {
                                         connection->Close(true);
                                         return;
                                     }
                                     connection->MarkOpened();
                                     connection->Opened(peer, limits_.lostAfterMs);
                                 });
                         });
    }

    // The client's address as a proxy on this machine names it: X-Real-IP, else the last
    // address of X-Forwarded-For (the one the proxy itself added).
    static std::string ProxiedAddress(const http::request<http::string_body>& request,
                                      const std::string& fallback) {
        std::string named(request["X-Real-IP"]);
        if (named.empty()) {
            const std::string forwarded(request["X-Forwarded-For"]);
            const size_t comma = forwarded.rfind(',');
            // For "a, b" the comma is at 1, so this takes " b", and the erase below leaves "b".
            // With no comma the whole value is used.
            named = forwarded.substr(comma == std::string::npos ? 0 : comma + 1);
        }
        named.erase(0, named.find_first_not_of(' '));
        error_code ec;
        const asio::ip::address ip = asio::ip::make_address(named, ec);
        // Only text that parses as an IP address is passed on, in its normal form; a missing
        // header gives an empty string, which does not parse, and so the fallback.
        return ec ? fallback : ip.to_string();
    }

    WebSocketLimits limits_;
    tcp::acceptor acceptor_;
};

}  // namespace

std::unique_ptr<DialingTransport> DialWithWebSocket(const std::string& url, uint32_t lostAfterMs,
                                                    std::string* error) {
    WebSocketUrl parsed;
    if (!ParseWebSocketUrl(url, &parsed, error)) return nullptr;
    // Nothing is resolved or connected yet; that starts with Dial.
    return std::make_unique<WsDialer>(parsed, lostAfterMs);
}

std::unique_ptr<WebSocketListener> ListenWithWebSocket(const std::string& address, uint16_t port,
                                                       const WebSocketLimits& limits,
                                                       std::string* error) {
    auto listener = std::make_unique<WsListener>(limits);
    // On failure the listener is destroyed here, and Open has already filled in the reason.
    if (!listener->Open(address, port, error)) return nullptr;
    return listener;
}

}  // namespace net
