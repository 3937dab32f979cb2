// libFuzzer target for the relay's reading of a match from a shared store (Redis): the fields
// and the frames as the store hands them back, whatever they hold. A match read must write back
// to the same fields.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "stored_match_codec.h"

namespace {

// Reads the input as a count of fields (one byte), then pieces of a two-byte length (low byte
// first) and that many bytes: a name and a value for each field, then the frames.
void Split(std::string_view data, relay::StoredFields* fields, std::vector<std::string>* frames) {
    if (data.empty()) return;
    size_t count = static_cast<uint8_t>(data[0]), at = 1;
    auto piece = [&](std::string* out) {
        if (at + 2 > data.size()) return false;
        const size_t length = static_cast<uint8_t>(data[at]) | static_cast<uint8_t>(data[at + 1])
                                                                   << 8;
        at += 2;
        *out = std::string(data.substr(at, length));
        at = std::min(data.size(), at + length);
        return true;
    };
    std::string name, value;
    for (; count > 0 && piece(&name) && piece(&value); --count) (*fields)[name] = value;
    while (piece(&value)) frames->push_back(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    relay::StoredFields fields;
    std::vector<std::string> frames;
    Split(std::string_view(reinterpret_cast<const char*>(data), size), &fields, &frames);
    relay::StoredMatch match;
    std::string error;
    if (relay::DecodeStoredMatch("7K3M-Q9XD", fields, frames, &match, &error)) {
        relay::StoredMatch again;
        const relay::StoredFields written = relay::EncodeMatchState(match);
        FUZZ_CHECK(relay::DecodeStoredMatch("7K3M-Q9XD", written, frames, &again, &error));
        FUZZ_CHECK(relay::EncodeMatchState(again) == written);
    } else {
        FUZZ_CHECK(!error.empty());
    }
    return 0;
}
