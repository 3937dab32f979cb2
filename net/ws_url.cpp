#include <cstdlib>

#include "ws_transport.h"

namespace net {

bool ParseWebSocketUrl(const std::string& url, WebSocketUrl* out, std::string* error) {
    out->secure = url.compare(0, 6, "wss://") == 0;
    const std::string scheme = out->secure ? "wss://" : "ws://";
    if (url.compare(0, scheme.size(), scheme) != 0) {
        *error = "'" + url + "' is not a ws:// or wss:// address";
        return false;
    }
    std::string rest = url.substr(scheme.size());
    const size_t slash = rest.find('/');
    out->path = slash == std::string::npos ? "/" : rest.substr(slash);
    rest = rest.substr(0, slash);
    const size_t colon = rest.rfind(':');
    out->host = rest.substr(0, colon);
    out->port = out->secure ? 443 : 80;
    if (colon != std::string::npos) {
        const std::string port = rest.substr(colon + 1);
        char* end = nullptr;
        const long value = std::strtol(port.c_str(), &end, 10);
        // strtol stops at the first character that is no digit, so 72x0 leaves *end set and is
        // refused rather than read as 72.
        if (port.empty() || *end || value < 1 || value > 65535) {
            *error = "'" + url + "' has no port from 1 to 65535";
            return false;
        }
        out->port = static_cast<uint16_t>(value);
    }
    if (!out->host.empty() && out->host.front() == '[' && out->host.back() == ']')
        out->host = out->host.substr(1, out->host.size() - 2);
    if (out->host.empty()) {
        *error = "'" + url + "' names no host";
        return false;
    }
    for (char c : out->path + out->host) {
        // On a signed char a byte from 0x80 up is negative and fails the first test, on an
        // unsigned one it fails the second.
        if (c <= 0x20 || c > 0x7E) {
            *error = "'" + url + "' holds a character that is not allowed there";
            return false;
        }
    }
    return true;
}

}  // namespace net
