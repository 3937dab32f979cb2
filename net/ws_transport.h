// WebSocket connections (RFC 6455, binary messages), the way through a relay: the game dials
// ws://HOST:PORT/PATH (or wss://, through TLS, such as nginx in front of a relay), the relay
// listens on plain ws://. Boost.Beast does the protocol; its event loop runs
// inside Poll and Wait, so nothing here starts a thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "transport.h"

namespace net {

struct WebSocketUrl {
    bool secure = false;  // wss://: TLS, the server's certificate checked against the host
    std::string host;
    uint16_t port = 80;
    std::string path = "/";
};

// Reads ws://HOST[:PORT][/PATH] or wss://HOST[:PORT][/PATH] (ports 80 and 443 when none is
// given); false with a one-line reason when it is not such an address.
bool ParseWebSocketUrl(const std::string& url, WebSocketUrl* out, std::string* error);

// Dials `url` when Dial() is called. A connection silent for lostAfterMs (pings unanswered)
// is closed. Over wss:// the relay's certificate must be one the system trusts (or one that
// SSL_CERT_FILE names) and name the host. Null with a one-line reason when the address is not a
// ws:// or wss:// one.
std::unique_ptr<DialingTransport> DialWithWebSocket(const std::string& url, uint32_t lostAfterMs,
                                                    std::string* error);

struct WebSocketLimits {
    size_t maxMessage = 4096;      // a longer message closes the connection
    uint32_t handshakeMs = 10000;  // to open the WebSocket, from the TCP connection
    uint32_t lostAfterMs = 30000;  // silent this long, pings unanswered: closed
    size_t maxQueued = 1 << 20;    // bytes queued to a slow reader before it is dropped
    // Connections from loopback may name the client's address in X-Real-IP or X-Forwarded-For
    // (a proxy such as nginx in front); from anywhere else those headers are ignored.
    bool trustLoopbackProxy = true;
};

// Listens on address:port (port 0: any free port, which BoundPort then says). Null with a
// one-line reason when it cannot.
class WebSocketListener : public Transport {
  public:
    virtual uint16_t BoundPort() const = 0;
};
std::unique_ptr<WebSocketListener> ListenWithWebSocket(const std::string& address, uint16_t port,
                                                       const WebSocketLimits& limits,
                                                       std::string* error);

}  // namespace net
