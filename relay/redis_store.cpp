/*
 * Holds matches in a local map and writes each change through to Redis, where a match is a hash of
 * its state and a list of its encoded frames. Find answers from the map and turns to Redis only
 * for a code it does not hold, after which the match stays in the map. Writes go through Command,
 * which reconnects when needed and logs failures; WriteState and AppendFrame ignore its result, so
 * a lost Redis does not stop play. Frames are encoded as changes, so each entry's encoder must see
 * every frame once, in order.
 */
#include "redis_store.h"

#include <hiredis/hiredis.h>

#include <cstdlib>
#include <map>
#include <vector>

#include "relay_messages.h"
#include "stored_match_codec.h"

namespace relay {

namespace {

// A match that nobody touches for this long is dropped by Redis itself.
constexpr int kExpirySeconds = 24 * 60 * 60;

struct ReplyFree {
    // unique_ptr skips this for a null reply, which is what a failed command gives.
    void operator()(redisReply* reply) const { freeReplyObject(reply); }
};
using Reply = std::unique_ptr<redisReply, ReplyFree>;

class Redis : public MatchStore {
  public:
    Redis(redisContext* context, std::string host, int port, FILE* log)
        : context_(context), host_(std::move(host)), port_(port), log_(log) {}
    ~Redis() override {
        if (context_) redisFree(context_);
    }

    bool Add(const StoredMatch& match) override {
        // The code is the key: a second relay that drew the same code finds it taken.
        Reply taken =
            Command({"HSETNX", MatchKey(match.code), "created", std::to_string(match.created)});
        // HSETNX sets the field only when it is missing and answers 0 when it was there, so the
        // claim is one atomic step between relays. A null reply, when Redis is away, counts as not
        // taken and the match starts here alone.
        if (taken && taken->type == REDIS_REPLY_INTEGER && taken->integer == 0) return false;
        Entry& entry = cache_[match.code];
        entry.match = match;
        entry.encoder = NetEncoder();
        WriteState(match);
        for (size_t i = 0; i < match.frames.size(); ++i) AppendFrame(entry, i);
        return true;
    }

    StoredMatch* Find(const std::string& code) override {
        const auto it = cache_.find(code);
        if (it != cache_.end()) return &it->second.match;
        return Load(code);
    }

    void Save(const StoredMatch& match, Changed what) override {
        const auto it = cache_.find(match.code);
        if (it == cache_.end()) return;
        if (what == Changed::FrameAdded) {
            // The relay pushes one frame and saves at once, so the new frame is the last one.
            AppendFrame(it->second, match.frames.size() - 1);
        } else {
            WriteState(match);
        }
    }

    void Remove(const std::string& code) override {
        Command({"DEL", MatchKey(code), FramesKey(code)});
        cache_.erase(code);
    }

    // The matches this relay holds: its limit of open matches is its own.
    size_t Count() const override { return cache_.size(); }

    // Quick pairing among the matches this relay holds.
    std::string WaitingQuick(const NetHello& hello) override {
        for (const auto& [code, entry] : cache_) {
            if (WaitsForQuick(entry.match, hello)) return code;
        }
        return {};
    }

  private:
    struct Entry {
        StoredMatch match;
        NetEncoder encoder;  // the frames go to Redis as changes, like the game's messages
    };

    static std::string MatchKey(const std::string& code) { return "valdren:match:" + code; }
    static std::string FramesKey(const std::string& code) { return "valdren:frames:" + code; }

    // One command; null (and a line in the log) when Redis cannot be reached or refuses it.
    // A lost connection is made again once per command.
    Reply Command(const std::vector<std::string>& args) {
        // The pointers lead into args, which outlives the call; the lengths let frame bytes hold
        // zeros.
        std::vector<const char*> argv;
        std::vector<size_t> lengths;
        for (const std::string& arg : args) {
            argv.push_back(arg.data());
            lengths.push_back(arg.size());
        }
        for (int attempt = 0; attempt < 2; ++attempt) {
            // The first round repairs a connection known to be broken, the second one that broke
            // during this command. When connecting itself fails the loop ends, so an unreachable
            // server costs one failed connection attempt of up to two seconds per command.
            if (!context_ || context_->err) Reconnect();
            if (!context_ || context_->err) break;
            Reply reply(static_cast<redisReply*>(redisCommandArgv(
                context_, static_cast<int>(argv.size()), argv.data(), lengths.data())));
            if (!reply) continue;  // the connection broke: once more on a new one
            if (reply->type == REDIS_REPLY_ERROR) {
                std::fprintf(log_, "valdren-relay: Redis refused %s: %s\n", args[0].c_str(),
                             reply->str);
                std::fflush(log_);
                return nullptr;
            }
            return reply;
        }
        std::fprintf(log_,
                     "valdren-relay: Redis at %s:%d cannot be reached (%s); playing on "
                     "with the matches held here\n",
                     host_.c_str(), port_, context_ ? context_->errstr : "no connection");
        std::fflush(log_);
        return nullptr;
    }

