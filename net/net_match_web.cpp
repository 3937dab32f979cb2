// The network match in a browser page: a page cannot send UDP, so --host and --join end with
// that said, and nothing of ENet is linked. The class is the same so the program's entry is too.
#include "net_match.h"

namespace net {

namespace {
const char kNoUdpInBrowser[] =
    "network play needs UDP, which a browser page cannot send: play it in the desktop program";
}  // namespace

std::unique_ptr<NetMatch> NetMatch::Start(const Setup&, std::string* error) {
    *error = kNoUdpInBrowser;
    return nullptr;
}

NetMatch::~NetMatch() = default;

void NetMatch::BeginShownFrame(const FrameInput&) {}

bool NetMatch::NextFrame(FrameInput*) { return false; }

void NetMatch::FrameStepped(const FrameInput&, const TurnChange&) {}

std::string NetMatch::WaitingLine() const { return {}; }

int PlayWithoutWindow(NetMatch&, FrameDriver&) {
    std::fprintf(stderr, "valdren: %s\n", kNoUdpInBrowser);
    return 1;
}

}  // namespace net
