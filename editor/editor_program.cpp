#include "editor_program.h"

#include <cstdio>
#include <memory>
#include <optional>

#include "battle_result.h"
#include "computer_source.h"
#include "frame_driver.h"
#include "game_state.h"
#include "game_state_hash.h"
#include "map_cursor.h"
#include "notice.h"
#include "platform/win_constants.h"
#include "scenario_check.h"
#include "scenario_folder.h"
#include "scenario_list.h"
#include "scenario_play.h"
#include "turn_states.h"
#include "windx.h"

namespace {

constexpr int KEY_BACK_TO_EDITOR = win::VK_F1 + 8;  // F9
constexpr int KEY_EDITOR = 'E';                     // on the help screen
constexpr const char* kPlayTestLine = "Play-test. F9: back to the editor";

// The match the help screen showed when the editor opened, put back when it closes.
struct SavedMatch {
    std::vector<Scenario> added;
    int32_t start = 0, current = 0, loads = 0, state = STATE_HELP;
    int32_t column = 0, row = 0, scrollX = 0, scrollY = 0;
    GameStateSnapshot fields;  // every field a record of the match replays from
};

struct PlayTest {
    LiveSource live;
    std::unique_ptr<ComputerSource> computer;
    FrameSource* source = nullptr;
};

struct Program {
    std::optional<EditorStart> atSetup;
    std::function<bool(EditorStart*)> fromHelp;
    bool open = false;
    bool closesProgram = false;
    std::unique_ptr<Editor> editor;
    std::unique_ptr<PlayTest> playTest;
    std::optional<SavedMatch> saved;  // set once a play-test changed the game's globals
    bool matchBegun = false;
    bool ended = false;  // the editor closed the program: no more frames of anything
    uint8_t held[256] = {};
};

Program& TheProgram() {
    static Program program;
    return program;
}

bool Pressed(const FrameInput& input, int key) {
    return input.keys[key] && !TheProgram().held[key];
}

void Open(const EditorStart& start, bool closesProgram) {
    Program& p = TheProgram();
    p.editor = std::make_unique<Editor>();
    p.editor->Open(start);
    p.open = true;
    p.closesProgram = closesProgram;
}

SavedMatch SaveMatch() {
    SavedMatch m;
    const std::vector<Scenario>& list = MatchScenarios();
    m.added.assign(list.begin() + static_cast<long>(BuiltInScenarios().size()), list.end());
    m.start = StartScenarioIndex();
    m.current = CurrentScenario;
    m.loads = ScenarioLoads;
    m.state = GameState;
    m.column = MapCursor.column;
    m.row = MapCursor.row;
    m.scrollX = ScrollX;
    m.scrollY = ScrollY;
    m.fields = TakeGameStateSnapshot();
    return m;
}

void RestoreMatch(const SavedMatch& m) {
    SetMatchScenarios(m.added, m.start);
    LoadScenarioAt(m.current);
    ScenarioLoads = m.loads;
    GameState = m.state;
    MapCursor.column = m.column;
    MapCursor.row = m.row;
    ScrollX = m.scrollX;
    ScrollY = m.scrollY;
    // The play-test played on the match's own objects: the rest of them too, exactly as they
    // were, so that the match's record replays from a fresh start.
    if (!RestoreGameState(m.fields))
        std::fprintf(stderr, "valdren: the match could not be put back as it was\n");
}

void StartPlayTest(bool againstComputer) {
    Program& p = TheProgram();
    const Scenario scenario = p.editor->Current();
    const std::vector<ScenarioProblem> problems = CheckScenario(scenario);
    if (!problems.empty()) {
        p.editor->Say("Not playable: " + ProblemLine(problems.front()));
        return;
    }
    if (!p.saved) p.saved = SaveMatch();
    // As a match started on the scenario: the built-in two, then it, started on it.
    const int32_t index = static_cast<int32_t>(BuiltInScenarios().size());
    SetMatchScenarios({scenario}, index);
    LoadScenarioAt(index);
    GameState = STATE_IDLE;
    auto test = std::make_unique<PlayTest>();
    ComputerSettings settings;
    settings.plays[ENEMY] = againstComputer;
    settings.pace = Pace::Fast;
    test->computer = std::make_unique<ComputerSource>(&test->live, settings);
    test->source = test->computer.get();
    p.playTest = std::move(test);
    SetNotice(NoticePlace::Bottom, kPlayTestLine);
}

void EndPlayTest(const FrameInput& live) {
    Program& p = TheProgram();
    p.playTest.reset();
    if (NoticeText(NoticePlace::Bottom) == kPlayTestLine) SetNotice(NoticePlace::Bottom, "");
    p.editor->Resume(live);
}

void Close() {
    Program& p = TheProgram();
    p.open = false;
    p.editor.reset();
    if (p.closesProgram) {
        p.ended = true;
        if (Tavrik.window) platform::Host().DestroyWindow(Tavrik.window);
        return;
    }
    if (p.saved) RestoreMatch(*p.saved);
    p.saved.reset();
    // The key that closed the editor is still down: the help screen waits for its release.
    MapCursor.enterArmed = MapCursor.escapeArmed = 0;
}

bool AtResult() {
    const int relative =
        GameState >= ENEMY_STATES && GameState != STATE_HELP ? GameState - ENEMY_STATES : GameState;
    return relative == STATE_RESULT;
}

void Present(void (*draw)()) {
    if (Tavrik.LockBuffer()) {
        Tavrik.ClearBuffer();
        draw();
        DrawNotices();
        Tavrik.UnlockBuffer();
    }
    Tavrik.NextKey();
    Tavrik.ViewUpdate();
}

void EditorFrame(const FrameInput& live) {
    Program& p = TheProgram();
    switch (p.editor->Update(live)) {
        case EditorRequest::Close:
            Close();
            return;
        case EditorRequest::PlayTwo:
            StartPlayTest(false);
            break;
        case EditorRequest::PlayComputer:
            StartPlayTest(true);
            break;
        case EditorRequest::None:
            break;
    }
    if (p.playTest) return;  // its first frame is drawn by the game
    Present([] { TheProgram().editor->Draw(); });
}

// The game's frame with the play-test's own source: the program's recorder and observers
// never see it.
void PlayTestFrame(const FrameInput& live) {
    Program& p = TheProgram();
    if (Pressed(live, KEY_BACK_TO_EDITOR) || (AtResult() && Pressed(live, win::VK_ESCAPE))) {
        EndPlayTest(live);
        Present([] { TheProgram().editor->Draw(); });
        return;
    }
    FrameSource* source = p.playTest->source;
    source->BeginShownFrame(live);
    FrameInput input;
    while (source->NextFrame(&input)) StepAndObserve(input, source, {});
    Present([] { DrawScene(); });
}

}  // namespace

