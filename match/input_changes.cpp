/*
 * Writes the difference between two frames' inputs as a short run of operations and applies such a
 * run to an earlier input. Both ends must start from the same previous input, since only changes
 * are carried. The reading helpers report trouble through the shared reader, and ReadInputChanges
 * works on a copy that replaces the caller's input only when the whole run was good.
 */
#include "input_changes.h"

#include "board.h"
#include "windx.h"

// The encoding holds every field of FrameInput. A field added to FrameInput or PointerInput
// changes their sizes and stops the build here: encode the new field, raise the record format
// and the network protocol, then update these sizes.
static_assert(sizeof(PointerInput) == 8 && sizeof(FrameInput) == 256 + sizeof(PointerInput),
              "FrameInput changed: its encoding must follow");

namespace {

bool PointerInRange(const PointerInput& p) {
    const bool offPicture = p.x == -1 && p.y == -1;
    const bool onPicture = p.x >= 0 && p.x < SCREEN_SIZE && p.y >= 0 && p.y < SCREEN_SIZE;
    return p.moved <= 1 && p.left <= 1 && p.right <= 1 && (offPicture || onPicture);
}

void ReadKeys(bytes::Reader& in, FrameInput* input) {
    const uint64_t count = in.Varint();
    // Zero is refused as well: the writer leaves the operation out when no key changed.
    if (in.Ok() && (count < 1 || count > 256)) in.Fail("a key count out of range");
    bool seen[256] = {};
    for (uint64_t i = 0; i < count && in.Ok(); ++i) {
        // The two reads happen left to right, matching the pair's order in the bytes.
        const uint8_t key = in.U8(), held = in.U8();
        if (in.Failed()) return;
        if (held > 1) in.Fail("a key state out of range");
        if (seen[key]) in.Fail("a key changed twice in one input");
        seen[key] = true;
        input->keys[key] = held;
    }
}

void SkipTyped(bytes::Reader& in) {
    const uint64_t count = in.Varint();
    if (in.Ok() && (count < 1 || count > static_cast<uint64_t>(KEY_BUFFER_SIZE))) {
        in.Fail("a typed count out of range");
    }
    // After a refused count the reader has already failed, so this consumes nothing.
    in.Bytes(count);
}

void ReadPointer(bytes::Reader& in, FrameInput* input) {
    PointerInput p;
    p.moved = in.U8();
    // A coordinate of -1 travels as 65535 and becomes -1 again through this cast.
    p.x = static_cast<int16_t>(in.Little<uint16_t>());
    p.y = static_cast<int16_t>(in.Little<uint16_t>());
    p.left = in.U8();
    p.right = in.U8();
    if (in.Ok() && !PointerInRange(p)) in.Fail("a pointer state out of range");
    input->pointer = p;
}

}  // namespace

bool PutInputChanges(const FrameInput& before, const FrameInput& now, std::string* out) {
    // The caller's string may already hold bytes, so the result compares lengths instead of
    // testing for empty.
    const size_t start = out->size();
    std::string keys;
    uint64_t changed = 0;
    for (int k = 0; k < 256; ++k) {
        // Any nonzero value counts as held, so 1 turning into 128 is no change.
        const uint8_t held = now.keys[k] ? 1 : 0;
        if (held == (before.keys[k] ? 1 : 0)) continue;
        bytes::PutU8(static_cast<uint8_t>(k), &keys);
        bytes::PutU8(held, &keys);
        ++changed;
    }
    if (changed) {
        bytes::PutU8(OP_KEYS, out);
        bytes::PutVarint(changed, out);
        out->append(keys);
    }
    if (!(now.pointer == before.pointer)) {
        const PointerInput& p = now.pointer;
        bytes::PutU8(OP_POINTER, out);
        bytes::PutU8(p.moved ? 1 : 0, out);
        bytes::PutLittle<uint16_t>(static_cast<uint16_t>(p.x), out);
        bytes::PutLittle<uint16_t>(static_cast<uint16_t>(p.y), out);
        bytes::PutU8(p.left ? 1 : 0, out);
        bytes::PutU8(p.right ? 1 : 0, out);
    }
    return out->size() != start;
}

void ReadInputChanges(bytes::Reader& in, FrameInput* input, bool* hadOps) {
    FrameInput next = *input;
    uint8_t lastOp = 0;
    *hadOps = false;
    while (in.Ok() && !in.AtEnd()) {
        const uint8_t op = in.U8();
        // Operations must strictly increase, which rules out repeats too: 1 then 3 passes, 3 then
        // 1 or 1 then 1 fails. Starting from 0 makes an operation of 0 fail here as well.
        if (op <= lastOp || op > OP_POINTER) {
            in.Fail(op > OP_POINTER || op == 0 ? "an unknown change in an input"
                                               : "changes of an input out of order");
            return;
        }
        lastOp = op;
        *hadOps = true;
        if (op == OP_KEYS) ReadKeys(in, &next);
        if (op == OP_TYPED) SkipTyped(in);
        if (op == OP_POINTER) ReadPointer(in, &next);
    }
    // *hadOps may already be true after a failure, so ask the reader first.
    if (in.Ok()) *input = next;
}