    void Reconnect() {
        // The old context goes first; the new one may be null or carry an error, and Command tests
        // for both.
        if (context_) redisFree(context_);
        const timeval timeout{2, 0};
        context_ = redisConnectWithTimeout(host_.c_str(), port_, timeout);
    }

    void WriteState(const StoredMatch& match) {
        std::vector<std::string> args = {"HSET", MatchKey(match.code)};
        for (const auto& [name, value] : EncodeMatchState(match)) {
            args.push_back(name);
            args.push_back(value);
        }
        Command(args);
        // Each state write starts the 86400 seconds afresh, for the state and for the frames
        // stored by then.
        Command({"EXPIRE", MatchKey(match.code), std::to_string(kExpirySeconds)});
        Command({"EXPIRE", FramesKey(match.code), std::to_string(kExpirySeconds)});
    }

    void AppendFrame(Entry& entry, size_t index) {
        const StoredMatch& match = entry.match;
        Command({"RPUSH", FramesKey(match.code),
                 entry.encoder.Input(static_cast<int64_t>(index), match.frames[index])});
    }

    // A match another relay held (or this one before it restarted).
    StoredMatch* Load(const std::string& code) {
        // Only a code already in its normal form is looked up as a key.
        if (NormalizeMatchCode(code) != code) return nullptr;
        Reply state = Command({"HGETALL", MatchKey(code)});
        // A key that does not exist comes back as an empty array, not as an error.
        if (!state || state->type != REDIS_REPLY_ARRAY || state->elements == 0) return nullptr;
        StoredFields fields;
        // HGETALL gives names and values in turn, so four fields come as eight elements and i
        // moves by two.
        for (size_t i = 0; i + 1 < state->elements; i += 2) {
            const redisReply* name = state->element[i];
            const redisReply* value = state->element[i + 1];
            if (name->type != REDIS_REPLY_STRING || value->type != REDIS_REPLY_STRING) continue;
            fields[std::string(name->str, name->len)] = std::string(value->str, value->len);
        }
        Reply list = Command({"LRANGE", FramesKey(code), "0", "-1"});
        std::vector<std::string> frames;
        if (list && list->type == REDIS_REPLY_ARRAY) {
            for (size_t i = 0; i < list->elements; ++i) {
                const redisReply* frame = list->element[i];
                if (frame->type == REDIS_REPLY_STRING) frames.emplace_back(frame->str, frame->len);
            }
        }
        StoredMatch match;
        std::string error;
        if (!DecodeStoredMatch(code, fields, frames, &match, &error)) {
            std::fprintf(log_, "valdren-relay: %s\n", error.c_str());
            std::fflush(log_);
            return nullptr;
        }
        // Made only after decoding succeeded, so a match that cannot be decoded leaves no empty
        // entry in the map.
        Entry& entry = cache_[code];
        entry.match = std::move(match);
        // The encoder goes on from the last frame kept, as the one that wrote them did.
        for (size_t i = 0; i < entry.match.frames.size(); ++i)
            entry.encoder.Input(static_cast<int64_t>(i), entry.match.frames[i]);
        return &entry.match;
    }

    redisContext* context_;
    std::string host_;
    int port_;
    FILE* log_;
    std::map<std::string, Entry> cache_;
};

}  // namespace

// Connects and sends one PING before it hands out a store, since a server that wants a password
// accepts the connection and refuses only the command. Until the store takes the context over,
// each failing path frees it here.
std::unique_ptr<MatchStore> RedisStore(const std::string& hostPort, FILE* log, std::string* error) {
    const size_t colon = hostPort.rfind(':');
    const std::string host = colon == std::string::npos ? "" : hostPort.substr(0, colon);
    char* end = nullptr;
    // Without a colon, end stays null and is refused below; a bare "localhost:" gives port 0 and
    // is refused too.
    const long port =
        colon == std::string::npos ? 0 : std::strtol(hostPort.c_str() + colon + 1, &end, 10);
    if (host.empty() || !end || *end || port < 1 || port > 65535) {
        *error = "--redis takes HOST:PORT, such as 127.0.0.1:6379";
        return nullptr;
    }
    const timeval timeout{2, 0};
    redisContext* context = redisConnectWithTimeout(host.c_str(), static_cast<int>(port), timeout);
    if (!context || context->err) {
        *error = "cannot reach Redis at " + hostPort + ": " +
                 (context ? context->errstr : "out of memory");
        if (context) redisFree(context);
        return nullptr;
    }
    Reply pong(static_cast<redisReply*>(redisCommand(context, "PING")));
    if (!pong || pong->type == REDIS_REPLY_ERROR) {
        *error = "Redis at " + hostPort + " does not answer PING" +
                 (pong ? std::string(": ") + pong->str : std::string());
        redisFree(context);
        return nullptr;
    }
    return std::make_unique<Redis>(context, host, static_cast<int>(port), log);
}

}  // namespace relay
