// The class table: every picture base the rosters name, in Friendly blue and Enemy red.
#include "characters.h"

#include <string>

#include "art.h"

namespace {

// The braces fill SideColors by position: cloth, trim, metal, leather, then the enemy flag. All
// four ramps have the same type, so a swapped pair still compiles and only shows in the pictures.
SideColors Friendly() {
    return {MakeRamp(Rgb(52, 100, 214)), MakeRamp(Rgb(236, 196, 78)), MakeRamp(Rgb(172, 184, 204)),
            MakeRamp(Rgb(132, 88, 54)), false};
}

// Cloth takes the ready-made ramp below, five tones from dark to light, while the other three
// materials are still derived from one base colour each by MakeRamp.
SideColors Enemy() {
    // A hand-picked ramp: the generic one washes red out to pink in its lights.
    const Ramp red = {{Rgb(84, 14, 30), Rgb(140, 22, 34), Rgb(192, 36, 40), Rgb(224, 70, 56),
                       Rgb(244, 118, 84)}};
    return {red, MakeRamp(Rgb(74, 60, 70)), MakeRamp(Rgb(112, 100, 108)),
            MakeRamp(Rgb(102, 68, 50)), true};
}

// One row of kClasses, filled by position. The four bools sit side by side, so a value in the
// wrong column compiles and gives the class a different cape, robe or beard.
struct ClassLook {
    // Becomes part of the file names: "knight" leads to chars/knight_blue_d.tif and its siblings,
    // so renaming a class renames its twelve pictures.
    const char* name;
    Build build;
    Headgear head;
    Weapon weapon;
    ShieldKind shield;
    bool cape, whiteRobe, darkRobe, beard;
    // The rows without a staff leave orb as {}; the four staff bearers each set their own colour.
    Color hair, skin, orb;
};

// Skin and hair vary between classes so that a squad reads as people, not clones.
const ClassLook kClasses[] = {
    {"knight", Build::Armored, Headgear::Helm, Weapon::Sword, ShieldKind::Kite, true, false, false, false,
     Rgb(120, 80, 40), Rgb(236, 188, 150), {}},
    {"swordsman", Build::Light, Headgear::Bandana, Weapon::Sword, ShieldKind::None, false, false, false, false,
     Rgb(70, 50, 40), Rgb(214, 160, 120), {}},
    {"axeman", Build::Armored, Headgear::HornHelm, Weapon::Axe, ShieldKind::Round, false, false, false, true,
     Rgb(190, 96, 40), Rgb(230, 176, 136), {}},
    {"lancer", Build::Armored, Headgear::OpenHelm, Weapon::Spear, ShieldKind::Round, true, false, false, false,
     Rgb(56, 44, 36), Rgb(176, 122, 86), {}},
    {"archer", Build::Light, Headgear::FeatherCap, Weapon::Bow, ShieldKind::None, false, false, false, false,
     Rgb(220, 180, 90), Rgb(240, 196, 160), {}},
    {"ranger", Build::Light, Headgear::Hood, Weapon::Crossbow, ShieldKind::None, true, false, false, false,
     Rgb(90, 60, 40), Rgb(200, 146, 108), {}},
    {"mage", Build::Robed, Headgear::WizardHat, Weapon::Staff, ShieldKind::None, false, false, false, true,
     Rgb(220, 220, 226), Rgb(234, 184, 150), Rgb(255, 130, 30)},
    {"sorcerer", Build::Robed, Headgear::Hood, Weapon::Staff, ShieldKind::None, true, false, false, false,
     Rgb(40, 36, 40), Rgb(222, 172, 140), Rgb(170, 90, 250)},
    {"warlock", Build::Robed, Headgear::Hood, Weapon::Staff, ShieldKind::None, false, false, true, false,
     Rgb(30, 30, 34), Rgb(196, 176, 160), Rgb(110, 230, 90)},
    {"cleric", Build::Robed, Headgear::Circlet, Weapon::Staff, ShieldKind::None, false, true, false, false,
     Rgb(240, 210, 120), Rgb(244, 204, 172), Rgb(250, 250, 200)},
};

}  // namespace

// Appends six pictures for each class and side, 10 x 2 x 6 = 120 in all. Blue comes before red, so
// the first blue portrait appended is the knight's, which matters to DrawIcon because it takes the
// first one in the list.
void AddCharacterPictures(PictureList& out) {
    for (const ClassLook& cls : kClasses)
        for (int s = 0; s < 2; ++s) {
            // Look keeps only a pointer to this text, so base has to outlive look and stay
            // unchanged while the sprites are drawn.
            const std::string base = std::string(cls.name) + (s == 0 ? "_blue" : "_red");
            const Look look{base.c_str(), cls.build, cls.head, cls.weapon, cls.shield, cls.cape,
                            cls.whiteRobe, cls.darkRobe, cls.beard, cls.hair, cls.skin, cls.orb,
                            s == 0 ? Friendly() : Enemy()};
            // Down and left are kept because each serves twice: down is also the source of the
            // greyed picture, left that of the right-facing one.
            const Canvas down = DrawSprite(look, Facing::Down);
            const Canvas left = DrawSprite(look, Facing::Left);
            out.push_back({"chars/" + base + "_d.tif", down, true});
            out.push_back({"chars/" + base + "_l.tif", left, true});
            out.push_back({"chars/" + base + "_u.tif", DrawSprite(look, Facing::Up), true});
            // Facing has no Right; the view is the left one flipped, so any change to the left
            // drawing shows up here too.
            out.push_back({"chars/" + base + "_r.tif", left.Mirrored(), true});
            out.push_back({"chars/" + base + "_e.tif", Greyed(down), true});
            out.push_back({"chars/" + base + "_p.tif", DrawPortrait(look), false});
        }
}
