// Network matches between two real programs on the loopback, without windows: each plays its
// own side's moves from the same scripted match (recorded here first) and the other side's
// from the network. Straight, and through a relay that delays, cuts and spoils the messages.
#include <enet/enet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "data_file_stamps.h"
#include "game_fixture.h"
#include "game_state.h"
#include "match_files.h"
#include "match_harness.h"
#include "net_messages.h"
#include "roster.h"
#include "scenario_folder.h"
#include "support/run_program.h"
#include "support/test_dir.h"
#include "terrain.h"
#include "version.h"

using namespace win;
namespace fs = std::filesystem;

namespace {

// A UDP port free right now (the games and the relay bind it a moment later).
int FreePort() {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    close(fd);
    return ntohs(address.sin_port);
}

// Calls the host on the loopback from client until it answers (it may still be starting); null
// when it never does.
ENetPeer* CallHost(ENetHost* client, int port) {
    ENetAddress address{};
    enet_address_set_host(&address, "127.0.0.1");
    address.port = static_cast<uint16_t>(port);
    for (int attempt = 0; attempt < 20; ++attempt) {
        ENetPeer* calling = enet_host_connect(client, &address, 1, 0);
        ENetEvent event;
        if (enet_host_service(client, &event, 500) > 0 && event.type == ENET_EVENT_TYPE_CONNECT) {
            return calling;
        }
        enet_peer_reset(calling);
    }
    return nullptr;
}

// A game of its own speaking raw ENet as the joiner: it answers the host's handshake with the
// host's own files, watches the host's inputs until it has seen `inputs` of them, then sends
// what leaving(frames seen) gives and disconnects. Returns when it left.
std::chrono::steady_clock::time_point JoinAndLeave(
    int port, int inputs, const std::function<std::vector<std::string>(int64_t)>& leaving) {
    ENetHost* client = enet_host_create(nullptr, 1, 1, 0, 0);
    ENetPeer* peer = CallHost(client, port);
    EXPECT_TRUE(peer) << "the host never answered";
    ENetEvent event;
    auto send = [&](const std::string& bytes) {
        enet_peer_send(peer, 0,
                       enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
    };
    NetDecoder decoder;
    int64_t seen = 0;
    int got = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (peer && got < inputs && std::chrono::steady_clock::now() < until) {
        if (enet_host_service(client, &event, 50) <= 0) continue;
        if (event.type != ENET_EVENT_TYPE_RECEIVE) continue;
        NetMessage m;
        std::string error;
        const bool read =
            decoder.Decode(std::string_view(reinterpret_cast<const char*>(event.packet->data),
                                            event.packet->dataLength),
                           &m, &error);
        enet_packet_destroy(event.packet);
        EXPECT_TRUE(read) << error;
        if (read && m.kind == NET_HELLO) {
            NetHello answer = m.hello;
            answer.role = ROLE_JOINER;
            send(NetEncoder::Hello(answer));
        } else if (read && m.kind == NET_INPUT) {
            seen = m.frame + 1;
            ++got;
        }
    }
    EXPECT_EQ(got, inputs);
    for (const std::string& bytes : leaving(seen)) send(bytes);
    enet_host_flush(client);
    const auto left = std::chrono::steady_clock::now();
    if (peer) enet_peer_disconnect_later(peer, 0);
    // Until what was sent is through and the disconnect is on its way (a host that has ended
    // acknowledges nothing more).
    const auto gone = left + std::chrono::seconds(3);
    while (peer && std::chrono::steady_clock::now() < gone &&
           enet_host_service(client, &event, 20) >= 0) {
        if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
        if (event.type == ENET_EVENT_TYPE_DISCONNECT) break;
        if (peer->state == ENET_PEER_STATE_DISCONNECTING) {
            enet_host_flush(client);
            break;
        }
    }
    enet_host_destroy(client);
    return left;
}

class NetMatchProgramTest : public GameTest {
  protected:
    void SetUp() override {
        for (const char* side : {"host", "joiner", "third"}) {
            const fs::path folder = fs::path(TestDirectory()) / side;
            fs::remove_all(folder);  // several tests in one process share the directory
            fs::create_directories(folder / "state");
            for (const char* data : {"chars", "maps"}) {
                fs::copy(fs::path(VALDREN_GAME_DIR) / data, folder / data,
                         fs::copy_options::recursive);
            }
            fs::create_directory_symlink(fs::path(VALDREN_GAME_DIR) / "images", folder / "images");
        }
        GameTest::SetUp();
        script_ = RecordMatch();
        expected_ = MatchSummary(matches::Progress()) + "\n";
    }

    // Both sides move in their turns: Aldric walks a tile and rests, the turn goes over; the
    // Enemy's cursor crosses to Skarn, who walks a tile and rests; the turn comes back and the
    // Friendly cursor moves.
    std::string RecordMatch() {
        const std::string records = TestDirectory() + "/records";
        fs::remove_all(records);
        fs::create_directories(records);
        auto press = [&](std::initializer_list<int> keys) {
            for (int vk : keys) host.Press(vk, 2, 2);
        };
        host.RunFrames(1);
        press({VK_RETURN, VK_RETURN, VK_DOWN, VK_RETURN});
        host.RunFrames(40);
        press({VK_DOWN, VK_RETURN, VK_ESCAPE, VK_RETURN, VK_RETURN});
        press({VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_UP, VK_UP});
        press({VK_RETURN, VK_LEFT, VK_RETURN});
        host.RunFrames(40);
        press({VK_DOWN, VK_RETURN, VK_ESCAPE, VK_RETURN, VK_RETURN, VK_UP, VK_UP});
        matches::StartRecording(records, VALDREN_VERSION);
        RunProgram();
        matches::FinishRecording();
        EXPECT_EQ(GameState, 0);
        EXPECT_EQ(matches::Progress().turn, 3);
        EXPECT_EQ(EnemyRoster[1].x, 10) << "Skarn walked";
        return LatestRecord(records);
    }

    // A side plays its moves from the script without a window, or, unscripted, in a window on
    // SDL's dummy drivers, where nobody presses a key.
    std::future<ProgramRun> Start(const std::string& side, std::vector<std::string> args,
                                  bool scripted = true, int timeoutSeconds = 60) {
        const std::string folder = TestDirectory() + "/" + side;
        args.insert(args.begin(), {"--data", folder});
        if (scripted) args.insert(args.end(), {"--script", script_, "--headless"});
        return std::async(std::launch::async, [=] {
            return RunProgramIn(folder, std::string(VALDREN_GAME_DIR) + "/valdren", args,
                                {"HOME=" + folder, "XDG_STATE_HOME=" + folder + "/state",
                                 "XDG_DATA_HOME=" + folder + "/data", "SDL_VIDEODRIVER=dummy",
                                 "SDL_AUDIODRIVER=dummy"},
                                timeoutSeconds);
        });
    }

    // A scenario folder of the host's alone: the first battle's field with Rowan, who leads the
    // Friendly side, at half his hit points, so that the same moves end in another state.
    std::string HostScenario() {
        const fs::path game = fs::path(TestDirectory()) / "host";
        const fs::path folder = fs::path(TestDirectory()) / "host-only" / "halfrowan";
        fs::remove_all(folder.parent_path());
        fs::create_directories(folder);
        fs::copy_file(game / "maps/boommap.txt", folder / "map.txt");
        fs::copy_file(game / "chars/boomenemy.txt", folder / "enemy.txt");
        std::ifstream in(game / "chars/boomfriendly.txt");
        std::string roster((std::istreambuf_iterator<char>(in)), {});
        const size_t hp = roster.find(" 120 ");
        EXPECT_NE(hp, std::string::npos) << roster;
        roster.replace(hp, 5, " 60 ");
        std::ofstream(folder / "friendly.txt") << roster;
        std::ofstream(folder / "scenario.ini") << "title=Rowan wounded\n";
        return folder.string();
    }

    std::future<ProgramRun> Relay(int listen, int target, int delayMs,
                                  const std::string& action = "", int at = 0) {
        std::vector<std::string> args = {std::to_string(listen), std::to_string(target),
                                         std::to_string(delayMs)};
        if (!action.empty()) args.insert(args.end(), {action, std::to_string(at)});
        return std::async(std::launch::async,
                          [=] { return RunProgramIn(TestDirectory(), NET_RELAY, args, {}, 60); });
    }

    struct Pair {
        ProgramRun host, joiner;
    };

    // A match with the relay in between when action is not null.
    Pair Play(int delayMs, const std::string& action = "", int at = 0) {
        const int hostPort = FreePort(), relayPort = FreePort();
        auto hosting = Start("host", {"--host=" + std::to_string(hostPort)});
        auto relay = Relay(relayPort, hostPort, delayMs, action, at);
        auto joining = Start("joiner", {"--join=127.0.0.1:" + std::to_string(relayPort)});
        Pair result{hosting.get(), joining.get()};
        relay.get();
        return result;
    }

    std::string Record(const std::string& side) {
        return LatestRecord(TestDirectory() + "/" + side + "/state/valdren/matches");
    }

    std::string script_, expected_;
};

TEST_F(NetMatchProgramTest, TwoGamesPlayTheScriptedMatchToTheSameState) {
    const int port = FreePort();
    auto hosting = Start("host", {"--host=" + std::to_string(port)});
    auto joining = Start("joiner", {"--join=127.0.0.1:" + std::to_string(port)});
    const ProgramRun h = hosting.get(), j = joining.get();
    EXPECT_EQ(h.status, 0) << h.err;
    EXPECT_EQ(j.status, 0) << j.err;
    EXPECT_EQ(h.out, expected_);
    EXPECT_EQ(j.out, expected_);
    EXPECT_NE(h.err.find("you play Friendly"), std::string::npos) << h.err;
    EXPECT_NE(j.err.find("you play Enemy"), std::string::npos) << j.err;
    // Each machine kept the match in its own record, which plays back to the same state.
    for (const char* side : {"host", "joiner"}) {
        const std::string record = Record(side);
        ASSERT_NE(record, "") << side;
        const ProgramRun replay = RunProgramIn(
            TestDirectory(), std::string(VALDREN_GAME_DIR) + "/valdren",
            {"--data", TestDirectory() + "/" + side, "--replay", record, "--headless"});
        EXPECT_EQ(replay.out, expected_) << side << replay.err;
    }
}

TEST_F(NetMatchProgramTest, ADelayedRelayChangesNothingButTheWait) {
    const Pair p = Play(40);
    EXPECT_EQ(p.host.status, 0) << p.host.err;
    EXPECT_EQ(p.joiner.status, 0) << p.joiner.err;
    EXPECT_EQ(p.host.out, expected_);
    EXPECT_EQ(p.joiner.out, expected_);
}

// The host's scenario, from a folder only it has, travels in the handshake: the joiner, with no
// scenarios of its own, plays it to the same state, and its record replays it without the
// folder. The host's aids hold for both sides and change nothing of the match.
TEST_F(NetMatchProgramTest, AJoinerPlaysTheHostsScenarioWithoutItsFiles) {
    const std::string scenario = HostScenario();
    const int port = FreePort();
    auto hosting =
        Start("host", {"--host=" + std::to_string(port), "--scenario=" + scenario, "--aids=on"});
    auto joining = Start("joiner", {"--join=127.0.0.1:" + std::to_string(port)});
    const ProgramRun h = hosting.get(), j = joining.get();
    EXPECT_EQ(h.status, 0) << h.err;
    EXPECT_EQ(j.status, 0) << j.err;
    EXPECT_EQ(h.out, j.out) << j.err;
    EXPECT_NE(h.out, expected_) << "the match was played on the first battle";
    EXPECT_NE(h.out.find(" hp 60 "), std::string::npos) << h.out;
    EXPECT_NE(j.err.find("the other side chose scenario halfrowan (Rowan wounded), aids on"),
              std::string::npos)
        << j.err;
    fs::remove_all(fs::path(scenario).parent_path());
    const std::string record = Record("joiner");
    ASSERT_NE(record, "");
    const ProgramRun replay =
        RunProgramIn(TestDirectory(), std::string(VALDREN_GAME_DIR) + "/valdren",
                     {"--data", TestDirectory() + "/joiner", "--replay", record, "--headless"});
    EXPECT_EQ(replay.out, h.out) << replay.err;
}

// A host's scenario is outside input: one the joiner could not play from a folder of its own
// (a character in the water, or one whose pictures this game lacks) ends the joiner with the
// reason and status 1.
TEST_F(NetMatchProgramTest, AJoinerRefusesAHostsScenarioItCouldNotPlay) {
    Scenario read;
    std::vector<ScenarioProblem> problems;
    ReadScenarioFolder("wet", HostScenario(), &read, &problems);
    ASSERT_TRUE(problems.empty());
    Scenario wet = read, unseen = read;
    const rules::Unit& vorn = wet.characters[ENEMY][0].unit;
    wet.terrain[Cell(vorn.x, vorn.y)] = WATER;
    unseen.name = "unseen";
    std::strcpy(unseen.characters[ENEMY][0].picture, "nosuch");
    const struct {
        Scenario scenario;
        const char* says;
    } cases[] = {
        {wet, "the other game sent a bad message (scenario wet cannot be played: "},
        {unseen,
         "cannot play the other game's choice: scenario unseen: entry 1: the game has no "
         "pictures named nosuch"},
    };
    for (const auto& c : cases) {
        NetHello hello;
        hello.role = ROLE_HOST;
        hello.gameVersion = VALDREN_VERSION;
        hello.files = StampDataFiles();  // the same game, so only the choice is wrong
        hello.choice.start = 2;
        hello.choice.added = {c.scenario};
        const std::string bytes = NetEncoder::Hello(hello);

        const int port = FreePort();
        ASSERT_EQ(enet_initialize(), 0);
        ENetAddress address{};
        enet_address_set_host(&address, "127.0.0.1");
        address.port = static_cast<enet_uint16>(port);
        ENetHost* host = enet_host_create(&address, 1, 1, 0, 0);
        ASSERT_TRUE(host);
        auto joining = Start("joiner", {"--join=127.0.0.1:" + std::to_string(port)}, true, 30);
        bool sent = false;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(25);
        while (std::chrono::steady_clock::now() < until &&
               joining.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            ENetEvent event;
            if (enet_host_service(host, &event, 50) <= 0) continue;
            if (event.type == ENET_EVENT_TYPE_CONNECT && !sent) {
                enet_peer_send(
                    event.peer, 0,
                    enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
                sent = true;
            } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                enet_packet_destroy(event.packet);
            }
        }
        const ProgramRun j = joining.get();
        enet_host_destroy(host);
        enet_deinitialize();
        EXPECT_TRUE(sent) << c.scenario.name;
        EXPECT_EQ(j.status, 1) << c.scenario.name;
        EXPECT_NE(j.err.find(c.says), std::string::npos) << j.err;
    }
}

// Aids are only drawn: the host's choice of them reaches the joiner, and the match, its hashes
// and its records are those of a match without them.
TEST_F(NetMatchProgramTest, TheHostsAidsChangeNothingOfTheMatch) {
    const int port = FreePort();
    auto hosting = Start("host", {"--host=" + std::to_string(port), "--aids=on"});
    auto joining = Start("joiner", {"--join=127.0.0.1:" + std::to_string(port)});
    const ProgramRun h = hosting.get(), j = joining.get();
    EXPECT_EQ(h.status, 0) << h.err;
    EXPECT_EQ(j.status, 0) << j.err;
    EXPECT_EQ(h.out, expected_);
    EXPECT_EQ(j.out, expected_);
    EXPECT_NE(j.err.find("the other side chose scenario 1 "), std::string::npos) << j.err;
    EXPECT_NE(j.err.find("aids on"), std::string::npos) << j.err;
}

// A caller with other data files is told so and ends; the host turns it away, says so, and goes
// on waiting for a real opponent, with whom it plays the match.
TEST_F(NetMatchProgramTest, ACallerWithOtherDataFilesIsTurnedAwayAndTheHostWaitsOn) {
    std::ofstream(TestDirectory() + "/third/maps/boommap.txt", std::ios::app) << "\n";
    const int port = FreePort();
    const std::string join = "--join=127.0.0.1:" + std::to_string(port);
    auto hosting = Start("host", {"--host=" + std::to_string(port)});
    const ProgramRun third = Start("third", {join}, false).get();
    EXPECT_EQ(third.status, 1);
    EXPECT_EQ(third.out, "");
    EXPECT_NE(third.err.find("cannot play with the other game: maps/boommap.txt differs between "
                             "the two games"),
              std::string::npos)
        << third.err;
    const ProgramRun j = Start("joiner", {join}).get();
    const ProgramRun h = hosting.get();
    EXPECT_EQ(h.status, 0) << h.err;
    EXPECT_EQ(h.out, expected_) << h.err;
    EXPECT_EQ(j.out, expected_) << j.err;
    EXPECT_NE(h.err.find("was turned away (maps/boommap.txt differs between the two games"),
              std::string::npos)
        << h.err;
}

// Strangers on the host's port, speaking raw ENet: one sends garbage, one connects and says
// nothing (ENet keeps answering pings for it). Neither ends nor blocks the host: each is dropped
// with a line, and the real opponent who calls meanwhile plays the match.
TEST_F(NetMatchProgramTest, StrangersBeforeTheHandshakeNeitherEndNorBlockTheHost) {
    const int port = FreePort();
    auto hosting = Start("host", {"--host=" + std::to_string(port)});
    auto stranger = [port](bool garbage) {
        return std::async(std::launch::async, [port, garbage] {
            ENetHost* client = enet_host_create(nullptr, 1, 1, 0, 0);
            ENetPeer* peer = CallHost(client, port);
            bool dropped = false;
            if (peer && garbage) {
                const char junk[] = "\x02\xff\xff junk";
                enet_peer_send(peer, 0,
                               enet_packet_create(junk, sizeof junk, ENET_PACKET_FLAG_RELIABLE));
            }
            // Listens for up to 8 s, answering pings, until the host lets go of it.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(8);
            ENetEvent event;
            while (peer && !dropped && std::chrono::steady_clock::now() < until) {
                if (enet_host_service(client, &event, 50) <= 0) continue;
                if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
                if (event.type == ENET_EVENT_TYPE_DISCONNECT) dropped = true;
            }
            enet_host_destroy(client);
            return dropped;
        });
    };
    ASSERT_EQ(enet_initialize(), 0);
    auto noisy = stranger(true);
    auto silent = stranger(false);
    sleep(6);  // the silent caller's five seconds run out first
    const ProgramRun j = Start("joiner", {"--join=127.0.0.1:" + std::to_string(port)}).get();
    EXPECT_TRUE(noisy.get()) << "the garbage sender was dropped";
    EXPECT_TRUE(silent.get()) << "the silent caller was dropped";
    const ProgramRun h = hosting.get();
    enet_deinitialize();
    EXPECT_EQ(h.status, 0) << h.err;
    EXPECT_EQ(h.out, expected_) << h.err;
    EXPECT_EQ(j.out, expected_) << j.err;
    EXPECT_NE(h.err.find("was turned away (a bad message"), std::string::npos) << h.err;
    EXPECT_NE(h.err.find("was turned away (no handshake within 5 s)"), std::string::npos) << h.err;
}

TEST_F(NetMatchProgramTest, JoiningWhereNobodyHostsEndsWithTheAddress) {
    const int port = FreePort();
    const ProgramRun j = Start("joiner", {"--join=127.0.0.1:" + std::to_string(port)}).get();
    EXPECT_EQ(j.status, 1);
    EXPECT_EQ(j.out, "");
    EXPECT_NE(j.err.find("valdren: cannot reach 127.0.0.1 port " + std::to_string(port) + "\n"),
              std::string::npos)
        << j.err;
}

TEST_F(NetMatchProgramTest, AHostTakesOneOpponentAndTurnsAThirdGameAway) {
    const int port = FreePort();
    const std::string join = "--join=127.0.0.1:" + std::to_string(port);
    auto hosting = Start("host", {"--host=" + std::to_string(port)});
    auto joining = Start("joiner", {join});
    sleep(1);
    const ProgramRun third = Start("third", {join}).get();
    const ProgramRun h = hosting.get(), j = joining.get();
    EXPECT_EQ(third.status, 1);
    EXPECT_NE(third.err.find("the other game closed the connection before the match began"),
              std::string::npos)
        << third.err;
    EXPECT_EQ(h.out, expected_) << h.err;
    EXPECT_EQ(j.out, expected_) << j.err;
}

// What each misbehaviour of the relay must leave on the two sides.
struct Spoiled {
    const char* action;
    int at;  // the host's input it strikes
    const char* joinerSays;
    const char* hostSays;
};

void PrintTo(const Spoiled& s, std::ostream* os) {
    *os << s.action << " at input " << s.at;
}

class SpoiledRelayTest : public NetMatchProgramTest,
                         public ::testing::WithParamInterface<Spoiled> {};

TEST_P(SpoiledRelayTest, EndsTheMatchOnBothSidesWithTheReason) {
    const Spoiled& c = GetParam();
    const Pair p = Play(0, c.action, c.at);
    EXPECT_EQ(p.joiner.status, 1) << p.joiner.err;
    EXPECT_EQ(p.host.status, 1) << p.host.err;
    EXPECT_NE(p.joiner.err.find(c.joinerSays), std::string::npos) << p.joiner.err;
    EXPECT_NE(p.host.err.find(c.hostSays), std::string::npos) << p.host.err;
    EXPECT_EQ(p.joiner.out, "");
    EXPECT_EQ(p.host.out, "");
}

constexpr const char* kLost = "; the match is kept in ";
constexpr const char* kRefused = "the other game refused a message from this one";
constexpr const char* kDisagree = "the two games disagree about the match";

INSTANTIATE_TEST_SUITE_P(
    Relay, SpoiledRelayTest,
    ::testing::Values(Spoiled{"close", 30, kLost, kLost},
                      Spoiled{"freeze", 30, "the connection to the other player was lost",
                              "the connection to the other player was lost"},
                      Spoiled{"garbage", 10, "the other game sent a bad message", kRefused},
                      Spoiled{"oversized", 10, "more than 2048", kRefused},
                      Spoiled{"repeat", 10, "input for frame 10 after one for frame 10", kRefused},
                      Spoiled{"reorder", 10, "input for frame 10 after one for frame 11", kRefused},
                      Spoiled{"alter", 3, kDisagree, kDisagree}),
    [](const ::testing::TestParamInfo<Spoiled>& info) { return std::string(info.param.action); });

TEST_F(NetMatchProgramTest, TheSurvivorOfALostConnectionCanGoOnAlone) {
    const Pair p = Play(0, "close", 60);
    // The message names the record, which --continue=FILE resumes whatever records came later.
    const std::string record = Record("joiner");
    ASSERT_NE(record, "");
    EXPECT_NE(p.joiner.err.find("; the match is kept in " + record +
                                "; resume it alone with --continue=" + record + "\n"),
              std::string::npos)
        << p.joiner.err;
    // The joiner's record holds the frames it played; it is no longer held by a game, and it
    // plays back to a state of the first turn.
    EXPECT_FALSE(RecordInUse(record));
    const ProgramRun replay =
        RunProgramIn(TestDirectory(), std::string(VALDREN_GAME_DIR) + "/valdren",
                     {"--data", TestDirectory() + "/joiner", "--replay", record, "--headless"});
    EXPECT_EQ(replay.status, 0) << replay.err;
    EXPECT_EQ(replay.out.rfind("state ", 0), 0u) << replay.out;
    EXPECT_NE(replay.out.find(", turn 1, frame "), std::string::npos) << replay.out;
}

// A match lost before anybody acted on the map has no record (one is made at the first
// action): the survivor is not sent to --continue, which would resume an older match.
TEST_F(NetMatchProgramTest, AMatchLostBeforeAnyoneActedIsNotOfferedForResuming) {
    const fs::path matches = fs::path(TestDirectory()) / "host/state/valdren/matches";
    fs::create_directories(matches);
    const fs::path older = matches / fs::path(script_).filename();
    fs::copy_file(script_, older);
    const int port = FreePort();
    // The host in its window, where nobody presses a key: the help screen stays up.
    auto hosting = Start("host", {"--host=" + std::to_string(port)}, false);
    ASSERT_EQ(enet_initialize(), 0);
    JoinAndLeave(port, 30, [](int64_t) { return std::vector<std::string>{}; });
    enet_deinitialize();
    const ProgramRun h = hosting.get();
    EXPECT_EQ(h.status, 1) << h.err;
    EXPECT_NE(h.err.find("valdren: the connection to the other player was lost at frame "),
              std::string::npos)
        << h.err;
    EXPECT_NE(h.err.find("; no record was made, as nobody had acted on the map yet\n"),
              std::string::npos)
        << h.err;
    EXPECT_EQ(h.err.find("--continue"), std::string::npos) << h.err;
    EXPECT_EQ(LatestRecord(matches.string()), older.string()) << "no record of its own";
}

// However it says goodbye, a game that leaves is reported at once: a goodbye that names frames
// it cannot have played (which would have the host wait for them for ever) is a bad message,
// and so is anything after a goodbye; an honest goodbye ends the match where it says.
struct Goodbye {
    const char* what;
    std::vector<std::string> (*messages)(int64_t seen);
    int status;
    const char* hostSays;
};

void PrintTo(const Goodbye& g, std::ostream* os) {
    *os << g.what;
}

class GoodbyeTest : public NetMatchProgramTest, public ::testing::WithParamInterface<Goodbye> {};

TEST_P(GoodbyeTest, TheHostReportsAGameThatLeftAtOnce) {
    const Goodbye& g = GetParam();
    const int port = FreePort();
    auto hosting = Start("host", {"--host=" + std::to_string(port)}, true, 30);
    ASSERT_EQ(enet_initialize(), 0);
    const auto left = JoinAndLeave(port, 10, g.messages);
    enet_deinitialize();
    const ProgramRun h = hosting.get();
    const auto reported = std::chrono::steady_clock::now();
    EXPECT_EQ(h.status, g.status) << h.err;
    EXPECT_NE(h.err.find(g.hostSays), std::string::npos) << h.err;
    if (g.status == 0) {
        EXPECT_EQ(h.out.rfind("state ", 0), 0u) << h.out;
    }
    // A lost connection counts after 5 s of silence; nothing here needs to wait even for that.
    EXPECT_LT(reported - left, std::chrono::seconds(5)) << h.err;
}

INSTANTIATE_TEST_SUITE_P(
    Leaving, GoodbyeTest,
    ::testing::Values(
        Goodbye{"BeyondAMatch",
                [](int64_t) {
                    return std::vector<std::string>{
                        NetEncoder::Bye(BYE_SCRIPT_DONE, NET_MAX_FRAME)};
                },
                1,
                "the other game sent a bad message (a goodbye after 5184000 frames, when it can "
                "have played at most "},
        Goodbye{"AheadOfThePlay",
                [](int64_t seen) {
                    return std::vector<std::string>{NetEncoder::Bye(BYE_SCRIPT_DONE, seen + 600)};
                },
                1, "the other game sent a bad message (a goodbye after "},
        Goodbye{"TwoGoodbyes",
                [](int64_t seen) {
                    return std::vector<std::string>{
                        NetEncoder::Bye(BYE_SCRIPT_DONE, seen),
                        NetEncoder::Bye(BYE_SCRIPT_DONE, NET_MAX_FRAME)};
                },
                1, "the other game sent a bad message (a message after the goodbye)"},
        Goodbye{"QuitAheadOfThePlay",
                [](int64_t seen) {
                    return std::vector<std::string>{NetEncoder::Bye(BYE_QUIT, seen + 600)};
                },
                1, "the other game sent a bad message (a goodbye after "},
        Goodbye{
            "Quit",
            [](int64_t seen) { return std::vector<std::string>{NetEncoder::Bye(BYE_QUIT, seen)}; },
            1, "the other player left the match at frame "},
        Goodbye{"ScriptDone",
                [](int64_t seen) {
                    return std::vector<std::string>{NetEncoder::Bye(BYE_SCRIPT_DONE, seen)};
                },
                0, "the match begins"},
        Goodbye{"NoGoodbye", [](int64_t) { return std::vector<std::string>{}; }, 1,
                "the connection to the other player was lost at frame "}),
    [](const ::testing::TestParamInfo<Goodbye>& info) { return std::string(info.param.what); });

}  // namespace

// --- Through a relay: the same match between games that meet by a match code -------------------

namespace {

// A TCP port free right now (the relay binds it a moment later).
int FreeTcpPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    close(fd);
    return ntohs(address.sin_port);
}

// The code a game printed ("Match code: XXXX-XXXX"); empty when it has not yet.
std::string CodeIn(const std::string& err) {
    const std::string mark = "Match code: ";
    const size_t at = err.find(mark);
    if (at == std::string::npos || err.size() < at + mark.size() + 9) return {};
    return err.substr(at + mark.size(), 9);
}

}  // namespace

