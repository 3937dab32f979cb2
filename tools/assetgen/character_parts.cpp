// The 60 x 60 character sprites: a chibi figure assembled from shaded parts, back to front.
// Facing left is drawn; facing right is its mirror image.
#include <cmath>

#include "characters.h"

namespace {

// Draws one figure from a Look and a Facing by painting masks onto a single canvas. DrawSprite
// creates the Sprite, which the part functions change in place, and calls them in an order chosen
// per view; later paint covers earlier paint, so that order alone decides what overlaps what. A
// part builds masks in canvas coordinates, trims them with set operations and paints them, mostly
// through Ball, Column or Flat. Parts fit together only through agreed positions, such as the hand
// row 42.5 and the head centre from HeadAt. The outline and ground shadow follow once the
// silhouette is complete, and Greyed turns a finished sprite into a grey copy.
constexpr int kSize = 60;
const Color kInk = Rgb(18, 14, 26);

// The state shared by the part functions during one drawing. It keeps a reference to the Look, so
// the Look must outlive it; the canvas starts clear and collects the paint.
struct Sprite {
    const Look& look;
    Facing facing;
    Canvas canvas{kSize, kSize};

    // A new, empty mask of the canvas's size, so that mask and canvas coordinates are the same.
    Mask M() const { return Mask(kSize, kSize); }
    // The mask alone decides which pixels are painted; the centre and radii only place the
    // shading, so callers can shift them off the shape's own centre. The ramp's first colour goes
    // on the mask's border, which keeps touching parts apart.
    void Ball(const Mask& m, const Ramp& r, float cx, float cy, float rx, float ry, float bias = 0) {
        Paint(canvas, m, SphereShader(r, cx, cy, rx, ry, bias), r[0]);
    }
    // As with Ball, x0 and x1 only span the shading from left to right and do not limit the shape.
    // A span narrower or wider than the mask changes its shading, not its outline.
    void Column(const Mask& m, const Ramp& r, float x0, float x1, float bias = 0) {
        Paint(canvas, m, CylinderShader(r, x0, x1, bias), r[0]);
    }
    // With the default clear edge the border pixels get the same colour as the rest.
    void Flat(const Mask& m, Color c, Color edge = kClear) { PaintFlat(canvas, m, c, edge); }

