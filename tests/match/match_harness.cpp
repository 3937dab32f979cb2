/*
 * Keeps one match session for the tests in a single shared Harness. Each Start function fills it,
 * hands the frame driver a source where one is needed, and attaches the observers; the driver then
 * feeds them as frames run. ResetMatchSession must come between sessions, because the observers
 * are attached only once.
 */
#include "match_harness.h"

#include <zlib.h>

#include "byte_io.h"
#include "frame_driver.h"
#include "platform/platform.h"
#include "windx.h"

namespace matches {

namespace {

struct Harness {
    std::unique_ptr<Record> record;
    std::unique_ptr<FrameSource> source;
    // Points into source, which owns it; null until StartReplay sets it.
    ReplaySource* replay = nullptr;
    std::unique_ptr<MatchRecorder> recorder = std::make_unique<MatchRecorder>();
    MatchProgress progress;
    bool observing = false;
};

Harness& The() {
    static auto* harness = new Harness;  // outlives every test's globals; reset between tests
    return *harness;
}

void Observe(bool record) {
    Harness& h = The();
    // The first call settles until the next reset whether the recorder observes.
    if (h.observing) return;
    h.observing = true;
    if (record) TheFrameDriver().AddObserver(h.recorder.get());
    TheFrameDriver().AddObserver(&h.progress);
}

}  // namespace

void StartRecording(const std::string& folder, const std::string& gameVersion) {
    The().recorder->Start(folder, gameVersion);
    Observe(true);
}

void StartContinue(const std::string& path, std::unique_ptr<Record> record) {
    Harness& h = The();
    h.record = std::move(record);
    // The parameter was moved from above, so the record is read through the harness, which keeps
    // it alive for the source.
    h.recorder->Resume(path, *h.record);
    h.source = std::make_unique<ContinueSource>(*h.record);
    TheFrameDriver().SetSource(h.source.get());
    Observe(true);
}

void StartReplay(std::unique_ptr<Record> record) {
    Harness& h = The();
    h.record = std::move(record);
    auto replay = std::make_unique<ReplaySource>(*h.record);
    h.replay = replay.get();
    h.source = std::move(replay);
    TheFrameDriver().SetSource(h.source.get());
    // As the program does: a source that has finished closes the window.
    TheFrameDriver().SetAfterShownFrame([closing = false](FrameSource& source) mutable {
        // DestroyWindow is asked for once, even if more frames are shown after the source has
        // finished.
        if (!source.Finished() || closing || !Tavrik.window) return;
        closing = true;
        platform::Host().DestroyWindow(Tavrik.window);
    });
    Observe(false);
}

void FinishRecording() { The().recorder->Finish(); }

const MatchProgress& Progress() { return The().progress; }

MatchRecorder& Recorder() { return *The().recorder; }

ReplaySource* Replay() { return The().replay; }

void ResetMatchSession() {
    // The driver lets go first, since it was given plain pointers to the source and observers
    // replaced below.
    TheFrameDriver().Reset();
    Harness& h = The();
    h.recorder = std::make_unique<MatchRecorder>();  // the old one finishes as it goes
    h.source.reset();
    h.record.reset();
    h.replay = nullptr;
    h.progress = MatchProgress{};
    h.observing = false;
}

std::string RecordBlock(std::string_view body) {
    std::string block;
    // A three-byte body makes eight bytes: one for the length, three of body and four of CRC-32,
    // which covers the body alone.
    bytes::PutVarint(body.size(), &block);
    block.append(body);
    bytes::PutLittle<uint32_t>(
        static_cast<uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))),
        &block);
    return block;
}

}  // namespace matches
