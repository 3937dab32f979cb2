/*
 * Pairs two games into a match, passes input and state hashes between them and to watchers, and
 * ends the match when it is over, broken or abandoned. Handle takes each transport event; a
 * connection's first message goes to Open, which places it by Create, Join or Watch, and a
 * player's later ones go through Play. What must last sits in the store, while clients_ and live_
 * hold only this process's connections. Refuse forgets a client and Finish forgets a match with
 * everyone in it, so references to them must not be used afterwards.
 */
#include "relay.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "match_files.h"
#include "match_record.h"

namespace relay {

namespace {

const char* SideName(uint8_t side) {
    return side == SIDE_FRIENDLY ? "Friendly" : side == SIDE_ENEMY ? "Enemy" : "a watcher";
}

// The Friendly side's hello carries the match's scenarios and aids, which it chose; the Enemy
// side chooses nothing.
NetHello WithRole(NetHello hello, uint8_t side) {
    // The role comes from the side given out here, whatever role the game sent, so the hellos
    // stored and compared are of one host and one joiner.
    hello.role = side == SIDE_FRIENDLY ? ROLE_HOST : ROLE_JOINER;
    if (side != SIDE_FRIENDLY) hello.choice = NetChoice{};
    return hello;
}

std::string HashText(uint64_t hash) {
    // Sixteen digits with leading zeros and the closing zero byte take 17 of the 20; 255 becomes
    // 00000000000000ff.
    char text[20];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

}  // namespace

Relay::Relay(Transport& transport, MatchStore& store, const Limits& limits, FILE* log,
             std::string recordsFolder)
    : transport_(transport),
      store_(store),
      limits_(limits),
      log_(log),
      recordsFolder_(std::move(recordsFolder)) {}

void Relay::Log(const std::string& who, const std::string& what) {
    if (!log_) return;
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
    std::fprintf(log_, "%s %s: %s\n", stamp, who.c_str(), what.c_str());
    std::fflush(log_);
}

Relay::Client* Relay::ClientOf(ConnectionId id) {
    const auto it = clients_.find(id);
    return it == clients_.end() ? nullptr : &it->second;
}

// Says why, closes the connection once that has gone out, and forgets the client; a player's
// place in its match waits for it to come back.
void Relay::Refuse(ConnectionId id, const std::string& why) {
    Client* client = ClientOf(id);
    if (!client) return;
    Log(client->address + (client->code.empty() ? "" : " " + client->code), "refused: " + why);
    transport_.Send(id, EncodeRelayEnd(why));
    transport_.Close(id);
    // Done now rather than at the transport's own event: the seat is free at once, and a later
    // event for this id finds no client. The caller's Client reference is dead from here on.
    Closed(id, Clock::now());
}

void Relay::Handle(const TransportEvent& event, Clock::time_point now) {
    switch (event.kind) {
        case TransportEvent::Opened:
            Opened(event, now);
            break;
        case TransportEvent::Message:
            Message(event.connection, event.bytes, now);
            break;
        case TransportEvent::Closed:
            if (Client* client = ClientOf(event.connection);
                client && client->role != Role::Opening)
                Log(client->address + " " + client->code,
                    std::string(SideName(client->side)) + "'s connection is gone" +
                        (event.why.empty() ? "" : " (" + event.why + ")"));
            Closed(event.connection, now);
            break;
    }
}

void Relay::Opened(const TransportEvent& event, Clock::time_point now) {
    Client& client = clients_[event.connection];
    client.address = event.peer;
    client.since = client.refilled = now;
    client.allowance = 2 * limits_.messagesPerSecond;
    // Counted before the test, as Refuse takes the count back through Closed: with a limit of 8
    // the ninth connection makes it 9, is refused and leaves 8.
    if (++perAddress_[event.peer] > limits_.connectionsPerAddress) {
        Refuse(event.connection, "more than " + std::to_string(limits_.connectionsPerAddress) +
                                     " connections from one address");
    }
}

// Forgets a connection: its address's count, and its place in a match.
void Relay::Closed(ConnectionId id, Clock::time_point now) {
    const auto it = clients_.find(id);
    if (it == clients_.end()) return;
    Client& client = it->second;
    if (--perAddress_[client.address] == 0) perAddress_.erase(client.address);
    const auto live = live_.find(client.code);
    if (live != live_.end()) {
        if (client.role == Role::Watcher) live->second.watchers.erase(id);
        // The seat is emptied only while it still names this connection, so a late close cannot
        // push out a newer one.
        if (client.role == Role::Player && live->second.player[client.side] == id) {
            live->second.player[client.side] = 0;
            live->second.away[client.side] = now;
            if (StoredMatch* match = store_.Find(client.code)) {
                ToOther(*match, client.side, [](Client&) { return EncodeRelayPeer(false); });
            }
        }
    }
    clients_.erase(it);
}

void Relay::Message(ConnectionId id, const std::string& bytes, Clock::time_point now) {
    Client* client = ClientOf(id);
    if (!client) return;
    // The allowance refills with time and is capped at two seconds' worth. At 50 messages a second
    // it holds 100: a burst of 100 passes, and after half a second of silence 25 more do. Each
    // message costs one.
    const double seconds = std::chrono::duration<double>(now - client->refilled).count();
    client->refilled = now;
    client->allowance = std::min(2 * limits_.messagesPerSecond,
                                 client->allowance + seconds * limits_.messagesPerSecond);
    if (client->allowance < 1) {
        Refuse(id, "more than " + std::to_string(static_cast<int>(limits_.messagesPerSecond)) +
                       " messages a second");
        return;
    }
    client->allowance -= 1;
    const size_t limit = client->role == Role::Opening ? limits_.maxOpen : limits_.maxMessage;
    if (bytes.size() > limit) {
        Refuse(id, "a message of " + std::to_string(bytes.size()) + " bytes, more than " +
                       std::to_string(limit));
        return;
    }
    std::string error;
    // Only the first message is read as a request. Creating, joining and watching each give the
    // client a role or refuse it, so the next message takes the path below.
    if (client->role == Role::Opening) {
        RelayOpen open;
        if (!DecodeRelayOpen(bytes, &open, &error)) {
            Refuse(id, "a bad request (" + error + ")");
            return;
        }
        Open(id, *client, open, now);
        return;
    }
    if (client->role == Role::Watcher) {
        Refuse(id, "a watcher sends nothing");
        return;
    }
    NetMessage m;
    if (!client->decoder.Decode(bytes, &m, &error)) {
        Refuse(id, "a bad message (" + error + ")");
        return;
    }
    Play(id, *client, m);
}

void Relay::Open(ConnectionId id, Client& client, const RelayOpen& open, Clock::time_point now) {
    if (open.hello.protocol != NET_PROTOCOL_VERSION) {
        Refuse(id, "this relay speaks network protocol " + std::to_string(NET_PROTOCOL_VERSION) +
                       ", the game " + std::to_string(open.hello.protocol));
        return;
    }
    switch (open.mode) {
        case OPEN_CREATE:
            Create(id, client, open, false, now);
            break;
        case OPEN_QUICK: {
            // A waiting match that fits is joined by its code, on the same path as a typed one;
            // otherwise a new one is created and waits for the next quick game that fits.
            const std::string waiting = store_.WaitingQuick(open.hello);
            if (waiting.empty()) {
                Create(id, client, open, true, now);
            } else {
                RelayOpen join = open;
                join.code = waiting;
                Join(id, client, join, now);
            }
            break;
        }
        case OPEN_JOIN:
            Join(id, client, open, now);
            break;
        case OPEN_WATCH:
            Watch(id, client, open);
            break;
    }
}

void Relay::Create(ConnectionId id, Client& client, const RelayOpen& open, bool quick,
                   Clock::time_point now) {
    if (store_.Count() >= limits_.openMatches) {
        Refuse(id, "the relay holds as many matches as it can (" +
                       std::to_string(limits_.openMatches) + "); try again later");
        return;
    }
    StoredMatch match;
    match.token[0] = NewSideToken();
    match.token[1] = NewSideToken();
    match.joined[0] = true;
    match.hello[0] = WithRole(open.hello, SIDE_FRIENDLY);
    match.quick = quick;
    match.created = static_cast<int64_t>(std::time(nullptr));
    // 40 random bits: a code already taken comes up about never, but is never handed out twice.
    for (int attempt = 0; attempt < 8 && match.code.empty(); ++attempt) {
        match.code = NewMatchCode();
        // A refused code is cleared, which keeps the loop going; an accepted one ends it. After
        // eight refusals the code is still empty.
        if (!store_.Add(match)) match.code.clear();
    }
    if (match.code.empty()) {
        Refuse(id, "no free match code; try again");
        return;
    }
    live_[match.code].created = now;
    Log(client.address + " " + match.code, quick ? "waits for a quick match" : "created the match");
    // Add stored a copy, so the seat is given on the store's match, not on the local one.
    Seat(id, client, *store_.Find(match.code), SIDE_FRIENDLY);
}

// A match code that names no match, or a token that fits none of its sides: an address that
// sends many in a minute is refused for the rest of it.
bool Relay::WrongCode(Client& client, Clock::time_point now) {
    // Counts one wrong try. The minute runs from the first wrong try in it, not the last: with a
    // limit of 5 the sixth within it returns true, and a try after the minute starts again at 1.
    auto& [since, count] = wrongCodes_[client.address];
    if (count == 0 || now - since > std::chrono::minutes(1)) {
        since = now;
        count = 0;
    }
    return ++count > limits_.wrongCodesPerMinute;
}

bool Relay::Blocked(ConnectionId id, const Client& client, Clock::time_point now) {
    // Only looks, without counting. Once the limit is passed even a right code is refused until
    // the minute is over. On true the client is already refused and forgotten, so the caller just
    // returns.
    const auto it = wrongCodes_.find(client.address);
    if (it == wrongCodes_.end() || it->second.second <= limits_.wrongCodesPerMinute ||
        now - it->second.first > std::chrono::minutes(1))
        return false;
    Refuse(id, "too many wrong match codes from one address; wait a minute");
    return true;
}

// The connections of a match this relay serves. A match it did not hold (another relay on the
// same store held it until it went) starts here with its players away from now: they have the
// whole time to come back.
Relay::Live& Relay::LiveOf(const std::string& code, Clock::time_point now) {
    const auto found = live_.find(code);
    if (found != live_.end()) return found->second;
    Live& live = live_[code];
    live.created = now;
    // Left unset, these times could lie so far back that the next Tick ends the match.
    live.away[SIDE_FRIENDLY] = live.away[SIDE_ENEMY] = now;
    return live;
}

// Two ways in: with a token a player takes its own side back, without one a newcomer takes the
// Enemy side, the only one that can be free. A wrong token counts as a wrong try just as a wrong
// code does.
void Relay::Join(ConnectionId id, Client& client, const RelayOpen& open, Clock::time_point now) {
    if (Blocked(id, client, now)) return;
    const std::string code = NormalizeMatchCode(open.code);
    StoredMatch* match = store_.Find(code);
    if (!match ||
        (!open.token.empty() && open.token != match->token[0] && open.token != match->token[1])) {
        if (WrongCode(client, now)) {
            Refuse(id, "too many wrong match codes from one address; wait a minute");
        } else if (!match) {
            Refuse(id, "no match has the code " + code + " (it may have ended)");
        } else {
            Refuse(id, "the side token kept for match " + code + " does not fit it");
        }
        return;
    }
    Live& live = LiveOf(code, now);
    if (!open.token.empty()) {
        const uint8_t side = open.token == match->token[0] ? SIDE_FRIENDLY : SIDE_ENEMY;
        if (!match->joined[side]) {
            Refuse(id, "the side token kept for match " + code + " does not fit it");
            return;
        }
        // The old connection is closed before the new one is seated, so the other game first hears
        // that this player is gone and then, below, that it is back.
        if (const ConnectionId old = live.player[side]) {
            Log(client.address + " " + code,
                std::string(SideName(side)) +
                    " came back on another connection; the old one is closed");
            transport_.Send(old, EncodeRelayEnd("this player came back on another connection"));
            transport_.Close(old);
            Closed(old, now);
        }
        Log(client.address + " " + code, std::string(SideName(side)) + " is back at frame " +
                                             std::to_string(match->frames.size()));
        Seat(id, client, *match, side);
        ToOther(*match, side, [](Client&) { return EncodeRelayPeer(true); });
        return;
    }
    if (match->joined[SIDE_ENEMY]) {
        Refuse(id, "match " + code + " has both its players; --watch=" + code + " watches it");
        return;
    }
    // The newcomer is compared as joiner with the creator as host. A difference refuses the
    // newcomer only; the match goes on waiting.
    const std::string difference =
        HelloDifference(WithRole(open.hello, SIDE_ENEMY), match->hello[SIDE_FRIENDLY]);
    if (!difference.empty()) {
        Refuse(id, "cannot play with the other game: " + difference);
        return;
    }
    match->joined[SIDE_ENEMY] = true;
    match->hello[SIDE_ENEMY] = WithRole(open.hello, SIDE_ENEMY);
    store_.Save(*match, Changed::State);
    Log(client.address + " " + code, "joined; the match begins");
    Seat(id, client, *match, SIDE_ENEMY);
    // Friendly was seated before Enemy's hello existed, so it gets it now; if it is away, Seat
    // sends it when it comes back.
    ToOther(*match, SIDE_ENEMY,
            [&](Client&) { return NetEncoder::Hello(match->hello[SIDE_ENEMY]); });
}

void Relay::Watch(ConnectionId id, Client& client, const RelayOpen& open) {
    if (Blocked(id, client, Clock::now())) return;
    const std::string code = NormalizeMatchCode(open.code);
    StoredMatch* match = store_.Find(code);
    if (!match) {
        Refuse(id, WrongCode(client, Clock::now())
                       ? "too many wrong match codes from one address; wait a minute"
                       : "no match has the code " + code + " (it may have ended)");
        return;
    }
    Live& live = LiveOf(code, Clock::now());
    if (live.watchers.size() >= limits_.watchersPerMatch) {
        Refuse(id, "match " + code + " has as many watchers as it may (" +
                       std::to_string(limits_.watchersPerMatch) + ")");
        return;
    }
    client.role = Role::Watcher;
    client.code = code;
    client.side = SIDE_WATCHER;
    // Added before the history goes out. No event is handled in between, so the next frame played
    // follows the last one sent, from the same encoder.
    live.watchers.insert(id);
    RelayMatch placed;
    placed.code = code;
    placed.side = SIDE_WATCHER;
    placed.played = static_cast<int64_t>(match->frames.size());
    transport_.Send(id, EncodeRelayMatch(placed));
    transport_.Send(id, NetEncoder::Hello(match->hello[SIDE_FRIENDLY]));
    SendHistory(id, client, *match, false);
    Log(client.address + " " + code, "watches from frame " + std::to_string(placed.played));
}

// Gives a player its side: the code and token, the other's handshake when it is there, and
// the frames played so far.
void Relay::Seat(ConnectionId id, Client& client, StoredMatch& match, uint8_t side) {
    client.role = Role::Player;
    client.code = match.code;
    client.side = side;
    // The handshake came inside the opening request, so the decoder is told not to expect it here;
    // Play refuses a second one.
    client.decoder.HelloTakenElsewhere();
    live_[match.code].player[side] = id;
    RelayMatch placed;
    placed.code = match.code;
    placed.side = side;
    placed.token = match.token[side];
    placed.played = static_cast<int64_t>(match.frames.size());
    transport_.Send(id, EncodeRelayMatch(placed));
    const uint8_t other = 1 - side;
    if (match.joined[other]) {
        transport_.Send(id, NetEncoder::Hello(match.hello[other]));
        if (!live_[match.code].player[other]) transport_.Send(id, EncodeRelayPeer(false));
    }
    SendHistory(id, client, match, true);
}

// Every frame played, with the hashes agreed after the hand-overs among them; a player coming
// back also gets the other game's hash of a hand-over not yet agreed.
void Relay::SendHistory(ConnectionId id, Client& client, const StoredMatch& match, bool player) {
    // The hand-overs are in rising order of frame, so one index walks beside the frames. With
    // hand-overs after frames 9 and 19 of 25, the hash of 9 goes out between inputs 9 and 10 and
    // that of 19 between 19 and 20.
    size_t handover = 0;
    for (size_t frame = 0; frame < match.frames.size(); ++frame) {
        // The encoder is the client's own and new with its connection, so it starts at frame 0
        // here and live input later goes on from it.
        transport_.Send(id, client.encoder.Input(static_cast<int64_t>(frame), match.frames[frame]));
        if (handover < match.handovers.size() &&
            match.handovers[handover].first == static_cast<int64_t>(frame)) {
            transport_.Send(id, NetEncoder::Hash(match.handovers[handover].first,
                                                 match.handovers[handover].second));
            ++handover;
        }
    }
    const uint8_t other = 1 - client.side;
    // player is tested first: a watcher has no opposite side, and the number above must not be
    // used as an index for it.
    if (player && match.pendingFrame >= 0 && match.pendingHas[other])
        transport_.Send(id, NetEncoder::Hash(match.pendingFrame, match.pendingHash[other]));
}

void Relay::ToOther(const StoredMatch& match, uint8_t side,
                    const std::function<std::string(Client&)>& message) {
    // The message is built for the one who gets it, since input is encoded by that client's own
    // encoder. Nothing is kept for an absent player: Seat sends it the history on its return.
    const auto live = live_.find(match.code);
    if (live == live_.end() || side > SIDE_ENEMY) return;
    const ConnectionId other = live->second.player[1 - side];
    if (Client* client = ClientOf(other)) transport_.Send(other, message(*client));
}

void Relay::ToWatchers(const StoredMatch& match,
                       const std::function<std::string(Client&)>& message) {
    const auto live = live_.find(match.code);
    if (live == live_.end()) return;
    for (ConnectionId id : live->second.watchers)
        if (Client* client = ClientOf(id)) transport_.Send(id, message(*client));
}

void Relay::Play(ConnectionId id, Client& client, const NetMessage& m) {
    StoredMatch* match = store_.Find(client.code);
    if (!match) {
        Refuse(id, "the match has ended");
        return;
    }
    if (!match->joined[SIDE_ENEMY]) {
        Refuse(id, "a message before the other player joined");
        return;
    }
    switch (m.kind) {
        case NET_INPUT:
            Input(id, client, *match, m);
            break;
        case NET_HASH:
            Hash(id, client, *match, m);
            break;
        case NET_BYE:
            Bye(client, *match, m);
            break;
        case NET_HELLO:
            Refuse(id, "a second handshake");
            break;
    }
}

void Relay::Input(ConnectionId id, Client& client, StoredMatch& match, const NetMessage& m) {
    const uint8_t side = client.side;
    const int64_t due = static_cast<int64_t>(match.frames.size());
    // This side took the match over at the hand-over it announced, and plays on; the other
    // game's hash for that hand-over comes on another connection and may be later. Its input
    // waits for that hash.
    if (side != match.owner && match.pendingHas[side] && !match.pendingHas[1 - side] &&
        m.frame == due + static_cast<int64_t>(client.early.size())) {
        // Say ten frames are played and only the next owner has announced the hand-over after
        // frame 9. Its input 10 is kept as the first early one; then 11 is expected, as due stays
        // 10 and one is waiting.
        if (client.early.size() >= kEarlyLimit) {
            Refuse(id, "more than " + std::to_string(kEarlyLimit) +
                           " frames of input before the other game handed the match over");
            return;
        }
        client.early.push_back(m);
        return;
    }
    // The owner's hash would have come ahead of this input on the same connection. Input without
    // it means that its game did not hand over where the other did.
    if (match.pendingFrame >= 0 && side == match.owner && !match.pendingHas[side]) {
        Diverged(match, std::string("the ") + SideName(1 - side) +
                            " game handed the match over after frame " +
                            std::to_string(match.pendingFrame) + ", the " + SideName(side) +
                            " game played on");
        return;
    }
    // An owner that has announced its hand-over is done until the other game agrees. A breach like
    // this refuses one connection, and its player may come back; a disagreement between the games
    // ends the match.
    if (side != match.owner || match.pendingHas[side]) {
        Refuse(id, "input for frame " + std::to_string(m.frame) + ", which is not " +
                       SideName(side) + "'s to play");
        return;
    }
    if (m.frame != due) {
        Refuse(id, "input for frame " + std::to_string(m.frame) + " when frame " +
                       std::to_string(due) + " is due");
        return;
    }
    match.frames.push_back(m.input);
    // FrameAdded stands for the last frame in the list, so each push needs its own Save before the
    // next.
    store_.Save(match, Changed::FrameAdded);
    ToOther(match, side, [&](Client& to) { return to.encoder.Input(m.frame, m.input); });
    ToWatchers(match, [&](Client& to) { return to.encoder.Input(m.frame, m.input); });
}

// A hand-over is agreed when both sides have sent the same state hash for the same last frame. The
// first hash is kept as pending and passed on at once, the second settles it.
void Relay::Hash(ConnectionId id, Client& client, StoredMatch& match, const NetMessage& m) {
    const uint8_t side = client.side;
    const int64_t frame = m.frame, last = static_cast<int64_t>(match.frames.size()) - 1;
    const std::string who = std::string("the ") + SideName(side) + " game";
    // A hand-over agreed before: a player that came back plays it again.
    const auto agreed = std::lower_bound(match.handovers.begin(), match.handovers.end(),
                                         std::make_pair(frame, uint64_t{0}));
    // The search pairs the frame with hash 0, the lowest, so it lands on the first entry of that
    // frame whatever hash is stored.
    if (agreed != match.handovers.end() && agreed->first == frame) {
        if (agreed->second != m.hash)
            Diverged(match, who + " came back with state hash " + HashText(m.hash) +
                                " after frame " + std::to_string(frame) +
                                ", where both agreed on " + HashText(agreed->second));
        return;
    }
    if (frame > last) {
        Refuse(id, "a state hash for frame " + std::to_string(frame) + ", which was not played");
        return;
    }
    const int64_t lastAgreed = match.handovers.empty() ? -1 : match.handovers.back().first;
    // A new hand-over must lie after the last agreed one and on the last frame played, or on the
    // pending frame if there is one. With frame 19 the last played, a hash for 15 would mean that
    // the owner played four frames past it.
    if (frame <= lastAgreed || (match.pendingFrame >= 0 && frame != match.pendingFrame) ||
        (match.pendingFrame < 0 && frame < last)) {
        Diverged(match, who + " handed the match over after frame " + std::to_string(frame) +
                            ", the other game did not");
        return;
    }
    // A player that comes back repeats a hand-over it announced before it left; the same hash
    // again changes nothing.
    if (match.pendingHas[side]) {
        if (match.pendingHash[side] != m.hash)
            Diverged(match, who + " sent two state hashes for frame " + std::to_string(frame));
        return;
    }
    match.pendingFrame = frame;
    match.pendingHas[side] = true;
    match.pendingHash[side] = m.hash;
    ToOther(match, side, [&](Client&) { return NetEncoder::Hash(frame, m.hash); });
    if (!match.pendingHas[1 - side]) {
        store_.Save(match, Changed::State);
        return;
    }
    if (match.pendingHash[0] != match.pendingHash[1]) {
        Diverged(match, "state hash " + HashText(match.pendingHash[0]) + " of Friendly, " +
                            HashText(match.pendingHash[1]) + " of Enemy, after frame " +
                            std::to_string(frame));
        return;
    }
    // Frames arrive here in rising order, which the search above and SendHistory rely on.
    match.handovers.emplace_back(frame, m.hash);
    match.owner = 1 - match.owner;
    // Cleared before the early input is played, as Input refuses a side whose hash is still
    // pending.
    match.pendingFrame = -1;
    match.pendingHas[0] = match.pendingHas[1] = false;
    store_.Save(match, Changed::State);
    ToWatchers(match, [&](Client&) { return NetEncoder::Hash(frame, m.hash); });
    PlayEarlyInput(match.code, match.owner);
}

// The input the new owner sent before the hand-over was agreed, now in its turn.
void Relay::PlayEarlyInput(const std::string& code, uint8_t side) {
    const auto live = live_.find(code);
    if (live == live_.end()) return;
    const ConnectionId id = live->second.player[side];
    Client* client = ClientOf(id);
    if (!client || client->early.empty()) return;
    std::vector<NetMessage> early;
    // Taken out of the client first: Input can refuse and forget the client, and the loop must not
    // walk a list that goes with it.
    early.swap(client->early);
    for (const NetMessage& m : early) {
        StoredMatch* match = store_.Find(code);
        if (!match || !ClientOf(id)) return;  // the match ended on the way
        Input(id, *client, *match, m);
    }
}

// A player leaves (its scripted moves ran out, it quit, or it found the games apart): the
// others hear its goodbye and play to its frame, and the match is over.
void Relay::Bye(Client& client, StoredMatch& match, const NetMessage& m) {
    // With 10 frames played a goodbye may name 10 but not 11.
    if (m.frame > static_cast<int64_t>(match.frames.size())) {
        Refuse(live_[match.code].player[client.side],
               "a goodbye after frame " + std::to_string(m.frame) + ", beyond the " +
                   std::to_string(match.frames.size()) + " played");
        return;
    }
    const auto reason = static_cast<ByeReason>(m.reason);
    ToOther(match, client.side, [&](Client&) { return NetEncoder::Bye(reason, m.frame); });
    ToWatchers(match, [&](Client&) { return NetEncoder::Bye(reason, m.frame); });
    Log(client.address + " " + match.code,
        std::string(SideName(client.side)) + " left: " + ByeText(m.reason));
    // The goodbye was passed on already, so the reason is empty and no end message follows it.
    Finish(match, "");
}

void Relay::Diverged(StoredMatch& match, const std::string& why) {
    // The relay compares hashes but does not play the game, so it cannot tell which side is right,
    // and the match ends for both.
    Finish(match, "the two games disagree about the match (" + why + ")");
}

// Ends the match for everyone in it: with the reason, or (after a goodbye was passed on)
// quietly, closing each connection once what was queued on it has gone out.
void Relay::Finish(StoredMatch& match, const std::string& why) {
    // A copy, because Remove destroys the match that the code belongs to.
    const std::string code = match.code;
    if (!why.empty()) Log(code, "ended: " + why);
    WriteRecord(match);
    const auto live = live_.find(code);
    if (live != live_.end()) {
        std::vector<ConnectionId> everyone(live->second.watchers.begin(),
                                           live->second.watchers.end());
        for (ConnectionId player : live->second.player)
            if (player) everyone.push_back(player);
        // Taken out before the connections are closed, so Closed finds no match and tells nobody
        // that the other player is away. The ids are copied above because they live in this entry.
        live_.erase(live);
        for (ConnectionId id : everyone) {
            if (!why.empty()) transport_.Send(id, EncodeRelayEnd(why));
            transport_.Close(id);
            Closed(id, Clock::now());
        }
    }
    store_.Remove(code);
}

void Relay::WriteRecord(const StoredMatch& match) {
    if (recordsFolder_.empty() || match.frames.empty()) return;
    RecordHeader header;
    header.gameVersion = match.hello[SIDE_FRIENDLY].gameVersion;
    header.startTime = static_cast<uint64_t>(match.created);
    header.files = match.hello[SIDE_FRIENDLY].files;
    std::string bytes = RecordEncoder::EncodeHeader(header);
    RecordEncoder encoder;
    // The scenarios the creator chose, all at the start: the relay does not follow Next Map,
    // and a replay walks them in this order whenever the match reached them.
    const NetChoice& choice = match.hello[SIDE_FRIENDLY].choice;
    if (choice.start == 1) encoder.AddScenario(true, Scenario{}, 1, &bytes);
    // added[0] answers to start 2 and added[1] to start 3, so with start 3 the second one is
    // marked; start 1 is the scenario added above.
    for (size_t i = 0; i < choice.added.size(); ++i) {
        encoder.AddScenario(static_cast<size_t>(choice.start) == 2 + i, choice.added[i], -1,
                            &bytes);
    }
    for (const FrameInput& input : match.frames) encoder.AddFrame(input, &bytes);
    encoder.MarkPlayed(&bytes);
    const std::string path =
        recordsFolder_ + "/" + match.code + "-" + std::to_string(match.created) + RECORD_EXTENSION;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = fd >= 0;
    // write may take only a part: of 5000 bytes it may take 4096, and the next round sends the
    // other 904. An interrupted call is tried again, any other failure ends the loop.
    for (size_t done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<size_t>(n);
    }
    // Kept before close, which can change errno.
    const int error = errno;
    if (fd >= 0) ::close(fd);
    Log(match.code, ok ? "the record is " + path
                       : "cannot write the record " + path + ": " + std::strerror(error));
}

void Relay::Tick(Clock::time_point now) {
    // Gathered first and refused after the loop, since Refuse erases from the map being walked.
    // The matches below are gathered first because Finish does the same to live_.
    std::vector<ConnectionId> silent;
    for (const auto& [id, client] : clients_)
        if (client.role == Role::Opening && now - client.since > limits_.openWait)
            silent.push_back(id);
    for (ConnectionId id : silent)
        Refuse(id, "no request within " + std::to_string(limits_.openWait.count() / 1000) + " s");
    std::vector<std::pair<std::string, std::string>> over;
    for (const auto& [code, live] : live_) {
        StoredMatch* match = store_.Find(code);
        if (!match) continue;
        // This deadline holds until Enemy joins. A creator that waits alone and loses its
        // connection is also held to the one for coming back, below.
        if (!match->joined[SIDE_ENEMY] && now - live.created > limits_.matchWait) {
            over.emplace_back(code, "nobody joined within " +
                                        std::to_string(limits_.matchWait.count() / 60000) +
                                        " minutes");
            continue;
        }
        for (uint8_t side : {SIDE_FRIENDLY, SIDE_ENEMY}) {
            if (match->joined[side] && !live.player[side] &&
                now - live.away[side] > limits_.comeBack) {
                over.emplace_back(code, std::string(SideName(side)) + " did not come back within " +
                                            std::to_string(limits_.comeBack.count() / 60000) +
                                            " minutes");
                break;
            }
        }
    }
    for (const auto& [code, why] : over)
        if (StoredMatch* match = store_.Find(code)) Finish(*match, why);
    for (auto it = wrongCodes_.begin(); it != wrongCodes_.end();)
        it = now - it->second.first > std::chrono::minutes(1) ? wrongCodes_.erase(it)
                                                              : std::next(it);
}

void Relay::Shutdown() {
    // Copied, because Finish erases from live_. Matches come first, so their players hear the
    // reason through Finish and their records are written; the second loop takes the connections
    // still left, such as those that have not sent a request.
    std::vector<std::string> codes;
    for (const auto& [code, live] : live_) codes.push_back(code);
    for (const std::string& code : codes)
        if (StoredMatch* match = store_.Find(code)) Finish(*match, "the relay is shutting down");
    std::vector<ConnectionId> rest;
    for (const auto& [id, client] : clients_) rest.push_back(id);
    for (ConnectionId id : rest) Refuse(id, "the relay is shutting down");
    // The main loop has ended, so this is the last chance for the transport to send what was
    // queued above.
    transport_.Settle(std::chrono::seconds(1));
}

}  // namespace relay
