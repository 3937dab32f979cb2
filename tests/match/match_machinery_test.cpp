// The machinery around the match: every simulated field of the game state takes part in its
// hash (the network's desync check and the resume tests see through it), the turn structure
// read from state numbers, records of the previous release, and what the recorder keeps.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "after_move_menu.h"
#include "attribute_panel.h"
#include "battle_map.h"
#include "combat.h"
#include "computer_source.h"
#include "escape_menu.h"
#include "game_fixture.h"
#include "game_state.h"
#include "game_state_hash.h"
#include "map_cursor.h"
#include "battle_result.h"
#include "match_files.h"
#include "match_harness.h"
#include "movement_rules.h"
#include "net_match.h"
#include "notice.h"
#include "pointer_control.h"
#include "result_screen.h"
#include "roster.h"
#include "route.h"
#include "support/program_state.h"
#include "support/test_dir.h"
#include "turn_banner.h"
#include "turn_states.h"
#include "turn_structure.h"

namespace fs = std::filesystem;

namespace {

// A simulated field: its name as the hash visits it and how to change it for a moment.
struct Field {
    std::string name;
    void* data;
    size_t size;
};

#define FIELD(expr) Field{#expr, const_cast<void*>(static_cast<const void*>(&(expr))), sizeof(expr)}

// Written out here, apart from the hash's own list, so that a field dropped from the hash is
// found: every field the rules read or write, one by one.
std::vector<Field> SimulatedFields() {
    PointerMemory& pointer = const_cast<PointerMemory&>(PointerControlMemory());
    std::vector<Field> fields = {
        FIELD(GameState), FIELD(ScrollX), FIELD(ScrollY), FIELD(ReturnSide),
        FIELD(SelectedFriendly), FIELD(SelectedEnemy), FIELD(SavedX), FIELD(SavedY),
        FIELD(DestX), FIELD(DestY), FIELD(TargetX), FIELD(TargetY), FIELD(TargetEnemy),
        FIELD(TargetFriendly), FIELD(AttackerHpAfter), FIELD(DefenderHpAfter), FIELD(ScenarioLoads),
        FIELD(CurrentScenario), FIELD(TurnCount), FIELD(MatchOutcome), FIELD(DecidedTurn),
        FIELD(DamageTaken), FIELD(LastDamageTurn),
        FIELD(TerrainGrid), FIELD(MoveGrid), FIELD(StepCost),
        FIELD(MapCursor.upArmed), FIELD(MapCursor.downArmed), FIELD(MapCursor.leftArmed),
        FIELD(MapCursor.rightArmed), FIELD(MapCursor.enterArmed), FIELD(MapCursor.escapeArmed),
        FIELD(MapCursor.column), FIELD(MapCursor.row),
        FIELD(AfterMoveMenu.upArmed), FIELD(AfterMoveMenu.downArmed),
        FIELD(AfterMoveMenu.enterArmed), FIELD(AfterMoveMenu.escapeArmed),
        FIELD(AfterMoveMenu.attackAvailable), FIELD(AfterMoveMenu.magicAvailable),
        FIELD(AfterMoveMenu.column), FIELD(AfterMoveMenu.row), FIELD(AfterMoveMenu.pixelX),
        FIELD(AfterMoveMenu.pixelY), FIELD(AfterMoveMenu.selection), FIELD(AfterMoveMenu.itemText),
        FIELD(EscapeMenu.upArmed), FIELD(EscapeMenu.downArmed), FIELD(EscapeMenu.enterArmed),
        FIELD(EscapeMenu.escapeArmed), FIELD(EscapeMenu.selection), FIELD(EscapeMenu.itemText),
        FIELD(EscapeMenu.endTurnOffered), FIELD(ResultScreen.enterArmed),
        FIELD(ResultScreen.escapeArmed),
        FIELD(AttributePanel.enterArmed), FIELD(AttributePanel.escapeArmed),
        FIELD(TurnBanner.enterArmed), FIELD(TurnBanner.side),
        FIELD(Combat.attackerColumn), FIELD(Combat.attackerRow), FIELD(Combat.defenderColumn),
        FIELD(Combat.defenderRow), FIELD(Combat.numberX), FIELD(Combat.numberY),
        FIELD(Combat.animFrame), FIELD(Combat.phase), FIELD(Combat.tick), FIELD(Combat.countdown),
        FIELD(Combat.damage), FIELD(Combat.counterDamage), FIELD(Combat.numberText),
    };
    const std::pair<const char*, PointerMemory*> pointerFields[] = {{"PointerControl", &pointer}};
    for (const auto& [prefix, p] : pointerFields) {
        const std::string at = std::string(prefix) + ".";
        fields.push_back({at + "x", &p->x, sizeof p->x});
        fields.push_back({at + "y", &p->y, sizeof p->y});
        fields.push_back({at + "left", &p->left, sizeof p->left});
        fields.push_back({at + "right", &p->right, sizeof p->right});
        fields.push_back({at + "enter", &p->enter, sizeof p->enter});
        fields.push_back({at + "escape", &p->escape, sizeof p->escape});
        fields.push_back({at + "column", &p->column, sizeof p->column});
        fields.push_back({at + "row", &p->row, sizeof p->row});
        fields.push_back({at + "edgeFrames", &p->edgeFrames, sizeof p->edgeFrames});
    }
    for (int side = 0; side < 2; ++side) {
        Roster& roster = side == 0 ? FriendlyRoster : EnemyRoster;
        for (int i = 0; i < ROSTER_SIZE; ++i) {
            Character& c = roster[i];
            const std::string at =
                std::string(side == 0 ? "FriendlyRoster[" : "EnemyRoster[") + std::to_string(i) + "].";
            const Field each[] = {
                {"x", &c.x, sizeof c.x}, {"y", &c.y, sizeof c.y},
                {"pixelX", &c.pixelX, sizeof c.pixelX}, {"pixelY", &c.pixelY, sizeof c.pixelY},
                {"facing", &c.facing, sizeof c.facing},
                {"frameCounter", &c.frameCounter, sizeof c.frameCounter},
                {"name", &c.name, sizeof c.name}, {"title", &c.title, sizeof c.title},
                {"hp", &c.hp, sizeof c.hp}, {"maxHp", &c.maxHp, sizeof c.maxHp},
                {"mp", &c.mp, sizeof c.mp}, {"maxMp", &c.maxMp, sizeof c.maxMp},
                {"attack", &c.attack, sizeof c.attack}, {"defense", &c.defense, sizeof c.defense},
                {"skill", &c.skill, sizeof c.skill}, {"moveRange", &c.moveRange, sizeof c.moveRange},
                {"attackRange", &c.attackRange, sizeof c.attackRange},
                {"spell", &c.spell, sizeof c.spell}, {"done", &c.done, sizeof c.done},
                {"removed", &c.removed, sizeof c.removed},
            };
            for (const Field& f : each) fields.push_back({at + f.name, f.data, f.size});
        }
    }
    return fields;
}

class MatchMachineryTest : public GameTest {
  protected:
    // A record kept in tests/data/records, parsed, and the summary it played to when it was
    // made (its line end taken off).
    static void LoadRecordFixture(const std::string& name, Record* record, std::string* summary) {
        const std::string base = std::string(VALDREN_SOURCE_DIR) + "/tests/data/records/" + name;
        std::string error;
        ASSERT_TRUE(ParseRecord(ReadText(base + ".vrec"), record, &error)) << error;
        *summary = ReadText(base + ".summary");
        ASSERT_FALSE(summary->empty()) << base << ".summary";
        summary->pop_back();
    }
};

// Changing any one simulated field changes the hash; the route and the fallen character's
// picture, which are not plain bytes, too. And the hash visits nothing this list does not know.
TEST_F(MatchMachineryTest, EverySimulatedFieldChangesTheStateHash) {
    SetUpGame();
    const uint64_t before = GameStateHash();
    std::set<std::string> listed;
    for (const Field& field : SimulatedFields()) {
        listed.insert(field.name);
        // Every byte of the field, so that a hash of only part of it is caught too.
        for (size_t byte = 0; byte < field.size; ++byte) {
            auto* at = static_cast<uint8_t*>(field.data) + byte;
            *at ^= 0x01;
            const uint64_t changed = GameStateHash();
            *at ^= 0x01;
            ASSERT_NE(changed, before) << field.name << " byte " << byte << " is not in the hash";
        }
    }
    ASSERT_EQ(GameStateHash(), before);

    Route.push_back(3);
    EXPECT_NE(GameStateHash(), before) << "Route";
    Route.clear();
    Combat.dyingPicture = &EnemyRoster[2].pictures[1];
    EXPECT_NE(GameStateHash(), before) << "Combat.dyingPicture";
    Combat.dyingPicture = nullptr;
    listed.insert({"Route", "Combat.dyingPicture"});
    EXPECT_EQ(GameStateHash(), before);

    const GameStateSnapshot snapshot = TakeGameStateSnapshot();
    for (const std::string& name : snapshot.names) {
        EXPECT_TRUE(listed.count(name)) << name << " is hashed but not listed here: add it above";
    }
}

// The turn structure for every kind of step, as the steps tell it: End Turn chosen, the banner
// confirmed, Next Map, the help screen opened and left, and steps that touch no turn.
TEST_F(MatchMachineryTest, StepsTellWhatTheyDidToTheTurn) {
    SetUpGame();
    // One press: a frame with the key down, one with it up; what the two did to the turn.
    auto press = [](int key) {
        FrameInput down;
        down.keys[key] = 1;
        TurnChange change = StepAndObserve(down, nullptr, {});
        const TurnChange up = StepAndObserve(FrameInput{}, nullptr, {});
        change.enteredEndOfTurn |= up.enteredEndOfTurn;
        change.nextTurnBegan |= up.nextTurnBegan;
        change.scenarioLoaded |= up.scenarioLoaded;
        change.ownerChanged |= up.ownerChanged;
        return change;
    };
    struct Step {
        const char* what;
        int key;
        int32_t stateAfter;
        bool enteredEndOfTurn, nextTurnBegan, scenarioLoaded, ownerChanged;
    };
    const Step steps[] = {
        {"help left", win::VK_RETURN, STATE_IDLE, false, false, false, false},
        {"a cursor step", win::VK_RIGHT, STATE_IDLE, false, false, false, false},
        {"Escape menu", win::VK_ESCAPE, STATE_ESCAPE_MENU, false, false, false, false},
        {"End Turn, Friendly", win::VK_RETURN, STATE_END_OF_TURN, true, false, false, true},
        {"banner confirmed", win::VK_RETURN, ENEMY_STATES, false, true, false, false},
        {"Escape menu, Enemy", win::VK_ESCAPE, ENEMY_STATES + STATE_ESCAPE_MENU, false, false,
         false, false},
        {"to Help", win::VK_UP, ENEMY_STATES + STATE_ESCAPE_MENU, false, false, false, false},
        {"help opened by Enemy", win::VK_RETURN, STATE_HELP, false, false, false, false},
        {"help left to Enemy", win::VK_RETURN, ENEMY_STATES, false, false, false, false},
        {"Escape menu again", win::VK_ESCAPE, ENEMY_STATES + STATE_ESCAPE_MENU, false, false,
         false, false},
        {"to Help again", win::VK_UP, ENEMY_STATES + STATE_ESCAPE_MENU, false, false, false,
         false},
        {"to Next Map", win::VK_UP, ENEMY_STATES + STATE_ESCAPE_MENU, false, false, false, false},
        {"Next Map in the Enemy turn", win::VK_RETURN, STATE_IDLE, false, false, true, true},
    };
    StepAndObserve(FrameInput{}, nullptr, {});
    for (const Step& s : steps) {
        const TurnChange got = press(s.key);
        ASSERT_EQ(GameState, s.stateAfter) << s.what;
        EXPECT_EQ(got.enteredEndOfTurn, s.enteredEndOfTurn) << s.what;
        EXPECT_EQ(got.nextTurnBegan, s.nextTurnBegan) << s.what;
        EXPECT_EQ(got.scenarioLoaded, s.scenarioLoaded) << s.what;
        EXPECT_EQ(got.ownerChanged, s.ownerChanged) << s.what;
    }
    EXPECT_EQ(FrameOwner(STATE_HELP, 1), ENEMY);
    EXPECT_EQ(FrameOwner(STATE_END_OF_TURN, 0), ENEMY);  // the banner belongs to the side it announces
    EXPECT_EQ(FrameOwner(ENEMY_STATES + STATE_END_OF_TURN, 1), FRIENDLY);
    EXPECT_EQ(FrameOwner(ENEMY_STATES + STATE_CHOOSE_ATTACK_TARGET, 0), ENEMY);
}

// The summary up to the result and the hash, which that release did not know or hashed otherwise.
std::string WithoutHash(const std::string& summary) {
    const size_t result = summary.find(" | winner=");
    return summary.substr(0, result != std::string::npos ? result : summary.rfind(" | hash"));
}

// Records made by the previous release (1.1.0, which also recorded typed characters) still read
// and play to the state they ended in there; the state hash itself no longer covers the
// engine's key buffer, so only the state is compared.
TEST_F(MatchMachineryTest, RecordsOfThePreviousReleasePlayToTheSameState) {
    for (const char* name : {"walk-1.1.0", "end-turn-1.1.0"}) {
        SCOPED_TRACE(name);
        Record record;
        std::string expected, error;
        ASSERT_NO_FATAL_FAILURE(LoadRecordFixture(name, &record, &expected));
        EXPECT_EQ(record.warning, "");
        EXPECT_EQ(record.header.gameVersion, "1.1.0");
        // The data files it names are this game's own.
        EXPECT_TRUE(CheckRecordFitsGame(record.header, "1.1.0", StampDataFiles(), &error)) << error;

        SetUpGame();
        const std::string summary = ReplayWithoutWindow(record);
        EXPECT_EQ(WithoutHash(summary), WithoutHash(expected));
        Tavrik.CleanUp();
        ResetProgramState();
        platform::SetHost(&host);
    }
}

// A whole match of this release, the computer (normal) on both sides in a window at its fast
// pace, won by Friendly on turn 30: it plays to the very state, result and hash it ended in. A
// change to the rules or the computer that alters a recorded match shows here first.
TEST_F(MatchMachineryTest, AWonMatchOfThisReleasePlaysToItsResult) {
    Record record;
    std::string expected, error;
    ASSERT_NO_FATAL_FAILURE(LoadRecordFixture("won-1.2.0", &record, &expected));
    EXPECT_TRUE(CheckRecordFitsGame(record.header, "1.2.0", StampDataFiles(), &error)) << error;
    SetUpGame();
    const std::string summary = ReplayWithoutWindow(record);
    EXPECT_EQ(summary, expected);
    EXPECT_NE(summary.find("winner=Friendly decided=30"), std::string::npos) << summary;
}

// Resuming a record whose last entry a crash cut keeps a copy of the file as it was beside it
// before the cut bytes go; nothing else of it is changed.
TEST_F(MatchMachineryTest, ResumingACutRecordKeepsACopyBeforeCuttingIt) {
    RecordHeader header;
    header.gameVersion = "test";
    std::string bytes = RecordEncoder::EncodeHeader(header);
    RecordEncoder encoder;
    FrameInput input;
    for (int f = 0; f < 30; ++f) {
        input.keys[win::VK_RIGHT] = f % 7 == 0;
        encoder.AddFrame(input, &bytes);
    }
    encoder.MarkPlayed(&bytes);
    const size_t whole = bytes.size();
    const std::string torn = bytes + std::string("\x20\x05\x01", 3);  // an entry cut short
    const std::string path = TestDirectory() + "/match.vrec";
    std::ofstream(path, std::ios::binary) << torn;

    Record record;
    std::string error;
    ASSERT_TRUE(ParseRecord(torn, &record, &error)) << error;
    ASSERT_EQ(record.validBytes, whole);
    {
        MatchRecorder recorder;
        recorder.Resume(path, record);
        EXPECT_TRUE(recorder.Recording()) << recorder.Failure();
        recorder.Finish();
    }
    EXPECT_EQ(ReadText(path), bytes);
    EXPECT_EQ(ReadText(path + ".orig"), torn);
}

// Starting the game and leaving the help screen makes no record: --continue would otherwise
// pick it over the match played before. The first action on the map makes one.
TEST_F(MatchMachineryTest, ARecordIsMadeOnlyOnceTheMatchHasChanged) {
    const std::string folder = TestDirectory() + "/matches";
    fs::create_directories(folder);
    matches::StartRecording(folder, "test");
    host.RunFrames(1);
    host.Press(win::VK_RETURN, 2, 2);  // the help screen left
    host.RunFrames(60);
    host.Call([&] {
        EXPECT_EQ(GameState, STATE_IDLE);
        EXPECT_TRUE(fs::is_empty(folder)) << "a record for a match nobody played";
    });
    host.Press(win::VK_RIGHT, 2, 2);
    host.RunFrames(60);
    host.Call([&] { EXPECT_FALSE(fs::is_empty(folder)); });
    EXPECT_EQ(RunProgram(), 0);
    matches::FinishRecording();
    const std::string path = LatestRecord(folder);
    ASSERT_NE(path, "");
    Record record;
    std::string error;
    ASSERT_TRUE(ParseRecord(ReadText(path), &record, &error)) << error;
    EXPECT_EQ(record.frames, matches::Progress().frames) << "every frame from the first";
}

// A box may wait for the player as long as they like (the network's lost connection, the
// display's lost surface): whatever opened it, the record on disk holds every frame played by
// then, the idle frames after the last input too, which are otherwise written only a second
// later.
TEST_F(MatchMachineryTest, EveryFramePlayedIsOnDiskWhileABoxIsOpen) {
    const std::string folder = TestDirectory() + "/matches";
    fs::create_directories(folder);
    matches::StartRecording(folder, "test");
    std::vector<std::string> opened;
    host.onMessageBox = [&](const platform::RecordedMessageBox& box) {
        opened.push_back(box.text);
        Record record;
        std::string error;
        ASSERT_TRUE(ParseRecord(ReadText(LatestRecord(folder)), &record, &error))
            << box.text << error;
        EXPECT_EQ(record.frames, TheFrameDriver().FramesStepped()) << box.text;
    };
    host.RunFrames(1);
    host.Press(win::VK_RETURN, 2, 2);
    host.Press(win::VK_RIGHT, 2, 2);
    host.RunFrames(100);
    // The display's box, opened as the frame is presented.
    host.Call([&] {
        host.presentResult = win::DDERR_SURFACELOST;
        host.presentResultCount = 1;
    });
    host.RunFrames(1);
    host.Press(win::VK_DOWN, 2, 2);
    host.RunFrames(100);
    // The box of a source that ended, opened after the shown frame's steps as the program's
    // entry opens it when the other player is lost.
    host.Call([] {
        platform::Host().MessageBox(Tavrik.window, "The connection was lost.", "Valdren",
                                    win::MB_OK);
    });
    EXPECT_EQ(RunProgram(), 0);
    matches::FinishRecording();
    EXPECT_EQ(opened, (std::vector<std::string>{"<WinDX::ViewUpdate> Error: Surface Lost",
                                                "The connection was lost."}));
}

// A continued record hands the computer player the part it gives, at the frame it gives it for
// and before that frame's F2: the F2 hand-overs recorded after it apply on top of it.
TEST_F(MatchMachineryTest, AContinuedRecordGivesTheComputerItsPartWhereItHolds) {
    SetUpGame();
    RecordHeader header;
    header.gameVersion = "test";
    std::string bytes = RecordEncoder::EncodeHeader(header);
    RecordEncoder encoder;
    RecordedComputer enemyHard, nobody;
    enemyHard.plays[ENEMY] = true;
    enemyHard.level[FRIENDLY] = enemyHard.level[ENEMY] = ComputerLevel::Hard;
    enemyHard.seed = 3;
    nobody.seed = 4;
    encoder.AddComputer(enemyHard, &bytes);
    FrameInput input;
    for (int f = 0; f < 12; ++f) {
        if (f == 8) encoder.AddComputer(nobody, &bytes);
        input.keys[win::VK_F2] = f == 5 || f == 8;  // the help screen's owner: Friendly
        encoder.AddFrame(input, &bytes);
    }
    encoder.MarkPlayed(&bytes);
    Record record;
    std::string error;
    ASSERT_TRUE(ParseRecord(bytes, &record, &error)) << error;

    ContinueSource continued(record);
    ComputerSettings start;
    start.worker = false;
    ComputerSource computer(&continued, start, [&continued] { return !continued.CaughtUp(); });
    continued.OnRecordedComputer([&computer](const RecordedComputer& part) {
        ComputerSettings settings = computer.Settings();
        ApplyRecordedPart(part, &settings);
        computer.Adopt(settings);
    });
    bool caughtUp = false;
    continued.OnCaughtUp([&] { caughtUp = true; });
    std::vector<RecordedComputer> after;  // the computer's part after each frame
    computer.BeginShownFrame(FrameInput{});
    FrameInput next;
    while (!caughtUp && computer.NextFrame(&next)) {
        StepAndObserve(next, &computer, {});
        after.push_back(RecordedPart(computer.Settings()));
    }
    ASSERT_EQ(after.size(), 13u) << "the record's 12 frames and the first live one";
    RecordedComputer both = enemyHard;
    both.plays[FRIENDLY] = true;
    RecordedComputer friendly = nobody;
    friendly.plays[FRIENDLY] = true;
    EXPECT_EQ(after[0], enemyHard);
    EXPECT_EQ(after[4], enemyHard);
    EXPECT_EQ(after[5], both) << "F2 on top of the record's part";
    EXPECT_EQ(after[7], both);
    EXPECT_EQ(after[8], friendly) << "the part at frame 8, then frame 8's F2";
    EXPECT_EQ(after[12], friendly);
}

// "This match cannot be recorded" holds the top line from the frame the record fails until the
// next End Turn, also while the computer plays and would show its own line there; then the
// computer's line comes back.
TEST_F(MatchMachineryTest, ARecordFailureHoldsTheTopLineOverTheComputerUntilEndTurn) {
    MatchRecorder recorder;
    recorder.Start(TestDirectory() + "/no such folder", "test");
    MatchProgress progress;
    RecordFailureNotice notice;
    LiveSource live;
    ComputerSettings settings;
    settings.plays[FRIENDLY] = settings.plays[ENEMY] = true;
    settings.instant = true;
    settings.worker = false;
    ComputerSource computer(&live, settings);
    FrameDriver& driver = TheFrameDriver();
    driver.SetSource(&computer);
    driver.AddObserver(&recorder);
    driver.AddObserver(&progress);
    struct Shown {
        int32_t turn;
        bool failed;
        std::string top;
    };
    std::vector<Shown> shown;
    driver.SetAfterShownFrame([&](FrameSource&) {
        notice.AfterShownFrame(recorder, progress.turn);
        shown.push_back({progress.turn, !recorder.Failure().empty(), NoticeText(NoticePlace::Top)});
    });
    host.RunFrames(3000);
    EXPECT_EQ(RunProgram(), 0);
    driver.Reset();

    size_t first = 0;
    while (first < shown.size() && !shown[first].failed) ++first;
    ASSERT_LT(first, shown.size()) << "the record never failed";
    const int32_t turn = shown[first].turn;
    size_t f = first;
    for (; f < shown.size() && shown[f].turn == turn; ++f) {
        ASSERT_EQ(shown[f].top, RecordFailureNotice::kText) << "shown frame " << f;
    }
    ASSERT_LT(f, shown.size()) << "no End Turn came";
    bool computerBack = false;
    for (; f < shown.size(); ++f) {
        EXPECT_NE(shown[f].top, RecordFailureNotice::kText) << "shown frame " << f;
        computerBack = computerBack || shown[f].top.rfind("Computer (", 0) == 0;
    }
    EXPECT_TRUE(computerBack);
}

// The window presents while not in front for the matches watched rather than played at this
// keyboard: a replay and the network match; live play and a continued match are not.
TEST(FrameSourceTest, WatchedSourcesAreTheReplayAndTheNetwork) {
    Record record;
    EXPECT_FALSE(LiveSource().Watched());
    EXPECT_FALSE(ContinueSource(record).Watched());
    EXPECT_TRUE(ReplaySource(record).Watched());
    net::Setup setup;
    setup.hosting = true;
    setup.port = 0;  // any free port
    std::string error;
    const auto match = net::NetMatch::Start(setup, &error);
    ASSERT_TRUE(match) << error;
    EXPECT_TRUE(match->Watched());
    EXPECT_EQ(match->WaitingLine(), "Waiting for the other player on port 0");
}

}  // namespace
