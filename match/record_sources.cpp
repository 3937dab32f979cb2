/*
 * Hands out a record's frames one by one to whatever drives the game. Each source is first given a
 * shown frame's live input and can then be asked for several frames. The continuing source turns
 * to live input once the record is used up; the replaying one takes live keys only as its
 * controls.
 */
#include "record_sources.h"

std::unique_ptr<Record> LoadRecordForGame(const std::string& path, const std::string& gameVersion,
                                          std::string* error, std::string* warning) {
    std::string bytes;
    auto record = std::make_unique<Record>();
    if (!ReadRecordFile(path, &bytes, error) || !ParseRecord(bytes, record.get(), error) ||
        !CheckRecordFitsGame(record->header, gameVersion, StampDataFiles(), error)) {
        return nullptr;
    }
    *warning = record->warning;
    return record;
}

RecordedComputer RecordedPart(const ComputerSettings& settings) {
    RecordedComputer part;
    for (Side side : {FRIENDLY, ENEMY}) {
        part.plays[side] = settings.plays[side];
        part.level[side] = settings.level[side];
    }
    part.seed = settings.seed;
    return part;
}

void ApplyRecordedPart(const RecordedComputer& part, ComputerSettings* settings) {
    for (Side side : {FRIENDLY, ENEMY}) {
        settings->plays[side] = part.plays[side];
        settings->level[side] = part.level[side];
    }
    settings->seed = part.seed;
}

void ContinueSource::BeginShownFrame(const FrameInput& live) { live_.BeginShownFrame(live); }

void ContinueSource::TellComputer() const {
    const RecordedComputer* computer = player_.ComputerFromHere();
    if (computer && computerTold_) computerTold_(*computer);
}

bool ContinueSource::NextFrame(FrameInput* input) {
    if (!player_.AtEnd()) {
        *input = player_.Next();
        TellComputer();
        return true;
    }
    if (!liveBegun_) {
        liveBegun_ = true;
        // What the record holds after its last frame is read first, so that a computer part given
        // there is told before caughtUp_ runs.
        player_.ReadRest();
        TellComputer();
        if (caughtUp_) caughtUp_();
    }
    return live_.NextFrame(input);
}

void ReplaySource::BeginShownFrame(const FrameInput& live) {
    if (live.keys[win::VK_ESCAPE]) leaving_ = true;
    const bool spaceDown = live.keys[win::VK_SPACE] != 0;
    if (spaceDown && !spaceWasDown_) paused_ = !paused_;
    spaceWasDown_ = spaceDown;
    due_ = paused_ ? 0 : live.keys[win::VK_RIGHT] ? kFastForward : 1;
    fast_ = due_ > 1;
    justEnded_ = false;
}

bool ReplaySource::NextFrame(FrameInput* input) {
    // due_ counts what this shown frame may still play: 8 with Right held, but with 3 frames left
    // the fourth call returns false.
    if (due_ > 0 && !player_.AtEnd()) {
        --due_;
        *input = player_.Next();
        // justEnded_ rises with the last frame handed out and falls at the next BeginShownFrame.
        if (player_.AtEnd() && !endNoted_) endNoted_ = justEnded_ = true;
        return true;
    }
    return false;
}