    const Ramp& Cloth() const { return look.side.cloth; }
    // Returns by value because two of the three ramps are made on the spot. The white robe is
    // tested first, so it wins if both flags are set.
    Ramp Robe() const {
        if (look.whiteRobe) return MakeRamp(Rgb(228, 226, 232));
        if (look.darkRobe) return MakeRamp(Mix(Cloth()[1], Rgb(30, 24, 40), 0.7f));
        return Cloth();
    }
    Ramp Hair() const { return MakeRamp(look.hair); }
    Ramp Skin() const { return MakeRamp(look.skin); }
    // True for Left alone. The parts treat whatever is neither Left nor Up as the front view, so a
    // right-facing sprite has to come from mirroring the left one.
    bool Side() const { return facing == Facing::Left; }
    bool Back() const { return facing == Facing::Up; }
};

// ---- back layer -------------------------------------------------------------------------

void Cape(Sprite& s) {
    if (!s.look.cape) return;
    Mask m = s.M();
    Ramp r = s.Cloth();
    if (s.Side())
        m.Polygon({{31, 29}, {37, 30}, {43, 50}, {40, 53}, {32, 52}});
    else if (s.Back())
        m.Polygon({{21, 29}, {39, 29}, {42, 52}, {36, 54}, {30, 52}, {24, 54}, {18, 52}});
    else
        m.Polygon({{20, 30}, {40, 30}, {42, 50}, {18, 50}});
    // The span 18 to 43 holds all three outlines above, so one shading range serves every view.
    s.Column(m, r, 18, 43, s.Back() ? 0 : -0.2f);
    if (s.Back())  // fold lines
        for (int y = 36; y < 51; ++y) {
            // The integer division moves each line one pixel every six rows: from row 36 to row 50
            // the left one goes from column 26 to 28 and the right one from 34 to 32, so they draw
            // together towards the hem.
            s.canvas.Set(26 + (y - 36) / 6, y, r[1]);
            s.canvas.Set(34 - (y - 36) / 6, y, r[1]);
        }
}

void Quiver(Sprite& s) {
    // The quiver depends on the bow alone; a crossbow gets none.
    if (s.look.weapon != Weapon::Bow) return;
    Mask m = s.M();
    const float x = s.Back() ? 35 : (s.Side() ? 37 : 37);
    m.Line(x - 4, 42, x + 2, 26, 5);
    s.Column(m, s.look.side.leather, x - 6, x + 4);
    for (int i = 0; i < 3; ++i) {  // fletching over the shoulder
        Mask f = s.M();
        // The three shafts stand 1.5 pixels apart, and the middle one takes the trim colour so
        // that they can be told apart.
        f.Line(x + 1 + i * 1.5f, 25, x + 2 + i * 1.5f, 21, 1.5f);
        s.Flat(f, i == 1 ? s.look.side.trim[3] : Rgb(236, 232, 220));
    }
}

// ---- body -------------------------------------------------------------------------------

void Legs(Sprite& s) {
    const Ramp& boot = s.look.side.leather;
    const Ramp trousers = s.look.build == Build::Armored ? s.look.side.metal : MakeRamp(Rgb(92, 80, 78));
    if (s.look.build == Build::Robed) {
        // Under a robe only the shoes are drawn. They reach from about row 52.5 to 56.5 and Torso,
        // which runs later, paints the robe down to row 55, so just the toes stay visible.
        for (float x : {25.0f, 32.0f}) {
            Mask m = s.M();
            m.Ellipse(x + 1.5f, 54.5f, 3.5f, 2.0f);
            s.Ball(m, boot, x + 1, 53, 4, 3);
        }
        return;
    }
    // Left edges of the two legs: the first pair for the front and back views, the second for the
    // side view.
    const float xs[2][2] = {{25, 31}, {24, 32}};
    for (int i = 0; i < 2; ++i) {
        const float x = s.Side() ? xs[1][i] : xs[0][i];
        // In the side view the feet move apart into a stride. The first leg starts at 24 and ends
        // at 22.5, the second starts at 32 and ends at 33.5.
        const float lean = s.Side() ? (i == 0 ? -1.5f : 1.5f) : 0;
        Mask leg = s.M();
        leg.Polygon({{x, 44}, {x + 4, 44}, {x + 4 + lean, 51}, {x + lean, 51}});
        s.Column(leg, trousers, x + lean, x + 4 + lean);
        Mask b = s.M();
        // Moves only the boot's lower left corner, so that in the side view the toe points the way
        // the figure faces.
        const float toe = s.Side() ? -2.0f : 0.0f;
        b.Polygon({{x - 0.5f + lean, 50}, {x + 4.5f + lean, 50}, {x + 4.5f + lean, 56}, {x - 0.5f + lean + toe, 56}});
        s.Column(b, boot, x + lean - 1, x + lean + 5);
    }
}

void Torso(Sprite& s) {
    const Look& k = s.look;
    // Left and right edge of the trunk, 12 pixels wide from the side and 18 otherwise. The shapes
    // below are set off from these two, so changing them resizes robe, chest, skirt and belt
    // together; Arms has fixed columns and would not follow.
    const float l = s.Side() ? 24 : 21, r = s.Side() ? 36 : 39;
    if (k.build == Build::Robed) {
        Mask robe = s.M();
        // The robe flares downwards: from the front it spans 22 to 38 at row 29 and 18 to 42 at
        // row 55.
        robe.Polygon({{l + 1, 29}, {r - 1, 29}, {r + 3, 55}, {l - 3, 55}});
        const Ramp rr = s.Robe();
        s.Column(robe, rr, l - 3, r + 3);
        // Hem and front edging in the trim colour (the side colour for the white robe).
        const Ramp& edge = (k.whiteRobe || k.darkRobe) ? k.side.cloth : k.side.trim;
        Mask hem = s.M();
        // The hem is laid out at the robe's full bottom width, which is too wide for its upper
        // rows, so it is cut back to the slanted sides.
        hem.Polygon({{l - 3, 52.5f}, {r + 3, 52.5f}, {r + 3, 55}, {l - 3, 55}}).Intersect(robe);
        s.Flat(hem, edge[2], rr[0]);
        if (!s.Back()) {
            Mask front = s.M();
            // In the side view the middle of the chest shifts left, towards the facing direction.
            // The buckle below uses the same two columns and so lines up with this edging.
            const float c = s.Side() ? 27 : 30;
            front.Rect(c - 1, 31, c + 1, 53);
            s.Flat(front, edge[3]);
        }
        if (k.whiteRobe && !s.Back()) {  // a stole in the side colour
            Mask stole = s.M();
            stole.Rect(25, 30, 28, 46);
            // From the side only one strip of the stole is in sight.
            if (!s.Side()) stole.Rect(32, 30, 35, 46);
            s.Column(stole, k.side.cloth, 24, 36);
        }
    } else {
        Mask chest = s.M();
        chest.Polygon({{l, 29}, {r, 29}, {r - 1, 45}, {l + 1, 45}});
        const bool armored = k.build == Build::Armored;
        s.Column(chest, armored ? k.side.metal : k.side.cloth, l, r);
        if (armored && !s.Back()) {  // tabard over the armour
            Mask tabard = s.M();
            const float c = s.Side() ? 29 : 30, w = s.Side() ? 4 : 5;
            tabard.Polygon({{c - w, 33}, {c + w, 33}, {c + w, 49}, {c, 51}, {c - w, 49}});
            s.Column(tabard, k.side.cloth, c - w, c + w);
            Mask emblem = s.M();
            // Two crossed bars: an upright 2 wide and 8 high, and a crossbar 6 wide and 2 high.
            emblem.Rect(c - 0.5f, 36, c + 1.5f, 44).Rect(c - 2.5f, 38, c + 3.5f, 40);
            s.Flat(emblem, k.side.trim[3]);
        } else if (!armored) {  // tunic skirt
            Mask skirt = s.M();
            skirt.Polygon({{l + 1, 43}, {r - 1, 43}, {r + 1, 49}, {l - 1, 49}});
            s.Column(skirt, k.side.cloth, l - 1, r + 1, -0.1f);
            if (!s.Back()) {  // a leather strap across the chest
                Mask strap = s.M();
                // The thick line would stick out past the tunic at its ends, hence the cut to the
                // chest.
                strap.Line(l + 2, 30, r - 2, 42, 2.2f).Intersect(chest);
                s.Flat(strap, k.side.leather[1]);
            }
        }
    }
    // Every build gets the belt. It is painted after the robe, tabard and strap so that it lies
    // across them.
    Mask belt = s.M();
    belt.Rect(l + 1, 41, r - 1, 43.5f);
    s.Flat(belt, k.side.leather[1], k.side.leather[0]);
    if (!s.Back()) {
        Mask buckle = s.M();
        const float c = s.Side() ? 27 : 30;
        buckle.Rect(c - 1, 41, c + 1, 43.5f);
        s.Flat(buckle, k.side.trim[4]);
    }
}

void Arms(Sprite& s) {
    const Look& k = s.look;
    const bool armored = k.build == Build::Armored;
    const Ramp sleeve = armored ? k.side.metal : (k.build == Build::Robed ? s.Robe() : k.side.cloth);
    const Ramp hand = armored ? k.side.metal : s.Skin();
    // Draws one hanging arm: x is the sleeve's left edge at the shoulder and handX the centre of
    // the hand, which is painted second so that it lies over the cuff.
    auto arm = [&](float x, float handX) {
        Mask m = s.M();
        m.Polygon({{x, 30}, {x + 4, 30}, {x + 4.5f, 41}, {x - 0.5f, 41}});
        s.Column(m, sleeve, x - 0.5f, x + 4.5f);
        Mask h = s.M();
        h.Ellipse(handX, 42.5f, 2.6f, 2.6f);
        s.Ball(h, hand, handX, 42.5f, 2.6f, 2.6f, 0.1f);
    };
    if (s.Side()) {  // the near arm reaches forward
        Mask m = s.M();
        m.Line(31, 32, 25, 40, 4.6f);
        s.Column(m, sleeve, 22, 34);
        Mask h = s.M();
        h.Ellipse(23.5f, 41.5f, 2.6f, 2.6f);
        s.Ball(h, hand, 23.5f, 41.5f, 2.6f, 2.6f, 0.1f);
    } else {
        arm(17.5f, 19.5f);
        arm(38.5f, 40.5f);
    }
    if (armored) {
        // Shoulder plates go on after the sleeves to cover their tops. From the side only the
        // first entry is used, moved to column 31 where the near arm begins.
        const float pads[2] = {s.Side() ? 31.0f : 20.0f, 40.0f};
        for (int i = 0; i < (s.Side() ? 1 : 2); ++i) {
            const float x = pads[i];
            Mask p = s.M();
            p.Ellipse(x, 30.5f, 5, 3.6f);
            s.Ball(p, k.side.metal, x - 1, 29.5f, 5, 3.6f);
        }
    }
}

// ---- head -------------------------------------------------------------------------------

struct HeadPlace {
    // The centre of the head in canvas coordinates. Hair and headgear are mostly placed relative
    // to it, so they stay on the head when it moves.
    float cx, cy;
};

// From the side the head sits 1.5 pixels further left, leaning towards the facing direction.
HeadPlace HeadAt(const Sprite& s) { return s.Side() ? HeadPlace{28.5f, 19} : HeadPlace{30, 19}; }

void Face(Sprite& s, HeadPlace h) {
    const Ramp skin = s.Skin();
    Mask head = s.M();
    head.Ellipse(h.cx, h.cy, 9.8f, 9.3f);
    s.Ball(head, skin, h.cx - 1, h.cy - 1, 10, 10, 0.15f);
    // From behind the bare skin is left as it is, since HairAndBeard then lays a slightly larger
    // ellipse over it.
    if (s.Back()) return;
    const Color eye = Rgb(30, 24, 40), shine = Rgb(250, 250, 255);
    if (s.Side()) {
        // The features use fixed pixels, not offsets from the head centre, so a change in HeadAt
        // has to be carried over here by hand.
        s.canvas.Set(22, 20, eye);
        s.canvas.Set(22, 21, eye);
        s.canvas.Set(23, 20, shine);
        s.canvas.Set(23, 21, eye);
        s.canvas.Set(19, 22, skin[2]);  // nose tip past the cheek line
        s.canvas.Set(21, 25, skin[0]);
        s.canvas.Set(23, 23, Mix(skin[2], Rgb(240, 110, 110), 0.35f));
    } else {
        for (int ex : {25, 33}) {
            s.canvas.Set(ex, 20, eye);
            s.canvas.Set(ex + 1, 20, eye);
            s.canvas.Set(ex, 21, eye);
            s.canvas.Set(ex + 1, 21, eye);
            // Overwrites the top left pixel of the 2 x 2 eye, so it must come after the dark
            // pixels.
            s.canvas.Set(ex, 20, shine);
        }
        s.canvas.Set(29, 25, skin[0]);
        s.canvas.Set(30, 25, skin[0]);
        s.canvas.Set(24, 23, Mix(skin[2], Rgb(240, 110, 110), 0.35f));
        s.canvas.Set(35, 23, Mix(skin[2], Rgb(240, 110, 110), 0.35f));
        if (s.look.side.enemy) {  // a scowl
            // Two dark pixels over each eye slope down towards the nose. They exist only in the
            // front view.
            s.canvas.Set(25, 18, eye);
            s.canvas.Set(26, 19, eye);
            s.canvas.Set(34, 18, eye);
            s.canvas.Set(33, 19, eye);
        }
    }
}

void HairAndBeard(Sprite& s, HeadPlace h) {
    const Ramp hair = s.Hair();
    Mask m = s.M();
    if (s.Back()) {
        // A little larger than the head's own ellipse, so the hair hides the skin that Face
        // painted.
        m.Ellipse(h.cx, h.cy - 0.5f, 10.3f, 9.8f);
    } else if (s.Side()) {
        // ClipRows cuts the crown off above row 17, before the back of the head is added, so that
        // the hair behind the face can hang lower than the hair over the brow.
        m.Ellipse(h.cx + 1.5f, h.cy - 2.5f, 9.6f, 7.8f).ClipRows(0, 17);
        Mask back = s.M();
        back.Ellipse(h.cx + 3.5f, h.cy + 1, 7, 8.5f);
        Mask face = s.M();
        // Everything left of this edge, column 27.5 for the side view's head, is taken out of the
        // hair at the back, which keeps the face free.
        face.Rect(0, 0, h.cx - 1, 60);
        m.Unite(back.Subtract(face));
    } else {
        m.Ellipse(h.cx, h.cy - 2.5f, 10.4f, 8).ClipRows(0, 18);
        // A lock down each side of the face. These are added after the clipping, so they can reach
        // below the hairline.
        m.Rect(h.cx - 10, h.cy - 4, h.cx - 7.5f, h.cy + 4).Rect(h.cx + 7.5f, h.cy - 4, h.cx + 10, h.cy + 4);
        Mask fringe = s.M();  // a jagged fringe
        fringe.Polygon({{h.cx - 8, 14}, {h.cx - 5, 19}, {h.cx - 3, 15}, {h.cx, 19}, {h.cx + 3, 15},
                        {h.cx + 5, 19}, {h.cx + 8, 14}});
        m.Unite(fringe);
    }
    if (s.look.head == Headgear::Circlet && !s.Side()) {  // long hair to the shoulders
        m.Rect(h.cx - 11, h.cy - 2, h.cx - 7, h.cy + 11).Rect(h.cx + 7, h.cy - 2, h.cx + 11, h.cy + 11);
    }
    s.Ball(m, hair, h.cx - 2, h.cy - 4, 11, 10);
    if (s.look.beard && !s.Back()) {
        Mask b = s.M();
        if (s.Side())
            b.Polygon({{20, 23}, {28, 22}, {29, 30}, {23, 31}});
        else
            b.Polygon({{22, 22}, {38, 22}, {36, 30}, {30, 33}, {24, 30}});
        Mask mouth = s.M();
        // Leaves a gap in the beard around row 25, where Face has already painted the mouth;
        // without it the beard would cover the mouth.
        mouth.Rect(s.Side() ? 20 : 28, 24.5f, s.Side() ? 23 : 32, 26);
        s.Ball(b.Subtract(mouth), hair, h.cx, 24, 8, 8);
    }
}

void Plume(Sprite& s, HeadPlace h) {
    // From the side the plume sweeps back to the right, away from the face; from the front and
    // behind it stands upright on the dome.
    Mask p = s.M();
    if (s.Side())
        p.Polygon({{h.cx - 2, 9}, {h.cx + 1, 4}, {h.cx + 8, 5}, {h.cx + 13, 13}, {h.cx + 5, 10}});
    else
        p.Ellipse(h.cx, 6.5f, 3, 5.5f);
    s.Ball(p, s.Cloth(), h.cx - 1, 6, 6, 6);
}

// The metal dome and its rim that every helm has; a closed helm comes down over the face, which
// shows only through the visor.
void HelmDome(Sprite& s, HeadPlace h, bool closed) {
    const Look& k = s.look;
    Mask dome = s.M();
    // A limit of 60 rows keeps the whole ellipse, while 18 keeps rows 0 to 17 and leaves the face
    // below untouched.
    dome.Ellipse(h.cx, h.cy - 1, 10.8f, 10.2f).ClipRows(0, closed ? 60 : 18);
    if (closed && !s.Back()) {
        Mask open = s.M();
        // Only the side view has a cut in the dome. From the front the mask stays empty, the
        // subtraction changes nothing, and ClosedHelm paints the slit onto the metal.
        if (s.Side()) open.Rect(0, 18, h.cx - 2, 23);
        dome.Subtract(open);
    }
    s.Ball(dome, k.side.metal, h.cx - 2, h.cy - 4, 11, 11, 0.05f);
    Mask rim = s.M();
    // The bar is wider than the dome, so intersecting it makes the rim end at the dome's curve.
    rim.Rect(h.cx - 11, h.cy - 3, h.cx + 11, h.cy - 1).Intersect(dome);
    s.Flat(rim, k.side.trim[2], k.side.trim[0]);
}

// A helm's nose guard from row top to row bottom.
void Nasal(Sprite& s, HeadPlace h, float top, float bottom) {
    const Ramp& metal = s.look.side.metal;
    Mask nasal = s.M();
    nasal.Rect(h.cx - 1, top, h.cx + 1, bottom);
    s.Flat(nasal, metal[3], metal[1]);
}

// The closed helm: visor slit with two glints of the eyes behind it, nose guard and plume.
void ClosedHelm(Sprite& s, HeadPlace h) {
    HelmDome(s, h, true);
    if (!s.Back()) {
        Mask slit = s.M();
        if (s.Side())
            slit.Rect(18, 20, h.cx - 2, 22);
        else
            slit.Rect(h.cx - 7, 20, h.cx + 7, 22);
        s.Flat(slit, Rgb(20, 18, 30));
        if (!s.Side()) {
            // With the head at column 30 the glints land on columns 25 and 33 of row 20, the same
            // pixels as the shine of the eyes in Face.
            s.canvas.Set(static_cast<int>(h.cx) - 5, 20, Rgb(255, 240, 200));
            s.canvas.Set(static_cast<int>(h.cx) + 3, 20, Rgb(255, 240, 200));
            // Painted after the slit so that the guard crosses it and splits it in two.
            Nasal(s, h, 19, 26);
        }
    }
    Plume(s, h);
}

// The open helm: the face free below the rim, a nose guard seen from the front, and a plume.
void OpenHelm(Sprite& s, HeadPlace h) {
    HelmDome(s, h, false);
    if (!s.Back() && !s.Side()) Nasal(s, h, 15, 22);
    Plume(s, h);
}

// The horned helm: two horns of bone, one seen from the side.
void HornHelm(Sprite& s, HeadPlace h) {
    HelmDome(s, h, false);
    const Ramp bone = MakeRamp(Rgb(236, 224, 196));
    for (int side : {-1, 1}) {
        if (s.Side() && side < 0) continue;
        Mask horn = s.M();
        // Multiplying the offsets by side mirrors one outline for both horns. From the front the
        // bases are at columns 21 and 39 and the tips at 16 and 44.
        const float x = s.Side() ? h.cx + 1 : h.cx + side * 9;
        horn.Polygon({{x - 2.5f * side, 13}, {x + 2.5f * side, 13.5f}, {x + 6 * side, 6},
                      {x + 5 * side, 2}});
        s.Ball(horn, bone, x + 2 * side, 8, 5, 6);
    }
}

// A hood over the head and shoulders, its face opening in shadow (or dark with two glowing eyes).
void Hood(Sprite& s, HeadPlace h) {
    const Look& k = s.look;
    Mask hood = s.M();
    hood.Ellipse(h.cx + (s.Side() ? 1 : 0), h.cy - 1, 11.2f, 10.8f);
    hood.Polygon({{h.cx - 10, h.cy + 4}, {h.cx + 10, h.cy + 4}, {h.cx + 12, h.cy + 12}, {h.cx - 12, h.cy + 12}});
    if (!s.Back()) {
        Mask open = s.M();
        if (s.Side())
            open.Ellipse(h.cx - 4, h.cy + 2, 6.5f, 6.8f);
        else
            open.Ellipse(h.cx, h.cy + 2.5f, 7.2f, 6.8f);
        // Cutting the opening out of the mask leaves the face and hair painted earlier visible
        // through it, so Hood has to run after them.
        hood.Subtract(open);
    }
    // A robed figure's hood matches its robe; the other builds get a fixed green.
    const Ramp cloth = k.build == Build::Robed ? s.Robe() : MakeRamp(Rgb(84, 100, 60));
    s.Ball(hood, cloth, h.cx - 2, h.cy - 3, 12, 12, -0.05f);
    if (!s.Back() && k.darkRobe) {  // nothing of the face but two glowing eyes
        // Darkens pixels within 7.5 of the opening's centre. Testing the hood mask spares the
        // cloth, and testing alpha keeps clear pixels clear so that the silhouette does not grow.
        // Adding 0.5 measures from the pixel's centre.
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                if (s.canvas.Get(x, y).a && !hood.Has(x, y) && std::hypot(x + 0.5f - h.cx + (s.Side() ? 4 : 0), y + 0.5f - h.cy - 2.5f) < 7.5f)
                    s.canvas.Set(x, y, Rgb(16, 12, 24));
        // The eyes take their colour from the same orb entry that WeaponAt uses for a staff.
        const Color glow = MakeRamp(k.orb)[4];
        const int ey = static_cast<int>(h.cy) + 1;
        if (s.Side()) {
            s.canvas.Set(22, ey, glow);
            s.canvas.Set(23, ey, glow);
        } else {
            for (int ex : {26, 27, 32, 33}) s.canvas.Set(ex, ey, glow);
        }
    } else if (!s.Back()) {  // the hood's shadow across the brow
        // For a head at (30, 19) this covers columns 23 to 37 and rows 14 to 16. Only painted
        // pixels outside the cloth are darkened, so it works on whatever skin and hair show there.
        for (int x = static_cast<int>(h.cx) - 7; x <= static_cast<int>(h.cx) + 7; ++x)
            for (int y = static_cast<int>(h.cy) - 5; y <= static_cast<int>(h.cy) - 3; ++y) {
                const Color c = s.canvas.Get(x, y);
                if (c.a && !hood.Has(x, y)) s.canvas.Set(x, y, Scale(c, 0.55f));
            }
    }
}

// A pointed hat with its band, brim and star.
void WizardHat(Sprite& s, HeadPlace h) {
    const Look& k = s.look;
    const Ramp& cloth = s.Cloth();
    // The tip lies above row 0 in both outlines; Mask drops pixels outside its bounds, so the hat
    // is simply cut off at the top edge.
    Mask cone = s.M();
    if (s.Side())
        cone.Polygon({{h.cx - 7, 12}, {h.cx + 9, 12}, {h.cx + 10, 3}, {h.cx + 16, -1}, {h.cx + 4, 0}});
    else
        cone.Polygon({{h.cx - 8, 12}, {h.cx + 8, 12}, {h.cx + 3, 2}, {h.cx + 9, -2}, {h.cx - 1, -1}});
    s.Ball(cone, cloth, h.cx - 3, 4, 10, 12);
    Mask band = s.M();
    band.Rect(h.cx - 8, 9, h.cx + 9, 12).Intersect(cone);
    s.Flat(band, k.side.trim[3], k.side.trim[0]);
    Mask brim = s.M();
    // The brim goes on after the band and covers its lower rows, which makes the cone look set
    // into it.
    brim.Ellipse(h.cx + (s.Side() ? 1 : 0), 13, 15, 3.4f);
    s.Ball(brim, cloth, h.cx - 2, 12, 15, 4);
    if (!s.Back()) {
        Mask star = s.M();
        star.Rect(h.cx - 0.5f, 4, h.cx + 1.5f, 8).Rect(h.cx - 1.5f, 5, h.cx + 2.5f, 7);
        s.Flat(star, Rgb(252, 236, 140));
    }
}

// A band around the brow with a gem.
void Circlet(Sprite& s, HeadPlace h) {
    const Look& k = s.look;
    Mask band = s.M();
    // Slightly larger than the head and clipped to rows 13 and 14, so the ellipse leaves a thin
    // band that follows the head's width.
    band.Ellipse(h.cx, h.cy - 1, 10.6f, 10).ClipRows(static_cast<int>(h.cy) - 6, static_cast<int>(h.cy) - 4);
    s.Flat(band, k.side.trim[3], k.side.trim[0]);
    if (!s.Back()) {
        Mask gem = s.M();
        gem.Ellipse(s.Side() ? h.cx - 7 : h.cx, h.cy - 5, 1.8f, 1.8f);
        s.Flat(gem, k.side.cloth[4], k.side.cloth[1]);
    }
}

// A band tied at the side with its loose ends.
void Bandana(Sprite& s, HeadPlace h) {
    Mask band = s.M();
    band.Ellipse(h.cx, h.cy - 1, 10.6f, 10).ClipRows(static_cast<int>(h.cy) - 6, static_cast<int>(h.cy) - 3);
    Mask tails = s.M();  // the knot's loose ends
    const float tx = s.Back() ? h.cx : h.cx + 9;
    tails.Line(tx, h.cy - 4, tx + 5, h.cy + 3, 2.2f).Line(tx, h.cy - 4, tx + 7, h.cy - 1, 2.2f);
    // The tails join after the band has been clipped to its three rows; clipping afterwards would
    // cut off their loose ends.
    band.Unite(tails);
    s.Ball(band, s.Cloth(), h.cx - 2, h.cy - 4, 11, 9);
}

// A cap with its peak and a feather.
void FeatherCap(Sprite& s, HeadPlace h) {
    Mask cap = s.M();
    cap.Ellipse(h.cx + (s.Side() ? 1 : 0), h.cy - 3, 10.8f, 8.5f).ClipRows(0, static_cast<int>(h.cy) - 3);
    Mask peak = s.M();
    // The peak shows only from the side, pointing left over the face. In the other views the mask
    // stays empty and the union adds nothing.
    if (s.Side()) peak.Polygon({{h.cx - 13, h.cy - 3}, {h.cx, h.cy - 6}, {h.cx, h.cy - 3}});
    cap.Unite(peak);
    s.Ball(cap, MakeRamp(Rgb(70, 110, 60)), h.cx - 2, h.cy - 6, 11, 8);
    Mask feather = s.M();
    const float fx = s.Back() ? h.cx - 3 : h.cx + 4;
    feather.Line(fx, h.cy - 9, fx + 9, h.cy - 17, 3);
    s.Ball(feather, s.Cloth(), fx + 3, h.cy - 14, 6, 4);
}

// Runs after Face and HairAndBeard in every view, because headgear covers parts of both. A value
// with no case here leaves the hair bare.
void Headgear_(Sprite& s, HeadPlace h) {
    switch (s.look.head) {
        case Headgear::Helm: ClosedHelm(s, h); break;
        case Headgear::OpenHelm: OpenHelm(s, h); break;
        case Headgear::HornHelm: HornHelm(s, h); break;
        case Headgear::Hood: Hood(s, h); break;
        case Headgear::WizardHat: WizardHat(s, h); break;
        case Headgear::Circlet: Circlet(s, h); break;
        case Headgear::Bandana: Bandana(s, h); break;
        case Headgear::FeatherCap: FeatherCap(s, h); break;
    }
}

// ---- weapons ----------------------------------------------------------------------------

// Weapons are drawn for a hand at (hx, 42.5) held on the figure's screen-left side and
// mirrored for the other side; `dir` is -1 when pointing out to the left.
void WeaponAt(Sprite& s, float hx, float dir) {
    const Look& k = s.look;
    const Ramp& metal = k.side.metal;
    const Ramp& wood = k.side.leather;
    const float hy = 42.5f;
    switch (k.weapon) {
        case Weapon::Sword: {
            // The tip lies further out but lower from the side. With DrawSprite's hands the front
            // view gives 19.5 - 9 and the side view 23.5 - 13, both column 10.5.
            const float tipX = hx + dir * (s.Side() ? 13 : 9), tipY = s.Side() ? 20 : 17;
            Mask blade = s.M();
            blade.Line(hx + dir * 1.5f, hy - 3, tipX, tipY, 3.2f);
            // The sign of dir decides which end of the blade is further left, so the span is put
            // in order here.
            s.Column(blade, metal, std::min(hx, tipX) - 1, std::max(hx, tipX) + 1, 0.15f);
            Mask guard = s.M();
            // The tilt follows dir, so the guard crosses the blade whichever way it leans.
            guard.Line(hx - 3.5f, hy - 2.5f + dir * 1.5f, hx + 4, hy - 2.5f - dir * 1.5f, 2.2f);
            s.Flat(guard, k.side.trim[3], k.side.trim[0]);
            Mask grip = s.M();
            grip.Line(hx, hy + 1, hx - dir * 1, hy + 5, 2);
            s.Flat(grip, wood[1]);
            break;
        }
        case Weapon::Axe: {
            Mask haft = s.M();
            haft.Line(hx - dir * 1.5f, hy + 6, hx + dir * 5, 18, 2.4f);
            s.Column(haft, wood, hx - 2, hx + 6);
            Mask head = s.M();
            // The axe head starts at the column where the haft's upper end lies, and dir turns its
            // cutting edge away from the figure.
            const float ax = hx + dir * 5, ay = 21;
            head.Polygon({{ax, ay - 3}, {ax + dir * 8, ay - 7}, {ax + dir * 10, ay + 1}, {ax + dir * 7, ay + 7}, {ax, ay + 3}});
            s.Ball(head, metal, ax + dir * 4, ay - 2, 7, 7, 0.1f);
            break;
        }
        case Weapon::Spear: {
            Mask shaft = s.M();
            shaft.Line(hx + dir * 1, 56, hx + dir * 4, 6, 2.2f);
            s.Column(shaft, wood, hx - 2, hx + 5);
            const float tx = hx + dir * 4.3f;
            Mask head = s.M();
            // The point reaches above row 0 and is cut off there by the mask's bounds.
            head.Polygon({{tx - 2.5f, 8}, {tx, -1}, {tx + 2.5f, 8}, {tx, 11}});
            s.Ball(head, metal, tx - 1, 4, 3, 6, 0.15f);
            Mask pennant = s.M();
            // The pennant flies against dir, back towards the figure, with a notch cut into its
            // free end.
            pennant.Polygon({{tx, 11}, {tx - dir * 8, 13}, {tx - dir * 5, 15.5f}, {tx - dir * 8, 18}, {tx, 17}});
            s.Ball(pennant, s.Cloth(), tx - dir * 4, 13, 6, 4);
            break;
        }
        case Weapon::Bow: {
            // Seen from the front the bow is a curve beside the hand with its string.
            Mask bow = s.M();
            const float bx = hx + dir * 1;
            // The ring is a full circle centred 12 pixels to the figure's side of the grip; the
            // mask below keeps only the arc beyond the grip. For a hand at 19.5 pointing left, the
            // centre is column 30.5 and the kept part ends at column 19.5.
            bow.Ring(bx - dir * 12, hy - 12, 15.5f, 17.8f);
            Mask keep = s.M();
            keep.Rect(dir < 0 ? 0 : bx, 25, dir < 0 ? bx + 1 : 60, 58);
            bow.Intersect(keep).ClipRows(27, 56);
            s.Flat(bow, wood[2], wood[0]);
            Mask string = s.M();
            string.Line(bx + dir * 1.5f, 28, bx + dir * 1.5f, 55, 1);
            s.Flat(string, Rgb(236, 232, 220));
            Mask hand = s.M();
            hand.Ellipse(hx, hy, 2.6f, 2.6f);
            // The hand is painted again so that it closes over the bow and string, which would
            // otherwise lie on top of it.
            s.Ball(hand, s.Skin(), hx, hy, 2.6f, 2.6f, 0.1f);
            break;
        }
        case Weapon::Crossbow: {
            Mask stock = s.M();
            stock.Line(hx - dir * 2, hy + 1, hx + dir * 8, hy - 6, 3);
            s.Column(stock, wood, hx - 4, hx + 9);
            Mask prod = s.M();
            // The front end of the stock, where both the prod and the bolt are attached.
            const float px = hx + dir * 8, py = hy - 6;
            prod.Line(px - 5, py - 4, px + 5, py + 4, 2);
            s.Flat(prod, metal[2], metal[0]);
            Mask bolt = s.M();
            bolt.Line(px, py, px + dir * 3, py - 2, 1.2f);
            s.Flat(bolt, k.side.trim[3]);
            break;
        }
        case Weapon::Staff: {
            Mask shaft = s.M();
            shaft.Line(hx, 56, hx + dir * 1, 11, 2.4f);
            s.Column(shaft, wood, hx - 2, hx + 3);
            const float ox = hx + dir * 1, oy = 8;
            Mask prongs = s.M();
            prongs.Line(ox - 3.5f, 12, ox - 4, 6, 1.5f).Line(ox + 3.5f, 12, ox + 4, 6, 1.5f);
            s.Flat(prongs, k.side.trim[3], k.side.trim[0]);
            Mask orb = s.M();
            orb.Ellipse(ox, oy, 3.6f, 3.6f);
            // Calls Paint directly because Ball would draw a dark border around the orb; here the
            // shading runs right to its rim.
            Paint(s.canvas, orb, SphereShader(MakeRamp(k.orb), ox - 0.5f, oy - 0.5f, 3.6f, 3.6f, 0.25f));
            s.canvas.Set(static_cast<int>(ox) - 1, static_cast<int>(oy) - 2, Rgb(255, 255, 255));
            break;
        }
    }
}

void Shield(Sprite& s) {
    const Look& k = s.look;
    if (k.shield == ShieldKind::None) return;
    // The shield sits over the right arm from the front, over the body from the side, and in the
    // middle of the back from behind.
    float cx = 41, cy = 40;
    if (s.Side()) cx = 33, cy = 39;
    if (s.Back()) cx = 30, cy = 37;
    Mask m = s.M();
    if (k.shield == ShieldKind::Kite) {
        const float w = s.Side() ? 5 : 6;
        m.Polygon({{cx - w, cy - 8}, {cx + w, cy - 8}, {cx + w, cy + 1}, {cx, cy + 10}, {cx - w, cy + 1}});
    } else {
        m.Ellipse(cx, cy, s.Side() ? 5.5f : 7, 7);
    }
    if (s.Back()) {  // its wooden back, slung between the shoulders
        s.Ball(m, k.side.leather, cx - 2, cy - 3, 7, 9);
        Mask strap = s.M();
        strap.Line(cx - 6, cy - 6, cx + 6, cy + 6, 1.5f).Intersect(m);
        s.Flat(strap, k.side.leather[0]);
        // From behind neither the coloured field nor the emblem can be seen.
        return;
    }
    s.Ball(m, k.side.metal, cx - 2, cy - 3, 7, 9);
    Mask field = s.M();
    if (k.shield == ShieldKind::Kite) {
        const float w = s.Side() ? 3.5f : 4.5f;
        // Smaller than the shield painted before it, so a rim of metal stays visible: from the
        // front the half-width is 4.5 inside 6.
        field.Polygon({{cx - w, cy - 6.5f}, {cx + w, cy - 6.5f}, {cx + w, cy + 0.5f}, {cx, cy + 7.5f}, {cx - w, cy + 0.5f}});
    } else {
        field.Ellipse(cx, cy, s.Side() ? 4 : 5.3f, 5.3f);
    }
    s.Ball(field, k.side.cloth, cx - 2, cy - 3, 7, 9);
    Mask emblem = s.M();
    if (k.shield == ShieldKind::Kite)
        emblem.Rect(cx - 0.5f, cy - 5, cx + 1.5f, cy + 4).Rect(cx - 3, cy - 3, cx + 4, cy - 1);
    else
        emblem.Ellipse(cx, cy, 1.8f, 1.8f);
    s.Flat(emblem, k.side.trim[3]);
}

// Dithers an ellipse under the feet by setting every other pixel in a checkerboard. Only clear
// pixels are touched, so it must run after the figure is finished, or the figure would not shield
// its own pixels.
void GroundShadow(Canvas& c) {
    Mask m(kSize, kSize);
    m.Ellipse(30, 55.5f, 13, 3.2f);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            if (m.Has(x, y) && !c.Opaque(x, y) && (x + y) % 2) c.Set(x, y, Rgb(22, 26, 30));
}

}  // namespace

