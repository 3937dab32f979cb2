// An in-process network for tests: listeners and dialers on one hub reach each other at once,
// message by message, in order, with no sockets. A connection can be cut from outside, as a
// lost network would.
#pragma once

#include <memory>

#include "transport.h"

namespace net {

class LoopHub;

std::shared_ptr<LoopHub> MakeLoopHub();
// The one listener of the hub: dialers reach it.
std::unique_ptr<Transport> ListenOnLoop(const std::shared_ptr<LoopHub>& hub);
// Dials the hub's listener; Closed follows when there is none. `peer` is the address the
// listener sees for its connections.
std::unique_ptr<DialingTransport> DialOnLoop(const std::shared_ptr<LoopHub>& hub,
                                             const std::string& peer = "127.0.0.1");
// Cuts every connection of the hub, as a lost network: both ends see Closed.
void CutLoop(LoopHub& hub);

}  // namespace net
