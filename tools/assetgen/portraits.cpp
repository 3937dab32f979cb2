// The 160 x 180 portraits for the attribute panel: a bust in front of a backdrop in the side's
// colour, with the same gear as the sprite so the two are plainly the same person.
#include <cmath>

#include "characters.h"

namespace {

// The shapes below use literal coordinates laid out for this size, with the face centred on x =
// 80, so changing these constants alone would not rescale the drawing.
constexpr int kW = 160, kH = 180;

// The working state shared by all the steps: the look, held by reference and so needed for as long
// as the Bust lives, and the canvas. The helpers paint a mask straight onto the canvas, so
// whatever is drawn later covers what came before.
struct Bust {
    const Look& k;
    Canvas c{kW, kH};
    Mask M() const { return Mask(kW, kH); }
    // The shading centre is separate from the mask's own centre. Callers often put it up and to
    // the left, as for the head, shaded from (70, 66) though its ellipse is centred on (80, 76).
    void Ball(const Mask& m, const Ramp& r, float cx, float cy, float rx, float ry, float bias = 0) {
        Paint(c, m, SphereShader(r, cx, cy, rx, ry, bias), r[0]);
    }
    void Column(const Mask& m, const Ramp& r, float x0, float x1, float bias = 0) {
        Paint(c, m, CylinderShader(r, x0, x1, bias), r[0]);
    }
    void Flat(const Mask& m, Color col, Color edge = kClear) { PaintFlat(c, m, col, edge); }
    Ramp Robe() const {
        // Tested first, so a look with both flags set gets the white robe.
        if (k.whiteRobe) return MakeRamp(Rgb(228, 226, 232));
        if (k.darkRobe) return MakeRamp(Mix(k.side.cloth[1], Rgb(30, 24, 40), 0.7f));
        return k.side.cloth;
    }
    Ramp Skin() const { return MakeRamp(k.skin); }
    Ramp Hair() const { return MakeRamp(k.hair); }
};

// Ignores the colour already on the canvas, so it has to come first.
void Backdrop(Bust& b) {
    const Color top = Mix(b.k.side.cloth[1], Rgb(10, 10, 24), 0.35f);
    const Color bottom = Mix(b.k.side.cloth[0], Rgb(6, 6, 14), 0.55f);
    const Ramp ramp = {{bottom, Mix(bottom, top, 0.5f), top, Mix(top, b.k.side.cloth[3], 0.4f),
                        Mix(top, b.k.side.cloth[4], 0.5f)}};
    b.c.Map([&](int x, int y, Color) {
        // The glow is 1 at (80, 80) and falls below 0 towards the corners. Together with the
        // vertical term this gives a tone of about 0.79 at the centre, 0.41 at the top left corner
        // and nearly 0 at the bottom left.
        const float glow = 1.0f - std::hypot((x - 80) / 90.0f, (y - 80) / 100.0f);
        return Tone(ramp, 0.15f + 0.35f * (1.0f - y / 180.0f) + 0.45f * glow, x, y);
    });
}

// Runs before Shoulders, so the body hides the lower part of the weapon. The long shafts go down
// to the bottom of the picture or close to it, so that no loose end shows above the shoulder.
void WeaponBehind(Bust& b) {
    const Ramp& metal = b.k.side.metal;
    const Ramp& wood = b.k.side.leather;
    Mask m = b.M();
    switch (b.k.weapon) {
        case Weapon::Sword: {
            m.Polygon({{124, 138}, {134, 140}, {150, 22}, {146, 10}, {140, 20}});
            b.Column(m, metal, 124, 152, 0.1f);
            Mask fuller = b.M();
            fuller.Line(131, 130, 144, 26, 1.5f);
            b.Flat(fuller, metal[1]);
            Mask guard = b.M();
            guard.Line(112, 136, 146, 144, 7);
            b.Ball(guard, b.k.side.trim, 124, 136, 20, 8);
            break;
        }
        case Weapon::Axe: {
            m.Line(124, 180, 138, 36, 8);
            b.Column(m, wood, 118, 142);
            Mask head = b.M();
            head.Polygon({{132, 40}, {156, 22}, {160, 56}, {152, 84}, {136, 66}});
            b.Ball(head, metal, 146, 40, 18, 30, 0.1f);
            break;
        }
        case Weapon::Spear: {
            m.Line(134, 180, 140, 34, 7);
            b.Column(m, wood, 128, 146);
            Mask head = b.M();
            head.Polygon({{140, 4}, {150, 30}, {140, 42}, {130, 30}});
            b.Ball(head, metal, 136, 18, 10, 20, 0.15f);
            Mask pennant = b.M();
            pennant.Polygon({{140, 44}, {106, 50}, {118, 60}, {104, 70}, {140, 66}});
            b.Ball(pennant, b.k.side.cloth, 120, 52, 20, 12);
            break;
        }
        case Weapon::Bow: {
            // The ring's centre lies 26 pixels beyond the right edge, so only its left arc is
            // visible, from x = 109 to 116 at the middle row.
            m.Ring(186, 96, 70, 77).Rect(0, 0, 0, 0);
            Mask keep = b.M();
            keep.Rect(0, 14, 160, 170);
            m.Intersect(keep);
            b.Column(m, wood, 110, 130, 0.1f);
            Mask string = b.M();
            // The string meets the bow's outer edge: at x = 153, 33 pixels from the ring's centre,
            // a radius of 77 reaches about 70 rows up and down from 96, which gives rows 26 and
            // 166.
            string.Line(153, 26, 153, 166, 1.5f);
            b.Flat(string, Rgb(236, 232, 220));
            break;
        }
        case Weapon::Crossbow: {
            m.Line(118, 176, 140, 56, 10);
            b.Column(m, wood, 112, 146);
            Mask prod = b.M();
            prod.Line(112, 44, 160, 70, 6);
            b.Column(prod, metal, 112, 160);
            Mask string = b.M();
            string.Line(114, 50, 152, 78, 1.5f);
            b.Flat(string, Rgb(236, 232, 220));
            break;
        }
        case Weapon::Staff: {
            m.Line(138, 180, 138, 38, 8);
            b.Column(m, wood, 132, 144);
            const Ramp orb = MakeRamp(b.k.orb);
            for (int y = 0; y < kH; ++y)  // a halo of light around the orb
                for (int x = 0; x < kW; ++x) {
                    // The halo covers distances from 11, the orb's own radius, to 24. Its dots
                    // thin out on the way, with a threshold of 0.6 at distance 12 and 0.1 at 22.
                    // The prongs and the orb are painted over it afterwards.
                    const float d = std::hypot(x - 138.0f, y - 26.0f);
                    if (d < 24 && d > 11 && Bayer(x, y) < (24 - d) / 20.0f) b.c.Set(x, y, Mix(b.c.Get(x, y), orb[3], 0.6f));
                }
            Mask prongs = b.M();
            prongs.Line(128, 42, 126, 18, 4).Line(148, 42, 150, 18, 4);
            b.Column(prongs, b.k.side.trim, 124, 152);
            Mask ball = b.M();
            ball.Ellipse(138, 26, 11, 11);
            Paint(b.c, ball, SphereShader(orb, 135, 23, 11, 11, 0.25f), orb[1]);
            Mask shine = b.M();
            shine.Ellipse(134, 21, 3, 2.5f);
            b.Flat(shine, Rgb(255, 255, 255));
            break;
        }
    }
}

// Works from back to front: cape, body, then the details of the build. A build that is neither
// Robed nor Light falls to the last branch and gets armour.
void Shoulders(Bust& b) {
    const Look& k = b.k;
    if (k.cape) {
        Mask cape = b.M();
        // Wider than the body, which starts at x = 10 and ends at 150, so a strip of cape shows on
        // both sides.
        cape.Polygon({{0, 180}, {4, 150}, {40, 128}, {120, 128}, {156, 150}, {160, 180}});
        b.Column(cape, k.side.cloth, 0, 160, -0.15f);
    }
    Mask body = b.M();
    body.Polygon({{10, 180}, {16, 150}, {40, 132}, {62, 126}, {98, 126}, {120, 132}, {144, 150}, {150, 180}});
    if (k.build == Build::Robed) {
        const Ramp robe = b.Robe();
        b.Column(body, robe, 10, 150);
        // An ordinary robe is already in the side's cloth, so its edge takes the trim. White and
        // dark robes are not, and the cloth edge is what shows their side.
        const Ramp& edge = (k.whiteRobe || k.darkRobe) ? k.side.cloth : k.side.trim;
        Mask collar = b.M();
        collar.Line(60, 128, 80, 176, 8).Line(100, 128, 80, 176, 8);
        b.Column(collar, edge, 56, 104);
        if (k.whiteRobe) {
            Mask stole = b.M();
            stole.Rect(44, 136, 56, 180).Rect(104, 136, 116, 180);
            b.Column(stole, k.side.cloth, 40, 120);
        }
    } else if (k.build == Build::Light) {
        b.Column(body, k.side.cloth, 10, 150);
        Mask strap = b.M();
        // Cut to the body so that the wide ends of the strap do not spill onto the backdrop.
        strap.Line(40, 134, 120, 180, 10).Intersect(body);
        b.Column(strap, k.side.leather, 30, 130);
        Mask collar = b.M();
        collar.Ellipse(80, 130, 26, 10).Intersect(body);
        b.Column(collar, MakeRamp(Mix(k.side.cloth[2], Rgb(240, 236, 220), 0.6f)), 54, 106);
    } else {
        b.Column(body, k.side.metal, 10, 150);
        Mask tabard = b.M();
        tabard.Polygon({{52, 140}, {108, 140}, {104, 180}, {56, 180}});
        b.Column(tabard, k.side.cloth, 52, 108);
        Mask emblem = b.M();
        emblem.Rect(76, 148, 84, 180).Rect(64, 156, 96, 164);
        b.Column(emblem, k.side.trim, 64, 96);
        for (float x : {30.0f, 130.0f}) {
            Mask pad = b.M();
            pad.Ellipse(x, 150, 30, 20);
            b.Ball(pad, k.side.metal, x - 8, 142, 30, 20);
            Mask rim = b.M();
            // The ring is round but the pad is only 20 high, so the intersection keeps just short
            // arcs near the pad's left and right ends, from about 22 pixels off its centre.
            // ClipRows then drops the upper half.
            rim.Ring(x, 150, 26, 30).Intersect(pad).ClipRows(150, 180);
            b.Flat(rim, k.side.trim[2]);
        }
    }
}

// The skull's ellipse ends at row 112; the polygon adds the jaw and carries the chin down to 124.
Mask HeadMask(const Bust& b) {
    Mask head = b.M();
    head.Ellipse(80, 76, 34, 36);
    head.Polygon({{47, 84}, {113, 84}, {106, 110}, {92, 124}, {68, 124}, {54, 110}});
    return head;
}

void Head(Bust& b) {
    const Ramp skin = b.Skin();
    const Ramp hair = b.Hair();
    // Hair behind the head, long to the shoulders for the healer.
    Mask back = b.M();
    back.Ellipse(80, 70, 40, 40);
    // The shoulders are already painted, so this hair, which reaches row 150, falls over them.
    if (b.k.head == Headgear::Circlet) back.Polygon({{40, 70}, {120, 70}, {126, 150}, {34, 150}});
    b.Ball(back, hair, 70, 60, 46, 60, -0.1f);

    Mask neck = b.M();
    neck.Polygon({{62, 100}, {98, 100}, {100, 132}, {60, 132}});
    b.Column(neck, skin, 58, 102, -0.1f);
    for (float x : {45.0f, 115.0f}) {
        Mask ear = b.M();
        ear.Ellipse(x, 90, 7, 11);
        b.Ball(ear, skin, x - 2, 86, 7, 11);
    }
    const Mask head = HeadMask(b);
    // Painted after the neck and ears to cover their inner parts. The shade below uses both masks
    // to stay on bare neck, and fades by dithering: its threshold is 1.0 at row 118, just under
    // the jaw, and 0.1 at row 127.
    b.Ball(head, skin, 70, 66, 42, 52, 0.1f);
    // Shade under the jaw onto the neck.
    for (int y = 118; y < 128; ++y)
        for (int x = 58; x < 102; ++x)
            if (neck.Has(x, y) && !head.Has(x, y) && Bayer(x, y) < 1.0f - (y - 118) / 10.0f)
                b.c.Set(x, y, skin[1]);
}

// Needs the head painted first, since the cheeks blend with the skin already on the canvas. The
// side sets the iris colour, the slant of the brows and the curve of the mouth.
void Face(Bust& b) {
    const Look& k = b.k;
    const Ramp skin = b.Skin();
    const Ramp hair = b.Hair();
    const Color iris = k.side.enemy ? Rgb(190, 120, 40) : Rgb(70, 140, 210);
    const Color lid = Rgb(40, 24, 32);
    // The eyes sit 15 pixels to either side of the centre line at x = 80. Each is layered: white,
    // iris, pupil, two bright pixels, then the upper lid.
    for (float ex : {65.0f, 95.0f}) {
        Mask white = b.M();
        white.Ellipse(ex, 90, 8, 5.2f);
        b.Flat(white, Rgb(246, 244, 240), Rgb(200, 180, 176));
        Mask ir = b.M();
        // Cut to the white so that the iris cannot run out of the eye.
        ir.Ellipse(ex + 0.5f, 90, 4.2f, 5).Intersect(white);
        b.Ball(ir, MakeRamp(iris), ex, 88, 4.5f, 5.5f);
        Mask pupil = b.M();
        pupil.Ellipse(ex + 0.5f, 90.5f, 2, 2.6f);
        b.Flat(pupil, Rgb(16, 12, 20));
        b.c.Set(static_cast<int>(ex) - 2, 88, Rgb(255, 255, 255));
        b.c.Set(static_cast<int>(ex) - 1, 88, Rgb(255, 255, 255));
        Mask upper = b.M();
        upper.Line(ex - 9, 87, ex + 8, 85.5f, 2.6f);
        b.Flat(upper, lid);
        // Brows: level for the Friendly side, drawn down into a frown for the Enemy.
        const float inner = ex < 80 ? ex + 8 : ex - 8, outer = ex < 80 ? ex - 9 : ex + 9;
        Mask brow = b.M();
        // Rows grow downwards, so an Enemy brow going from 75 to 81 drops towards the nose, while
        // a Friendly one stays within a row of level.
        brow.Line(outer, k.side.enemy ? 75 : 78, inner, k.side.enemy ? 81 : 77, 4);
        b.Flat(brow, hair[0]);
    }
    Mask nose = b.M();
    nose.Line(83, 90, 85, 102, 2.2f).Line(77, 104, 85, 103, 2);
    b.Flat(nose, skin[1]);
    b.c.Set(80, 96, skin[4]);
    b.c.Set(80, 97, skin[4]);
    Mask mouth = b.M();
    // An Enemy's mouth has its corners at row 115, below the middle at 112, and so turns down; a
    // Friendly one has them at 111, above the middle at 114, and smiles.
    if (k.side.enemy)
        mouth.Line(71, 115, 80, 112, 2.4f).Line(80, 112, 89, 115, 2.4f);
    else
        mouth.Line(71, 111, 80, 114, 2.4f).Line(80, 114, 89, 111, 2.4f);
    b.Flat(mouth, Rgb(150, 64, 64));
    // A flush on each cheek, 12 pixels wide and 6 high, tinting every other pixel in a
    // checkerboard.
    for (float cx : {56.0f, 104.0f})
        for (int y = 100; y < 106; ++y)
            for (int x = static_cast<int>(cx) - 6; x < cx + 6; ++x)
                if ((x + y) % 2 == 0) b.c.Set(x, y, Mix(b.c.Get(x, y), Rgb(240, 120, 120), 0.35f));
    if (k.beard) {
        Mask beard = b.M();
        beard.Polygon({{48, 94}, {58, 100}, {80, 106}, {102, 100}, {112, 94}, {108, 122}, {94, 140}, {80, 146}, {66, 140}, {52, 122}});
        // The mouth is already on the canvas, so a hole is cut in the beard's mask to leave it
        // visible. The moustache goes on last, over the beard's upper part.
        Mask mouthHole = b.M();
        mouthHole.Ellipse(80, 114, 9, 3.5f);
        beard.Subtract(mouthHole);
        b.Ball(beard, hair, 74, 108, 34, 40);
        Mask moustache = b.M();
        moustache.Line(66, 112, 80, 107, 5).Line(80, 107, 94, 112, 5);
        b.Ball(moustache, hair, 76, 106, 18, 6);
    }
}

// Called from the Headgear_ cases that leave the hair in view, before the headgear itself is
// painted. A look handled here must also be listed in hairShows in DrawPortrait.
void FrontHair(Bust& b) {
    const Ramp hair = b.Hair();
    Mask m = b.M();
    // The cap of hair is cut at row 72 so that the points of the polygon below, which reach rows
    // 80 to 82, form the fringe's lower edge.
    m.Ellipse(80, 60, 37, 26).ClipRows(0, 72);
    m.Polygon({{44, 64}, {52, 82}, {58, 68}, {66, 80}, {74, 66}, {82, 80}, {90, 66}, {98, 80}, {104, 68}, {110, 82}, {116, 64}});
    b.Ball(m, hair, 70, 46, 44, 36, 0.05f);
}

// The ellipse's lower end stays at row 38 whatever the height, and its top is at 22 - height: row
// 0 for a height of 22 and row 12 for 10. The helmet's dome starts at row 26 and is painted later,
// so it hides the base.
void Plume(Bust& b, float height) {
    Mask p = b.M();
    p.Ellipse(80, 30 - height / 2, 12, height / 2 + 8);
    b.Ball(p, b.k.side.cloth, 74, 20 - height / 2, 14, height / 2 + 8);
    for (int i = -2; i <= 2; ++i) {
        Mask line = b.M();
        // The strands are 4 pixels apart at the foot and 5 at the top, so they fan out slightly.
        line.Line(80 + i * 4, 32, 80 + i * 5, 32 - height, 1);
        b.Flat(line, b.k.side.cloth[1]);
    }
}

// Goes over the finished face, so each case has to leave the features it wants seen uncovered. The
// three helmets share one dome and differ in plume, horns, cheek guards and nose guard.
void Headgear_(Bust& b) {
    const Look& k = b.k;
    const Ramp& metal = k.side.metal;
    switch (k.head) {
        case Headgear::Helm:
        case Headgear::OpenHelm:
        case Headgear::HornHelm: {
            if (k.head == Headgear::Helm) Plume(b, 22);
            if (k.head == Headgear::OpenHelm) Plume(b, 10);
            if (k.head == Headgear::HornHelm) {
                const Ramp bone = MakeRamp(Rgb(236, 224, 196));
                // s mirrors the horn about x = 80. Its root, 26 pixels from the centre, is hidden
                // by the dome painted afterwards.
                for (int s : {-1, 1}) {
                    Mask horn = b.M();
                    horn.Polygon({{80 + s * 26.0f, 50}, {80 + s * 40.0f, 62}, {80 + s * 60.0f, 36}, {80 + s * 66.0f, 6}, {80 + s * 50.0f, 30}});
                    b.Ball(horn, bone, 80 + s * 50.0f, 30, 20, 30);
                }
            }
            Mask dome = b.M();
            // Cut at row 76 so that the dome ends above the eyes at row 90.
            dome.Ellipse(80, 64, 40, 38).ClipRows(0, 76);
            if (k.head == Headgear::Helm) {  // cheek guards
                // Added after the clip, or they would be cut off at row 76. They leave the face
                // open from x = 58 to 102.
                dome.Polygon({{40, 70}, {58, 70}, {58, 114}, {46, 104}});
                dome.Polygon({{120, 70}, {102, 70}, {102, 114}, {114, 104}});
            }
            b.Ball(dome, metal, 66, 44, 44, 44, 0.05f);
            Mask band = b.M();
            band.Rect(38, 66, 122, 76).Intersect(dome);
            b.Column(band, k.side.trim, 40, 120);
            for (int x = 46; x < 116; x += 12) {
                Mask rivet = b.M();
                rivet.Ellipse(x, 71, 2, 2);
                b.Flat(rivet, k.side.trim[4]);
            }
            if (k.head != Headgear::HornHelm) {
                Mask nasal = b.M();
                nasal.Rect(76, 72, 84, 100);
                b.Column(nasal, metal, 76, 84, 0.1f);
            }
            break;
        }
        case Headgear::Hood: {
            // A robed figure's hood matches its robe; the others get a fixed colour that does not
            // depend on the side.
            const Ramp cloth = k.build == Build::Robed ? b.Robe() : MakeRamp(Rgb(84, 100, 60));
            Mask hood = b.M();
            hood.Ellipse(80, 78, 52, 62);
            hood.Polygon({{30, 100}, {130, 100}, {146, 150}, {14, 150}});
            Mask opening = b.M();
            opening.Ellipse(80, 96, 34, 40);
            // Without this cut the hood would cover the face, which is already on the canvas.
            hood.Subtract(opening);
            // The hood's shadow on the face, deeper for the warlock whose face it hides.
            const float dark = k.darkRobe ? 0.2f : 0.6f;
            // Darkens the pixels already there, so it must run once, after Face and before the
            // glowing eyes. A dark robe shades the whole opening; otherwise just the brow is
            // shaded, with an edge dithered from row 84 downwards.
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                    if (opening.Has(x, y) && (k.darkRobe || y < 84 + (Bayer(x, y) * 6)))
                        b.c.Set(x, y, Scale(b.c.Get(x, y), dark));
            if (k.darkRobe) {
                const Ramp glow = MakeRamp(k.orb);
                // Placed within a pixel of the eyes Face drew at 65 and 95, and painted after the
                // shadow so that they keep their full brightness.
                for (float ex : {66.0f, 94.0f}) {
                    Mask eye = b.M();
                    eye.Ellipse(ex, 92, 7, 3.2f);
                    b.Flat(eye, glow[4], glow[2]);
                }
            }
            b.Ball(hood, cloth, 66, 56, 56, 70, -0.05f);
            Mask fold = b.M();
            // The ring's radius stops at 38 while the opening is 40 high, so nothing of it is left
            // at the top and the fold runs down the two sides only. Rows from 120 on are dropped.
            fold.Ring(80, 96, 34, 38).Intersect(hood).ClipRows(0, 120);
            b.Flat(fold, cloth[1]);
            break;
        }
        case Headgear::WizardHat: {
            const Ramp& cloth = k.side.cloth;
            Mask cone = b.M();
            // The tip bends over to the right, to (140, 2). The brim is painted later and covers
            // the cone's straight lower edge.
            cone.Polygon({{42, 58}, {118, 58}, {104, 20}, {140, 2}, {86, 6}});
            b.Ball(cone, cloth, 70, 20, 50, 50);
            Mask band = b.M();
            band.Rect(40, 46, 120, 58).Intersect(cone);
            b.Column(band, k.side.trim, 44, 116);
            Mask brim = b.M();
            brim.Ellipse(80, 60, 66, 11);
            b.Ball(brim, cloth, 66, 54, 66, 14);
            Mask star = b.M();
            star.Polygon({{84, 22}, {88, 32}, {98, 33}, {90, 39}, {93, 48}, {84, 42}, {75, 48}, {78, 39}, {70, 33}, {80, 32}});
            b.Flat(star, Rgb(252, 236, 140), Rgb(200, 150, 40));
            break;
        }
        case Headgear::Circlet: {
            FrontHair(b);
            Mask band = b.M();
            // The two halves meet at (80, 62), and the gem painted next covers the joint.
            band.Line(42, 68, 80, 62, 5).Line(80, 62, 118, 68, 5);
            b.Column(band, k.side.trim, 42, 118);
            Mask gem = b.M();
            gem.Ellipse(80, 63, 6, 7);
            b.Ball(gem, k.side.cloth, 78, 60, 6, 7, 0.2f);
            break;
        }
        case Headgear::Bandana: {
            FrontHair(b);
            Mask band = b.M();
            // The band is trimmed to the curve of the head first, and the two loose ends are added
            // afterwards; in the other order the trim would cut them away.
            band.Rect(40, 58, 120, 70).Intersect(Mask(b.M()).Ellipse(80, 70, 42, 40));
            band.Polygon({{114, 60}, {150, 76}, {142, 84}, {116, 70}}).Polygon({{114, 64}, {138, 100}, {128, 104}, {112, 70}});
            b.Ball(band, k.side.cloth, 70, 54, 50, 30);
            break;
        }
        case Headgear::FeatherCap: {
            FrontHair(b);
            const Ramp green = MakeRamp(Rgb(70, 110, 60));
            Mask cap = b.M();
            cap.Ellipse(80, 58, 42, 30).ClipRows(0, 68);
            // Added after the clip at row 68 so that the brim keeps its full depth, down to row
            // 70.
            cap.Polygon({{38, 62}, {122, 62}, {130, 70}, {34, 70}});
            b.Ball(cap, green, 68, 40, 46, 34);
            Mask feather = b.M();
            feather.Line(100, 44, 150, 8, 10);
            b.Ball(feather, k.side.cloth, 120, 20, 30, 12);
            Mask vane = b.M();
            vane.Line(98, 46, 150, 8, 1.5f);
            b.Flat(vane, k.side.cloth[4]);
            break;
        }
    }
}

void Frame(Bust& b) {
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // d is the distance to the nearest edge, 0 on the outermost pixels. Two rings of trim
            // are followed by a dark line at d = 2.
            const int d = std::min(std::min(x, y), std::min(kW - 1 - x, kH - 1 - y));
            if (d < 2) b.c.Set(x, y, d == 0 ? b.k.side.trim[1] : b.k.side.trim[3]);
            else if (d == 2) b.c.Set(x, y, Rgb(12, 10, 20));
        }
}

}  // namespace

// Paints from back to front, and the order of the calls is the only thing that decides what hides
// what. Frame has to be last because weapons, capes and shoulder pads run right up to the
// picture's edge.
Canvas DrawPortrait(const Look& look) {
    Bust b{look};
    Backdrop(b);
    WeaponBehind(b);
    Shoulders(b);
    Head(b);
    Face(b);
    // These are the looks for which Headgear_ draws the front hair itself, so they need no patches
    // at the temples.
    const bool hairShows = look.head == Headgear::Circlet || look.head == Headgear::Bandana ||
                           look.head == Headgear::FeatherCap;
    // This leaves the open and horned helmets and the wizard's hat. A hood would cover the
    // patches, and a full helm has its cheek guards in the same place.
    if (!hairShows && look.head != Headgear::Hood && look.head != Headgear::Helm) {
        // Under an open helm or a hat the fringe still shows at the temples.
        Mask sides = b.M();
        // Painted before Headgear_, so the helmet or hat overlaps the upper ends and the hair
        // seems to come out from under it.
        sides.Rect(44, 66, 54, 90).Rect(106, 66, 116, 90);
        b.Ball(sides, b.Hair(), 60, 60, 40, 40);
    }
    Headgear_(b);
    Frame(b);
    return b.c;
}
