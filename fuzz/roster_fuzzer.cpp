// libFuzzer target for the roster file: any bytes as "chars\fuzz.txt", read by the game's own
// LoadRoster into both rosters, then used as the game uses characters: drawn on the map and on
// the attribute panel, searched for moves, asked for attack and spell reach, and made to fight
// where the turn states would let them. The records must match a plain reading of the token
// rules; the sanitizers watch the arithmetic on whatever values a roster file holds.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "attribute_panel.h"
#include "combat.h"
#include "battle_now.h"
#include "data_file_support.h"
#include "movement_rules.h"
#include "roster.h"
#include "spells.h"

namespace {

// The fields of one entry as the rules read them; integer fields carry over from the entry
// before when they cannot be read, text fields start empty.
struct Expected {
    int32_t x = 0, y = 0, hp = 0, mp = 0, attack = 0, defense = 0, skill = 0, move = 0, range = 0,
            spell = 0;
    std::string name, picture, title;
};

// Checks the records against a plain reading; returns whether every field read and nothing
// was left over, when the loader has nothing to warn about.
bool CheckLoaded(std::string_view input, const Roster& roster) {
    fuzz::PlainTokens tokens(input);
    bool clean = true;
    Expected e;
    for (const Character& c : roster) {
        e.name.clear();
        e.picture.clear();
        e.title.clear();
        clean = tokens.Int(e.x) && clean;
        clean = tokens.Int(e.y) && clean;
        clean = tokens.Text(e.name) && clean;
        clean = tokens.Text(e.picture) && clean;
        clean = tokens.Text(e.title) && clean;
        for (int32_t* field :
             {&e.hp, &e.mp, &e.attack, &e.defense, &e.skill, &e.move, &e.range, &e.spell}) {
            clean = tokens.Int(*field) && clean;
        }
        FUZZ_CHECK(c.x == e.x && c.y == e.y);
        FUZZ_CHECK(std::memchr(c.name, 0, sizeof c.name) && c.name == e.name);
        FUZZ_CHECK(std::memchr(c.title, 0, sizeof c.title) && c.title == e.title);
        FUZZ_CHECK(c.hp == e.hp && c.maxHp == e.hp && c.mp == e.mp && c.maxMp == e.mp);
        FUZZ_CHECK(c.attack == e.attack && c.defense == e.defense && c.skill == e.skill);
        FUZZ_CHECK(c.moveRange == e.move && c.attackRange == e.range && c.spell == e.spell);
        FUZZ_CHECK(c.pixelX == static_cast<int32_t>(static_cast<uint32_t>(e.x) * 60u));
        FUZZ_CHECK(c.pixelY == static_cast<int32_t>(static_cast<uint32_t>(e.y) * 60u));
        FUZZ_CHECK(c.facing == 0 && c.frameCounter == 0 && !c.done && !c.removed);
    }
    return clean && tokens.AtEnd();
}

void Draw() {
    FUZZ_CHECK(Tavrik.LockBuffer());
    for (Roster* roster : {&FriendlyRoster, &EnemyRoster}) {
        for (Character& c : *roster) c.Draw(1, 1);
    }
    for (const Character& c : FriendlyRoster) AttributePanel.Draw(c);
    Tavrik.UnlockBuffer();
    FUZZ_CHECK(Tavrik.status == 19);
}

// What the target states do once a target is confirmed: the rules settle the order on the
// battle as it stands, and the exchange takes its figures. Returns the actor's magic points
// after it; the battle itself is left as it was, so that one exchange does not feed the next.
int32_t Resolve(int actor, int target, rules::Action action, int32_t* attackerHpAfter,
                int32_t* defenderHpAfter) {
    rules::Battle battle = BattleNow();
    battle.toMove = FRIENDLY;
    const Character& a = FriendlyRoster[actor];
    const rules::Events events = rules::Apply(battle, {actor, a.x, a.y, action, target});
    Combat.Resolve(events, a, EnemyRoster[target], *attackerHpAfter, *defenderHpAfter);
    return battle.units[FRIENDLY][actor].mp;
}

// What the turn states do with a Friendly character that has arrived on its tile: the menu's
// two questions, then the exchanges its target states would start.
void Act(int index) {
    Character& actor = FriendlyRoster[index];
    if (!OnMap(actor.x, actor.y)) return;  // only a tile under the cursor can be picked
    ComputeMoveRange(FRIENDLY, index);
    OpponentWithin(FRIENDLY, actor.x, actor.y, actor.attackRange);
    const bool magic = CanCast(FRIENDLY, actor.x, actor.y, actor.spell, actor.mp);
    const SpellEntry* spell = FindSpell(actor.spell);
    for (const Character& standing : EnemyRoster) {
        if (!OnMap(standing.x, standing.y)) continue;
        // The cursor's tile names the lowest index standing there, as in the target states.
        Character& target = EnemyRoster[EnemyIndexAt(standing.x, standing.y)];
        const int d = Distance(actor.x, actor.y, target.x, target.y);
        const int targetIndex = static_cast<int>(&target - EnemyRoster);
        int32_t attackerHpAfter = 0, defenderHpAfter = 0;
        if (d <= actor.attackRange) {
            Resolve(index, targetIndex, rules::Action::Attack, &attackerHpAfter, &defenderHpAfter);
            FUZZ_CHECK(Combat.damage >= 0 && Combat.counterDamage >= 0);
            FUZZ_CHECK(defenderHpAfter >= 0);
            FUZZ_CHECK(defenderHpAfter == 0 ? attackerHpAfter == actor.hp : attackerHpAfter >= 0);
        }
        const int reach = actor.spell == 1 || actor.spell == 2 ? 3 : 1;
        if (magic && spell && actor.spell != 0 && d <= reach) {
            const int32_t mp = actor.mp;
            const int32_t mpAfter =
                Resolve(index, targetIndex, rules::Action::Magic, &attackerHpAfter, &defenderHpAfter);
            FUZZ_CHECK(mpAfter == mp - spell->cost);
            FUZZ_CHECK(defenderHpAfter >= 0 && attackerHpAfter == actor.hp);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartInFreshDirectory("chars");
    AttributePanel.Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::WriteInput("chars/fuzz.txt", data, size);
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const bool marked = input.starts_with("\xEF\xBB\xBF");  // an editor's mark, skipped
    const std::string_view tokens = marked ? input.substr(3) : input;
    for (Roster* roster : {&FriendlyRoster, &EnemyRoster}) {
        LoadRoster("chars\\fuzz.txt", *roster, ROSTER_SIZE);
        const bool clean = CheckLoaded(tokens, *roster);
        // Warnings exactly when a field could not be read or something is left over.
        const int warnings = fuzz::DataFileWarnings("chars\\fuzz.txt", input);
        FUZZ_CHECK(clean ? warnings == 0 : warnings >= 1);
    }
    fuzz::g_host->messageBoxes.clear();
    // The same file on both sides puts every pair on one tile; move the Enemy side aside by
    // one column so that reach and counter-attacks are tried at distances above 0 as well.
    for (Character& c : EnemyRoster) {
        if (OnMap(c.x, c.y) && c.x < MAP_SIZE - 1 && c.x % 2 == 0) c.PlaceAt(c.x + 1, c.y);
    }
    Draw();
    for (int i = 0; i < ROSTER_SIZE; ++i) Act(i);
    return 0;
}
