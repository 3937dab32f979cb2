// A match composed for a test the way the program's entry composes it: a source on the frame
// driver, the recorder and the match's progress as observers.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "match_progress.h"
#include "match_recorder.h"
#include "record_sources.h"

namespace matches {

// Records the match to a new file in folder.
void StartRecording(const std::string& folder, const std::string& gameVersion);
// Plays the record's frames on the first frame, then goes on recording into the same file.
void StartContinue(const std::string& path, std::unique_ptr<Record> record);
// Plays the record in the window (records nothing).
void StartReplay(std::unique_ptr<Record> record);
void FinishRecording();
const MatchProgress& Progress();
MatchRecorder& Recorder();
ReplaySource* Replay();
// Back to the start of a program: no source, no observers, nothing recorded.
void ResetMatchSession();

// A block of a record around the body: its length, the body, its checksum.
std::string RecordBlock(std::string_view body);

}  // namespace matches