void OpenEditorAtSetup(const EditorStart& start) {
    TheProgram().atSetup = start;
}

void OfferEditorOnHelpScreen(std::function<bool(EditorStart*)> start) {
    TheProgram().fromHelp = std::move(start);
}

void ProgramSetup() {
    GameSetup();
    Program& p = TheProgram();
    if (p.atSetup) Open(*p.atSetup, true);
}

int ProgramFrame() {
    Program& p = TheProgram();
    if (p.ended) return 0;
    if (!p.open) {
        // E opens the editor only on the help screen that begins the match, before anything
        // of it is played: the match it leaves is put back as it was.
        if (GameState != STATE_HELP) p.matchBegun = true;
        EditorStart start;
        if (p.fromHelp && !p.matchBegun && Tavrik.keyState[KEY_EDITOR] && !p.held[KEY_EDITOR] &&
            p.fromHelp(&start)) {
            p.held[KEY_EDITOR] = 1;
            Open(start, false);
        } else {
            p.held[KEY_EDITOR] = Tavrik.keyState[KEY_EDITOR];
            return GameFrame();
        }
    }
    static FrameInput live;
    CaptureLiveInput(&live);
    if (p.playTest) {
        PlayTestFrame(live);
    } else {
        EditorFrame(live);
    }
    std::copy(live.keys, live.keys + 256, p.held);
    return 0;
}

bool EditorOpen() {
    return TheProgram().open;
}

bool PlayTesting() {
    return TheProgram().playTest != nullptr;
}

const Editor& TheEditor() {
    return *TheProgram().editor;
}

bool ProgramMayClose() {
    Program& p = TheProgram();
    if (!p.open || !p.editor->Edit().Unsaved()) return true;
    // The question is the editor's: a play-test under way goes back to it to ask.
    if (p.playTest) EndPlayTest(FrameInput{});
    return p.editor->MayClose();
}

void ResetEditorProgram() {
    Program& p = TheProgram();
    p.playTest.reset();
    p.editor.reset();
    p = Program{};
}
