// WebSocket connections in a browser page: the page's own WebSocket through Emscripten's API.
// The browser calls back between the program's frames (the engine's loop yields to it at each
// frame's wait), and the callbacks only queue events that Poll hands out, so the network match
// sees them exactly as it sees the desktop transport's. A page may also dial wss://, which the
// browser encrypts; the desktop game dials ws:// only.
#include <emscripten/emscripten.h>
#include <emscripten/websocket.h>

#include <deque>
#include <string>

#include "ws_transport.h"

namespace net {

namespace {

// Far above any message of the game or the relay; a longer one is not theirs.
constexpr uint32_t kMaxMessage = 1 << 16;

class BrowserDialer : public DialingTransport {
  public:
    explicit BrowserDialer(std::string url) : url_(std::move(url)) {}
    ~BrowserDialer() override { Drop(); }

    ConnectionId Dial() override {
        Drop();
        const ConnectionId id = ++lastId_;
        EmscriptenWebSocketCreateAttributes attributes;
        emscripten_websocket_init_create_attributes(&attributes);
        attributes.url = url_.c_str();
        attributes.createOnMainThread = EM_TRUE;
        const EMSCRIPTEN_WEBSOCKET_T socket = emscripten_websocket_new(&attributes);
        if (socket <= 0) {
            Push(TransportEvent::Closed, id, {}, "the browser refused to open a WebSocket");
            return id;
        }
        socket_ = socket;
        id_ = id;
        emscripten_websocket_set_onopen_callback(socket, this, OnOpen);
        emscripten_websocket_set_onmessage_callback(socket, this, OnMessage);
        emscripten_websocket_set_onclose_callback(socket, this, OnClose);
        return id;
    }

    bool Poll(TransportEvent* event) override {
        if (events_.empty()) return false;
        *event = std::move(events_.front());
        events_.pop_front();
        return true;
    }

    void Send(ConnectionId connection, std::string_view message) override {
        if (connection != id_ || !open_) return;
        buffer_.assign(message);
        emscripten_websocket_send_binary(socket_, buffer_.data(),
                                         static_cast<uint32_t>(buffer_.size()));
    }

    // The browser sends what was queued before it closes; an abrupt close is the same to it.
    void Close(ConnectionId connection, bool) override {
        if (connection == id_) Drop();
    }

    void Settle(std::chrono::milliseconds time) override {
        for (int waited = 0; waited < time.count() && Sending(); waited += 10) emscripten_sleep(10);
    }

    // Yields to the browser, whose callbacks then run.
    void Wait(std::chrono::milliseconds time) override {
        emscripten_sleep(static_cast<unsigned>(time.count()));
    }

    std::string PeerName(ConnectionId) const override { return url_; }

  private:
    static BrowserDialer* Self(void* data) { return static_cast<BrowserDialer*>(data); }

    static EM_BOOL OnOpen(int, const EmscriptenWebSocketOpenEvent* event, void* data) {
        BrowserDialer* self = Self(data);
        if (event->socket != self->socket_) return EM_TRUE;
        self->open_ = true;
        self->Push(TransportEvent::Opened, self->id_, {}, {});
        return EM_TRUE;
    }

    static EM_BOOL OnMessage(int, const EmscriptenWebSocketMessageEvent* event, void* data) {
        BrowserDialer* self = Self(data);
        if (event->socket != self->socket_) return EM_TRUE;
        // The game and the relay speak binary messages only.
        if (event->isText || event->numBytes > kMaxMessage) {
            const ConnectionId id = self->id_;
            self->Drop();
            self->Push(TransportEvent::Closed, id, {},
                       event->isText ? "a text message, where binary ones are spoken"
                                     : "a message too long to be the relay's");
            return EM_TRUE;
        }
        TransportEvent message;
        message.kind = TransportEvent::Message;
        message.connection = self->id_;
        message.bytes.assign(reinterpret_cast<const char*>(event->data), event->numBytes);
        self->events_.push_back(std::move(message));
        return EM_TRUE;
    }

    static EM_BOOL OnClose(int, const EmscriptenWebSocketCloseEvent* event, void* data) {
        BrowserDialer* self = Self(data);
        if (event->socket != self->socket_) return EM_TRUE;
        const ConnectionId id = self->id_;
        std::string why = event->reason;
        if (why.empty() && !event->wasClean) why = "the connection broke off";
        self->Drop();
        self->Push(TransportEvent::Closed, id, {}, why);
        return EM_TRUE;
    }

    bool Sending() const {
        unsigned long long queued = 0;
        return socket_ > 0 &&
               emscripten_websocket_get_buffered_amount(socket_, &queued) ==
                   EMSCRIPTEN_RESULT_SUCCESS &&
               queued > 0;
    }

    void Push(TransportEvent::Kind kind, ConnectionId id, std::string peer, std::string why) {
        TransportEvent event;
        event.kind = kind;
        event.connection = id;
        event.peer = std::move(peer);
        event.why = std::move(why);
        events_.push_back(std::move(event));
    }

    // Closes the socket (what was sent still goes out) and forgets it: no event follows.
    void Drop() {
        if (socket_ > 0) {
            emscripten_websocket_close(socket_, 1000, "");
            emscripten_websocket_delete(socket_);
        }
        socket_ = 0;
        id_ = 0;
        open_ = false;
    }

    std::string url_;
    EMSCRIPTEN_WEBSOCKET_T socket_ = 0;
    ConnectionId id_ = 0;
    ConnectionId lastId_ = 0;
    bool open_ = false;
    std::string buffer_;
    std::deque<TransportEvent> events_;
};

}  // namespace

std::unique_ptr<DialingTransport> DialWithWebSocket(const std::string& url, uint32_t,
                                                    std::string* error) {
    // The browser does the TLS of a wss:// address.
    WebSocketUrl parsed;
    if (!ParseWebSocketUrl(url, &parsed, error)) return nullptr;
    return std::make_unique<BrowserDialer>(url);
}

}  // namespace net
