// The LAN's transport: ENet, reliable and ordered messages over UDP, one message a packet. A
// host listens on a port for callers; a joiner dials one host. Either side counts a connection
// as lost after a silence of lostAfterMs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "transport.h"

namespace net {

// Listens on UDP port `port` of every address (0: any free port) for at most `connections`
// callers at once. Null, with a one-line reason, when it cannot.
std::unique_ptr<Transport> ListenWithEnet(uint16_t port, size_t connections, uint32_t lostAfterMs,
                                          std::string* error);

// Calls host:port (an IPv4 address or a name) when Dial() is called. Null, with a one-line
// reason, when the name cannot be found or the network library cannot start.
std::unique_ptr<DialingTransport> DialWithEnet(const std::string& host, uint16_t port,
                                               uint32_t lostAfterMs, std::string* error);

}  // namespace net
