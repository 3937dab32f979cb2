// The network messages: what one game writes the other reads back the same, and everything a
// hostile or broken peer could send is refused with a reason instead of reaching the game.
#include "net_messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scenario_folder.h"
#include "terrain.h"

namespace {

// Builds the hello that the tests start from. The role is the only thing that varies, so a host's
// and a joiner's hello fit each other until a test changes a field. Protocol and record format
// keep their defaults. The paths are written with backslashes, while the texts expected from
// HelloDifference show them with forward slashes.
NetHello Hello(NetRole role) {
    NetHello hello;
    hello.role = role;
    hello.gameVersion = "1.1.0";
    hello.files = {{"maps\\boommap.txt", 900, 0x1234}, {"chars\\boomenemy.txt", 400, 0x5678}};
    return hello;
}

// A decoder past the handshake.
NetDecoder Greeted() {
    NetDecoder decoder;
    NetMessage m;
    std::string error;
    // EXPECT and not ASSERT, because a fatal gtest check returns without a value and so cannot
    // stand in a function that returns a decoder. Duel checks its problems the same way.
    EXPECT_TRUE(decoder.Decode(NetEncoder::Hello(Hello(ROLE_HOST)), &m, &error)) << error;
    return decoder;
}

bool SameInput(const FrameInput& a, const FrameInput& b) { return a == b; }

// One encoder and one decoder serve all the messages in order. An input is sent as its changes
// against the one before, so both ends must see the same sequence, and a fresh decoder halfway
// would rebuild other keys.
TEST(NetMessagesTest, WhatIsSentIsReadBackTheSame) {
    NetDecoder decoder;
    NetMessage m;
    std::string error;
    ASSERT_TRUE(decoder.Decode(NetEncoder::Hello(Hello(ROLE_JOINER)), &m, &error)) << error;
    EXPECT_EQ(m.kind, NET_HELLO);
    EXPECT_EQ(m.hello.role, ROLE_JOINER);
    EXPECT_EQ(m.hello.gameVersion, "1.1.0");
    EXPECT_EQ(m.hello.files, Hello(ROLE_HOST).files);

    // Frames as a player gives them: a key held over several frames, the pointer.
    std::vector<FrameInput> frames(6);
    // Enter goes down in frame 1, stays down in frame 2 and is up again in frame 3, so a press, a
    // frame without changes and a release all pass through the encoder. Frame 5 is left at its
    // defaults, which lets go of everything frame 4 set.
    frames[1].keys[13] = 1;
    frames[2].keys[13] = 1;
    // 719 is the largest value taken for this coordinate: the test of bad messages sends 720 in
    // its place and expects a refusal. The -1, -1 of frame 4 must pass as well.
    frames[3].pointer = {1, 719, 0, 1, 0};
    frames[4].keys[255] = 1;
    frames[4].keys[0] = 1;
    frames[4].pointer = {0, -1, -1, 0, 1};
    NetEncoder encoder;
    size_t unchanged = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        // Gives frames 10, 13, 16 and so on up to 25. Numbers have to rise from one input to the
        // next, but gaps are allowed.
        const int64_t frame = 10 + static_cast<int64_t>(i) * 3;  // the other side's frames between
        const std::string bytes = encoder.Input(frame, frames[i]);
        // The first frame equals the empty input the encoder starts from, so its size is that of a
        // message with no changes in it.
        if (i == 0) unchanged = bytes.size();
        ASSERT_TRUE(decoder.Decode(bytes, &m, &error)) << i << ": " << error;
        EXPECT_EQ(m.kind, NET_INPUT);
        EXPECT_EQ(m.frame, frame);
        EXPECT_TRUE(SameInput(m.input, frames[i])) << i;
    }
    EXPECT_LE(unchanged, 3u) << "a frame without changes costs its number and one byte";

