/*
 * Keeps matches in an ordinary map in this process and decides which quick match a newcomer can
 * join.
 */
#include "match_store.h"

namespace relay {

bool WaitsForQuick(const StoredMatch& match, const NetHello& hello) {
    if (!match.quick || match.joined[1] || !match.joined[0]) return false;
    // Copies are compared, with the newcomer as joiner and the waiting game as host, so the stored
    // hello keeps its own role.
    NetHello ours = hello, theirs = match.hello[0];
    ours.role = ROLE_JOINER;
    theirs.role = ROLE_HOST;
    return HelloDifference(ours, theirs).empty();
}

namespace {

class Memory : public MatchStore {
  public:
    bool Add(const StoredMatch& match) override {
        return matches_.emplace(match.code, match).second;
    }
    StoredMatch* Find(const std::string& code) override {
        const auto it = matches_.find(code);
        return it == matches_.end() ? nullptr : &it->second;
    }
    void Save(const StoredMatch&, Changed) override {}  // the match found is the one kept
    void Remove(const std::string& code) override { matches_.erase(code); }
    size_t Count() const override { return matches_.size(); }
    std::string WaitingQuick(const NetHello& hello) override {
        for (const auto& [code, match] : matches_) {
            if (WaitsForQuick(match, hello)) return code;
        }
        return {};
    }

  private:
    // Map nodes do not move, so a pointer from Find stays good through other additions and
    // removals until its own match is erased.
    std::map<std::string, StoredMatch> matches_;
};

}  // namespace

std::unique_ptr<MatchStore> MemoryStore() {
    return std::make_unique<Memory>();
}

}  // namespace relay
