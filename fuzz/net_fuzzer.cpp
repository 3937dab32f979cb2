// libFuzzer target for the network messages: any bytes read as the messages of one connection,
// in order (each a 16-bit little-endian length and that many bytes, the last taking what is
// left). An accepted message must hold together: frames rising, inputs in range, a goodbye
// above every frame sent and nothing after it; an accepted input sent again by a game must read
// back the same; a refused one ends the connection, as the game does.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "net_messages.h"
#include "scenario_check.h"

namespace {

void CheckInput(const FrameInput& input) {
    for (uint8_t k : input.keys) FUZZ_CHECK(k <= 1);
    const PointerInput& p = input.pointer;
    FUZZ_CHECK(p.moved <= 1 && p.left <= 1 && p.right <= 1);
    FUZZ_CHECK((p.x == -1 && p.y == -1) || (p.x >= 0 && p.x < 720 && p.y >= 0 && p.y < 720));
}

// A host's choice that was accepted is one the game can play, and is sent on as it came.
void CheckChoice(const NetHello& hello) {
    const NetChoice& choice = hello.choice;
    if (hello.protocol != NET_PROTOCOL_VERSION) return;
    FUZZ_CHECK(hello.role == ROLE_HOST || choice.Plain());
    FUZZ_CHECK(choice.added.size() <= NET_MAX_SCENARIOS);
    FUZZ_CHECK(choice.start >= 0 && static_cast<size_t>(choice.start) < 2 + choice.added.size());
    for (const Scenario& s : choice.added) FUZZ_CHECK(CheckScenario(s).empty());
    NetDecoder again;
    NetMessage m;
    std::string error;
    FUZZ_CHECK(again.Decode(NetEncoder::Hello(hello), &m, &error));
    FUZZ_CHECK(m.hello.choice.aids == choice.aids && m.hello.choice.start == choice.start);
    FUZZ_CHECK(m.hello.choice.added.size() == choice.added.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    NetDecoder decoder;
    // What a game would send of the accepted inputs, read by a second decoder.
    NetEncoder resend;
    NetDecoder reread;
    NetMessage m, again;
    std::string error;
    FUZZ_CHECK(reread.Decode(NetEncoder::Hello(NetHello{}), &again, &error));
    int64_t lastInput = -1, lastHash = -1;
    bool greeted = false, left = false;
    while (!rest.empty()) {
        size_t length = rest.size();
        if (rest.size() >= 2) {
            length = std::min<size_t>(rest.size() - 2, static_cast<uint8_t>(rest[0]) |
                                                           static_cast<uint8_t>(rest[1]) << 8);
            rest.remove_prefix(2);
        }
        const std::string_view message = rest.substr(0, length);
        rest.remove_prefix(length);
        if (!decoder.Decode(message, &m, &error)) {
            FUZZ_CHECK(!error.empty() && error.find('\n') == std::string::npos);
            break;  // the connection ends here
        }
        FUZZ_CHECK(message.size() <= (m.kind == NET_HELLO ? NET_MAX_HELLO : NET_MAX_MESSAGE));
        FUZZ_CHECK(greeted || m.kind == NET_HELLO);
        FUZZ_CHECK(!left);  // nothing is accepted after a goodbye
        switch (m.kind) {
            case NET_HELLO:
                FUZZ_CHECK(!greeted);
                greeted = true;
                FUZZ_CHECK(m.hello.files.size() <= NET_MAX_FILES);
                FUZZ_CHECK(m.hello.gameVersion.size() <= NET_MAX_TEXT);
                HelloDifference(NetHello{}, m.hello);
                CheckChoice(m.hello);
                break;
            case NET_INPUT: {
                FUZZ_CHECK(m.frame > lastInput && m.frame <= NET_MAX_FRAME);
                lastInput = m.frame;
                CheckInput(m.input);
                const std::string bytes = resend.Input(m.frame, m.input);
                FUZZ_CHECK(bytes.size() <= NET_MAX_MESSAGE);
                FUZZ_CHECK(reread.Decode(bytes, &again, &error));
                FUZZ_CHECK(again.frame == m.frame && again.input == m.input);
                break;
            }
            case NET_HASH:
                FUZZ_CHECK(m.frame > lastHash && m.frame <= NET_MAX_FRAME);
                lastHash = m.frame;
                break;
            case NET_BYE:
                FUZZ_CHECK(m.reason < BYE_REASON_COUNT);
                FUZZ_CHECK(m.frame > lastInput && m.frame > lastHash && m.frame <= NET_MAX_FRAME);
                left = true;
                ByeText(m.reason);
                break;
        }
    }
    return 0;
}