    // The digits of the hash all differ, so a swapped or lost byte would show in the comparison.
    ASSERT_TRUE(decoder.Decode(NetEncoder::Hash(40, 0xFEDCBA9876543210ull), &m, &error)) << error;
    EXPECT_EQ(m.kind, NET_HASH);
    EXPECT_EQ(m.frame, 40);
    EXPECT_EQ(m.hash, 0xFEDCBA9876543210ull);
    // A goodbye carries the number of frames played, not the last frame: after the hash for frame
    // 40 it must say at least 41.
    ASSERT_TRUE(decoder.Decode(NetEncoder::Bye(BYE_DISAGREE, 41), &m, &error)) << error;
    EXPECT_EQ(m.kind, NET_BYE);
    EXPECT_EQ(m.reason, BYE_DISAGREE);
    EXPECT_EQ(m.frame, 41);
}

// Each case feeds a new decoder the messages that lead up to the fault, which must be accepted,
// and then the faulty one, which must be refused for the stated reason and no other.
TEST(NetMessagesTest, BadMessagesAreRefusedWithTheReason) {
    const std::string hello = NetEncoder::Hello(Hello(ROLE_HOST));
    NetEncoder encoder;
    FrameInput enter;
    enter.keys[13] = 1;
    const std::string input5 = encoder.Input(5, enter);
    // A new encoder has sent nothing yet, so Enter counts as a change and its state is the last
    // byte of the message. Overwriting that byte with 2 spoils the state alone.
    std::string badKey = NetEncoder().Input(6, enter);
    badKey.back() = 2;
    // Reads as kind 2, frame 6, key changes, two of them: key 13 down, then key 13 up. The length
    // is given because the bytes hold a zero, at which a plain C string would end.
    const std::string twice = std::string("\x02\x06\x01\x02\x0d\x01\x0d\x00", 8);
    // The coordinate is sent low byte first: d0 02 is 0x02d0, or 720, one past the last value
    // allowed.
    std::string offPicture = std::string("\x02\x06\x03\x01", 4) + std::string("\xd0\x02\x05\x00\x00\x00", 6);
    std::string printable = hello;
    // The position is counted by hand past the kind byte, the magic and the short fields after it.
    // A field added before the version would move it.
    printable[1 + NET_MAGIC.size() + 3 + 1] = '\n';  // inside the game version
    std::string otherMagic = hello;
    otherMagic[1] = 'X';

    // The reason is only a part of the expected error. In the goodbye cases the number is a count:
    // once frame 5 was sent, 5 frames are too few and 6 are enough, as the second bye case shows
    // by having 6 accepted first. A hash counts like an input, so 7 frames do not fit a hash for
    // frame 9. The overlong number has ten bytes that each announce another, more than 64 bits
    // need at seven bits a byte.
    const struct {
        const char* what;
        std::vector<std::string> before;  // accepted first
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"nothing", {}, "", "an empty message"},
        {"huge", {hello}, std::string(NET_MAX_MESSAGE + 1, '\x02'), "more than 2048"},
        {"unknown kind", {hello}, "\x09", "unknown kind 9"},
        {"input first", {}, input5, "before the handshake"},
        {"hash first", {}, NetEncoder::Hash(3, 1), "before the handshake"},
        {"second hello", {hello}, hello, "a second handshake"},
        {"not a game", {}, otherMagic, "not a Valdren game"},
        {"hello cut", {}, hello.substr(0, hello.size() - 3), "cut short"},
        {"hello longer", {}, NetEncoder::Hello(Hello(ROLE_JOINER)) + "x", "bytes left over"},
        {"line break", {}, printable, "not printable"},
        {"repeated frame", {hello, input5}, input5, "input for frame 5 after one for frame 5"},
        {"frame back", {hello, input5}, NetEncoder().Input(4, enter), "after one for frame 5"},
        {"beyond a match", {hello}, NetEncoder().Input(NET_MAX_FRAME + 1, enter), "beyond the length"},
        {"overlong number", {hello}, std::string("\x02") + std::string(10, '\xff') + "\x01",
         "number is too long"},
        {"key state 2", {hello}, badKey, "key state out of range"},
        {"key twice", {hello}, twice, "changed twice"},
        {"unknown change", {hello}, std::string("\x02\x06\x08", 3), "unknown change"},
        {"changes out of order", {hello}, std::string("\x02\x06\x03\x00\xff\xff\xff\xff\x00\x00\x01\x01\x0d\x01", 14),
         "out of order"},
        {"no keys", {hello}, std::string("\x02\x06\x01\x00", 4), "key count out of range"},
        {"typed count", {hello}, std::string("\x02\x06\x02\xe9\x07", 5), "typed count out of range"},
        {"pointer off", {hello}, offPicture, "pointer state out of range"},
        {"hash repeated", {hello, NetEncoder::Hash(9, 1)}, NetEncoder::Hash(9, 1),
         "state hash for frame 9 after one for frame 9"},
        {"hash cut", {hello}, NetEncoder::Hash(9, 1).substr(0, 5), "cut short"},
        {"bye reason", {hello}, std::string("\x04\x07\x00", 3), "unknown reason"},
        {"bye before its input", {hello, input5}, NetEncoder::Bye(BYE_SCRIPT_DONE, 5),
         "a goodbye after 5 frames, though frame 5 was sent"},
        {"bye before its hash", {hello, input5, NetEncoder::Hash(9, 1)}, NetEncoder::Bye(BYE_QUIT, 7),
         "a goodbye after 7 frames, though frame 9 was sent"},
        {"bye beyond a match", {hello}, NetEncoder::Bye(BYE_QUIT, NET_MAX_FRAME + 1), "beyond the length"},
        {"input after bye", {hello, NetEncoder::Bye(BYE_QUIT, 0)}, input5, "a message after the goodbye"},
        {"second bye", {hello, input5, NetEncoder::Bye(BYE_SCRIPT_DONE, 6)},
         NetEncoder::Bye(BYE_SCRIPT_DONE, 9), "a message after the goodbye"},
    };
    for (const auto& c : cases) {
        // The decoder remembers the handshake, the last input, the last hash and the goodbye, so
        // sharing one would let a case change the outcome of the next.
        NetDecoder decoder;
        NetMessage m;
        std::string error;
        // If a leading message is refused, the decoder is not in the state the case is about, so
        // the test stops here.
        for (const std::string& b : c.before) ASSERT_TRUE(decoder.Decode(b, &m, &error)) << c.what << error;
        EXPECT_FALSE(decoder.Decode(c.bytes, &m, &error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        // Errors stay on one line even when the peer's own text holds a line break, as the spoiled
        // version does.
        EXPECT_EQ(error.find('\n'), std::string::npos) << c.what;
    }
}

TEST(NetMessagesTest, ARefusedInputLeavesTheSendersInputAsItWas) {
    NetDecoder decoder = Greeted();
    NetMessage m;
    std::string error;
    NetEncoder encoder;
    FrameInput held;
    held.keys[40] = 1;
    // Sets the input that both sides measure the next changes against: key 40 held.
    ASSERT_TRUE(decoder.Decode(encoder.Input(1, held), &m, &error));
    // Changes Enter, then a bad pointer: nothing of it may stick.
    const std::string bad =
        std::string("\x02\x02\x01\x01\x0d\x01\x03\x01\xff\x7f\x00\x00\x00\x00", 14);
    ASSERT_FALSE(decoder.Decode(bad, &m, &error));
    // The encoder never sent frame 2, so it writes frame 3 as unchanged since frame 1. Had the
    // refused message left Enter down in the decoder, key 13 would show up in this input.
    ASSERT_TRUE(decoder.Decode(encoder.Input(3, held), &m, &error)) << error;
    EXPECT_TRUE(SameInput(m.input, held));
}

// A scenario a host could send: two against one on open grass.
Scenario Duel(const std::string& name) {
    ScenarioTexts texts;
    // One number for each cell, all of them 0, which is open grass.
    for (int i = 0; i < MAP_CELLS; ++i) texts.map += "0 ";
    // A roster line begins with the column and row of the character. Vorn's 12 5 below is the
    // Cell(12, 5) that a later test puts under water.
    texts.rosters[FRIENDLY] =
        "2 5 Rowan knight_blue Paladin 120 6 38 18 6 4 1 4\n"
        "1 5 Pip archer_blue Scout 80 0 34 8 8 4 3 0\n";
    texts.rosters[ENEMY] = "12 5 Vorn knight_red Warlord 120 6 38 18 6 4 1 4\n";
    texts.ini = "title=Two against one\n";
    Scenario s;
    std::vector<ScenarioProblem> problems;
    ReadScenarioTexts(name, "", texts, &s, &problems);
    EXPECT_TRUE(problems.empty());
    return s;
}

// The host's choice travels in its hello and is read back whole; the plain start adds not a
// byte to the hello, so it stays what it was.
TEST(NetMessagesTest, TheHostsChoiceTravelsInItsHello) {
    NetHello host = Hello(ROLE_HOST);
    // Encoded before the choice is set, to have the bytes of a hello without one.
    const std::string plain = NetEncoder::Hello(host);
    // The start counts from 0 through the scenarios both games have and then the added ones. One
    // added scenario makes a list of 3, as the refusal "scenario 4 of 3" shows, so the two added
    // here make 4 and start 3 is the last, "rematch".
    host.choice.start = 3;
    host.choice.aids = true;
    host.choice.added = {Duel("duel"), Duel("rematch")};
    NetDecoder decoder;
    NetMessage m;
    std::string error;
    const std::string chosen = NetEncoder::Hello(host);
    // The choice is appended after the rest of the hello, so the plain bytes must be an unchanged
    // prefix.
    EXPECT_EQ(chosen.substr(0, plain.size()), plain);
    ASSERT_TRUE(decoder.Decode(chosen, &m, &error)) << error;
    EXPECT_TRUE(m.hello.choice.aids);
    EXPECT_EQ(m.hello.choice.start, 3);
    // Stops the test on a wrong count, since the lines below index into the list.
    ASSERT_EQ(m.hello.choice.added.size(), 2u);
    EXPECT_EQ(m.hello.choice.added[1].name, "rematch");
    EXPECT_EQ(m.hello.choice.added[0].title, "Two against one");
    EXPECT_EQ(m.hello.choice.added[0].sideSize[FRIENDLY], 2);
    EXPECT_EQ(m.hello.choice.added[0].characters[ENEMY][0].unit,
              host.choice.added[0].characters[ENEMY][0].unit);
    // A joiner chooses nothing: its choice is not sent.
    NetHello joiner = Hello(ROLE_JOINER);
    joiner.choice = host.choice;
    EXPECT_EQ(NetEncoder::Hello(joiner), NetEncoder::Hello(Hello(ROLE_JOINER)));
    // The most a host sends fits the handshake's bound.
    host.choice.added.assign(NET_MAX_SCENARIOS, Duel("duel"));
    EXPECT_LE(NetEncoder::Hello(host).size(), NET_MAX_HELLO);
}

// A choice is outside input like a folder: a scenario that cannot be played, a start past the
// list, more scenarios than the bound, are refused with the reason.
TEST(NetMessagesTest, AChoiceThatCannotBePlayedIsRefused) {
    const std::string plain = NetEncoder::Hello(Hello(ROLE_HOST));
    // Writes a choice by hand behind a plain hello, because the encoder would not produce these.
    // The count is passed apart from the scenarios, so that it can promise more than follow.
    auto choice = [&](uint8_t aids, uint64_t start, uint64_t count,
                      const std::vector<Scenario>& s) {
        std::string out = plain;
        bytes::PutU8(aids, &out);
        bytes::PutVarint(start, &out);
        bytes::PutVarint(count, &out);
        for (const Scenario& one : s) PutScenario(one, &out);
        return out;
    };
    Scenario wet = Duel("wet");
    // Changed after Duel has read the scenario without problems, so the fault first meets a check
    // in the decoder.
    wet.terrain[Cell(12, 5)] = WATER;  // under Vorn
    Scenario cut = Duel("cut");
    // The plain start has one form only, no choice at all, so one written out as zeros is refused.
    // The case of 17 scenarios sends none of them: the count must be refused before any scenario
    // is read, or the error would be "cut short".
    const struct {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"aids 2", choice(2, 0, 0, {}), "an unknown aids setting"},
        {"plain", choice(0, 0, 0, {}), "a choice of the plain start"},
        {"start past the list", choice(0, 3, 1, {Duel("a")}), "a start on scenario 4 of 3"},
        {"too many", choice(0, 2, NET_MAX_SCENARIOS + 1, {}), "17 scenarios, more than 16"},
        {"unplayable", choice(0, 2, 1, {wet}), "scenario wet cannot be played: "},
        {"fewer than said", choice(1, 2, 2, {Duel("a")}), "cut short"},
        {"too long", std::string(NET_MAX_HELLO + 1, '\x01'), "more than"},
    };
    for (const auto& c : cases) {
        NetDecoder decoder;
        NetMessage m;
        std::string error;
        EXPECT_FALSE(decoder.Decode(c.bytes, &m, &error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
}

// HelloDifference takes this game's hello first and the other's second, and returns an empty text
// when the two can play together.
TEST(NetMessagesTest, TheHandshakeNamesWhatDiffers) {
    const NetHello host = Hello(ROLE_HOST);
    NetHello other = Hello(ROLE_JOINER);
    EXPECT_EQ(HelloDifference(host, other), "");

    // Each change spoils one field of a joiner's hello that otherwise fits, so the text can only
    // come from that field. The lambdas capture nothing, which lets them convert to plain function
    // pointers.
    const struct {
        const char* what;
        void (*change)(NetHello&);
        const char* difference;
    } cases[] = {
        {"protocol", [](NetHello& h) { h.protocol = 9; },
         "the other game speaks network protocol 9, this one 2"},
        {"roles", [](NetHello& h) { h.role = ROLE_HOST; }, "both games are hosting"},
        {"version", [](NetHello& h) { h.gameVersion = "1.0.0"; },
         "the other game is Valdren 1.0.0, this one Valdren 1.1.0"},
        {"format", [](NetHello& h) { h.recordFormat = 1; },
         "the other game keeps match records of format 1, this one of format 3"},
        {"map", [](NetHello& h) { h.files[0].hash = 0x99; },
         "maps/boommap.txt differs between the two games (hash 0000000000000099 there, "
         "0000000000001234 here)"},
        {"missing", [](NetHello& h) { h.files.pop_back(); },
         "the other game does not read chars/boomenemy.txt"},
        {"extra", [](NetHello& h) { h.files.push_back({"maps\\extra.txt", 1, 1}); },
         "the other game reads other data files"},
    };
    for (const auto& c : cases) {
        NetHello changed = Hello(ROLE_JOINER);
        c.change(changed);
        // Compares the whole text, unlike the refusals above, since this is the full explanation
        // of why the games do not fit.
        EXPECT_EQ(HelloDifference(host, changed), c.difference) << c.what;
    }

    // A later protocol is named as such even when the rest of its hello cannot be read here.
    std::string later = NetEncoder::Hello(host);
    // The protocol number is the byte right after the kind and the magic. It has to keep that
    // place in later protocols, or this game could not name them.
    later[1 + NET_MAGIC.size()] = 3;
    // In a hello of this protocol, extra bytes are refused as left over. Here they must not
    // matter, as the decoder cannot know what a later protocol puts there.
    later += "whatever a later protocol says";
    NetDecoder decoder;
    NetMessage m;
    std::string error;
    ASSERT_TRUE(decoder.Decode(later, &m, &error)) << error;
    // The protocol has to be compared before the other fields, since it is the only one that can
    // be relied on in such a hello.
    EXPECT_EQ(HelloDifference(host, m.hello), "the other game speaks network protocol 3, this one 2");
}

}  // namespace