class RelayMatchTest : public NetMatchProgramTest {
  protected:
    void SetUp() override {
        NetMatchProgramTest::SetUp();
        records_ = TestDirectory() + "/relay-records";
        fs::remove_all(records_);
        fs::create_directories(records_);
        port_ = FreeTcpPort();
        url_ = "ws://127.0.0.1:" + std::to_string(port_);
        relay_ = std::async(std::launch::async, [this] {
            return RunProgramUntil(
                TestDirectory(), VALDREN_RELAY,
                {"--port", std::to_string(port_), "--records", records_}, {},
                [this](const ProgramRun&) { return stopRelay_.load(); }, 120);
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // until it listens
    }
    void TearDown() override {
        stopRelay_ = true;
        relayRun_ = relay_.get();
        EXPECT_EQ(relayRun_.status, 0) << relayRun_.err;
        NetMatchProgramTest::TearDown();
    }

    // Creates a match through the relay (or waits for a quick one: `how`); the code it shows
    // comes out of `code` as soon as it is shown.
    std::future<ProgramRun> Create(const std::string& side, std::promise<std::string>* code,
                                   std::vector<std::string> more = {},
                                   const std::string& how = "--create") {
        const std::string folder = TestDirectory() + "/" + side;
        std::vector<std::string> args = {"--data",   folder,  "--relay=" + url_, how,
                                         "--script", script_, "--headless"};
        args.insert(args.end(), more.begin(), more.end());
        return std::async(std::launch::async, [=] {
            bool told = false;
            return RunProgramUntil(
                folder, std::string(VALDREN_GAME_DIR) + "/valdren", args, Environment(folder),
                [&](const ProgramRun& so_far) {
                    if (!told && !CodeIn(so_far.err).empty()) {
                        told = true;
                        code->set_value(CodeIn(so_far.err));
                    }
                    return false;
                },
                60);
        });
    }

    ProgramRun Run(const std::string& side, std::vector<std::string> args, int timeout = 60) {
        const std::string folder = TestDirectory() + "/" + side;
        args.insert(args.begin(), {"--data", folder, "--relay=" + url_});
        return RunProgramIn(folder, std::string(VALDREN_GAME_DIR) + "/valdren", args,
                            Environment(folder), timeout);
    }

    static std::vector<std::string> Environment(const std::string& folder) {
        return {"HOME=" + folder, "XDG_STATE_HOME=" + folder + "/state",
                "XDG_CONFIG_HOME=" + folder + "/config", "SDL_VIDEODRIVER=dummy",
                "SDL_AUDIODRIVER=dummy"};
    }

    struct Played {
        ProgramRun host, joiner, watcher;
    };
    // A match created (with `more`), joined by its code, and watched from soon after its
    // start; each program's run, checked to have ended well.
    Played CreateJoinAndWatch(const std::vector<std::string>& more = {}) {
        std::promise<std::string> code;
        auto creating = Create("host", &code, more);
        auto shown = code.get_future();
        Played played;
        if (shown.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            ADD_FAILURE() << "the creating game showed no code";
            played.host = creating.get();
            return played;
        }
        const std::string matchCode = shown.get();
        auto joining = std::async(std::launch::async, [&] {
            return Run("joiner", {"--join=" + matchCode, "--script", script_, "--headless"});
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // into the match
        played.watcher = Run("third", {"--watch=" + matchCode, "--headless"});
        played.host = creating.get();
        played.joiner = joining.get();
        EXPECT_EQ(played.host.status, 0) << played.host.err;
        EXPECT_EQ(played.joiner.status, 0) << played.joiner.err;
        EXPECT_EQ(played.watcher.status, 0) << played.watcher.err;
        return played;
    }

    // The relay's one kept record, played back headless in `side`'s game folder: its output.
    std::string ReplayKeptRecord(const std::string& side) {
        stopRelay_ = true;
        std::vector<fs::path> kept;
        for (const auto& entry : fs::directory_iterator(records_)) kept.push_back(entry.path());
        if (kept.size() != 1u) {
            ADD_FAILURE() << "the relay kept " << kept.size() << " records, not 1";
            return {};
        }
        const ProgramRun replay = RunProgramIn(
            TestDirectory(), std::string(VALDREN_GAME_DIR) + "/valdren",
            {"--data", TestDirectory() + "/" + side, "--replay", kept[0], "--headless"});
        EXPECT_EQ(replay.status, 0) << replay.err;
        return replay.out;
    }

    std::string records_, url_;
    int port_ = 0;
    std::atomic<bool> stopRelay_{false};
    std::future<ProgramRun> relay_;
    ProgramRun relayRun_;
};

TEST_F(RelayMatchTest, TwoGamesAndAWatcherPlayTheScriptedMatchToTheSameState) {
    const Played played = CreateJoinAndWatch();
    const ProgramRun &h = played.host, &j = played.joiner, &w = played.watcher;
    EXPECT_EQ(h.out, expected_);
    EXPECT_EQ(j.out, expected_);
    EXPECT_EQ(w.out, expected_) << "the watcher saw another match";
    EXPECT_NE(h.err.find("you play Friendly"), std::string::npos) << h.err;
    EXPECT_NE(j.err.find("you play Enemy"), std::string::npos) << j.err;
    // The relay's address given once is kept for the next time.
    std::ifstream settings(TestDirectory() + "/host/config/valdren/settings.ini");
    const std::string settingsText((std::istreambuf_iterator<char>(settings)), {});
    EXPECT_NE(settingsText.find("\nrelay=" + url_ + "\n"), std::string::npos) << settingsText;
    // The relay kept the match's record, which plays back to the same state.
    EXPECT_EQ(ReplayKeptRecord("host"), expected_);
}

TEST_F(RelayMatchTest, APlayerWhoseGameDiesComesBackAndTheMatchFinishes) {
    std::promise<std::string> code;
    auto creating = Create("host", &code);
    auto shown = code.get_future();
    ASSERT_EQ(shown.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    const std::string matchCode = shown.get();
    const std::string folder = TestDirectory() + "/joiner";
    const std::vector<std::string> joining = {"--join=" + matchCode, "--script", script_,
                                              "--headless"};
    // Killed in the middle of the match, as a crash or a pulled plug would: no goodbye.
    std::vector<std::string> killed = {
        "-s",   "KILL",           "2", std::string(VALDREN_GAME_DIR) + "/valdren", "--data",
        folder, "--relay=" + url_};
    killed.insert(killed.end(), joining.begin(), joining.end());
    const ProgramRun first =
        RunProgramIn(folder, "/usr/bin/timeout", killed, Environment(folder), 30);
    ASSERT_EQ(first.status, 128 + 9) << "the joiner finished before it was killed: " << first.err;
    ASSERT_NE(first.err.find("you play Enemy"), std::string::npos) << first.err;
    // The same command again: the side token kept in the state folder seats it where it was.
    const ProgramRun again = Run("joiner", joining);
    const ProgramRun h = creating.get();
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(h.status, 0) << h.err;
    EXPECT_NE(again.err.find("back in the match where it was"), std::string::npos) << again.err;
    EXPECT_NE(h.err.find("waiting for the other player to come back"), std::string::npos) << h.err;
    EXPECT_NE(h.err.find("the other player is back"), std::string::npos) << h.err;
    EXPECT_EQ(h.out, expected_);
    EXPECT_EQ(again.out, expected_);
}

// The creator's scenario reaches the other player and a watcher through the relay, and the
// relay's record holds it.
TEST_F(RelayMatchTest, TheCreatorsScenarioReachesThePlayerAndTheWatcher) {
    const Played played = CreateJoinAndWatch({"--scenario=" + HostScenario()});
    const ProgramRun &h = played.host, &j = played.joiner, &w = played.watcher;
    EXPECT_NE(h.out.find(" hp 60 "), std::string::npos) << h.out;
    EXPECT_EQ(j.out, h.out);
    EXPECT_EQ(w.out, h.out) << "the watcher saw another match";
    EXPECT_EQ(ReplayKeptRecord("third"), h.out);
}

TEST_F(RelayMatchTest, QuickPairsTwoGamesThatWaitWithTheSameData) {
    std::promise<std::string> code;
    auto first = Create("host", &code, {}, "--quick");
    auto shown = code.get_future();
    ASSERT_EQ(shown.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    const ProgramRun second = Run("joiner", {"--quick", "--script", script_, "--headless"});
    const ProgramRun h = first.get();
    EXPECT_EQ(h.status, 0) << h.err;
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(h.out, expected_);
    EXPECT_EQ(second.out, expected_);
    EXPECT_NE(second.err.find("Match code: " + shown.get()), std::string::npos) << second.err;
    EXPECT_NE(second.err.find("you play Enemy"), std::string::npos) << second.err;
}
