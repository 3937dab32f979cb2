// How a match meets its record: recorded while it is played, resumed from a record, or
// replayed from one in the window or without a window. Each installs the frame hook that
// decides where a frame's input comes from (frame_input.h); without any the game plays
// unrecorded, as the tests do.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "frame_input.h"
#include "match_record.h"

// How far a match has come: frames stepped and the turn in play (1 is the first Friendly
// turn; each hand-over starts the next, Next Map starts over at 1).
struct MatchProgress {
    int64_t frames = 0;
    int32_t turn = 1;
    int32_t scenarioLoads = 0;
    // Counts the step just run, from the turn state before it.
    void AfterStep(int32_t stateBefore);
};

// Everything a frame does but drawing: the typed characters into the key buffer, the update
// step, and one character drained from the buffer, as GameFrame does.
void PlayFrameWithoutDrawing(const FrameInput& input, MatchProgress* progress);

// A frame whose input comes from elsewhere than this machine's live input (a network match):
// played as PlayFrameWithoutDrawing plays it, and added to the record being written, if any.
void PlayRecordedFrame(const FrameInput& input);

// "state 21, turn 4, frame 1200 | F0 (4,5) hp 30 mp 5 | ... | E7 fallen hp 0 mp 0 | hash ..."
std::string MatchSummary(const MatchProgress& progress);

// The header a new record of this game gets: version, start time, data files.
RecordHeader NewRecordHeader(const std::string& gameVersion, int64_t startTime);

namespace matches {

// Reads a record file and checks it against this game (version, data files in the working
// directory). Null with a one-line reason in *error; *warning is set when a damaged last entry
// was left out.
std::unique_ptr<Record> LoadRecordForGame(const std::string& path, const std::string& gameVersion,
                                          std::string* error, std::string* warning);

// Records the match to a new file in folder (made when the first input arrives), removing the
// oldest records beyond the last RECORDS_KEPT.
void StartRecording(const std::string& folder, const std::string& gameVersion);

// Plays the record's frames on the first frame, without drawing, then goes on recording into
// the same file after them. The record has been checked against this game.
void StartContinue(const std::string& path, std::unique_ptr<Record> record);

// Plays the record in the window: Space pauses, Right runs eight frames a frame while held,
// Escape closes the window. Records nothing.
void StartReplay(std::unique_ptr<Record> record);

// After setup: plays the whole record as fast as it can and returns the summary.
std::string ReplayWithoutWindow(const Record& record);

// Writes what the record has not written yet (at the end of the program).
void FinishRecording();

// The match's progress so far (for tests and summaries).
const MatchProgress& Progress();

// Back to the start of a program: no record written, resumed or replayed, no frame played. A
// record being written is closed without writing what is pending (for tests that start over).
void ResetMatchSession();

}  // namespace matches