Canvas DrawSprite(const Look& look, Facing facing) {
    Sprite s{look, facing};
    const HeadPlace h = HeadAt(s);
    // Spear and staff are long enough to run behind the whole body, so the back view paints them
    // first and the other weapons after the shield.
    const bool pole = look.weapon == Weapon::Spear || look.weapon == Weapon::Staff;
    if (s.Back()) {
        // From behind, the weapon in the right hand is on the screen's right, partly hidden.
        if (pole) WeaponAt(s, 40.5f, 1);
        Legs(s);
        Torso(s);
        Arms(s);
        // From behind the cape is nearest to the viewer and covers legs, torso and arms; in the
        // other two views it is painted first and lies behind them.
        Cape(s);
        Quiver(s);
        Shield(s);
        if (!pole) WeaponAt(s, 40.5f, 1);
        Face(s, h);
        HairAndBeard(s, h);
        Headgear_(s, h);
    } else if (s.Side()) {
        Cape(s);
        Quiver(s);
        Legs(s);
        Torso(s);
        Face(s, h);
        HairAndBeard(s, h);
        Headgear_(s, h);
        Shield(s);
        // The near arm comes after the head and shield because it reaches across the body, and the
        // weapon follows so that it lies over the hand.
        Arms(s);
        WeaponAt(s, 23.5f, -1);
    } else {
        Cape(s);
        Quiver(s);
        Legs(s);
        Torso(s);
        Arms(s);
        Face(s, h);
        HairAndBeard(s, h);
        Headgear_(s, h);
        Shield(s);
        WeaponAt(s, 19.5f, -1);
    }
    // Outlining before the shadow matters: the other way round each shadow pixel would count as
    // opaque and get an ink border of its own.
    s.canvas.Outline(kInk);
    GroundShadow(s.canvas);
    return s.canvas;
}

// Works on a copy, so the sprite passed in keeps its colours and both can be used.
Canvas Greyed(const Canvas& sprite) {
    Canvas out = sprite;
    out.Map([](int, int, Color c) {
        // Clear pixels are returned as they are; otherwise the background would turn into opaque
        // grey.
        if (!c.a) return c;
        const int lum = (c.r * 30 + c.g * 59 + c.b * 11) / 100;
        // Squeezes brightness into 24 to 164, so contrast drops and even the blue channel's extra
        // 10 stays below 255. The ink colour (18, 14, 26) has a brightness of 16, which gives 24 +
        // 8 = 32 and the result (32, 32, 42).
        const int v = 24 + lum * 55 / 100;
        return Color{static_cast<uint8_t>(v), static_cast<uint8_t>(v), static_cast<uint8_t>(v + 10), 255};
    });
    return out;
}
