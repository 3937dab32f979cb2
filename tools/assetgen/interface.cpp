// Cursor, target markers, range markings, menu bars and the turn banners.
#include <cmath>
#include <string>

#include "art.h"
#include "shading.h"

namespace {

constexpr int kTile = 60;
const Color kInk = Rgb(12, 10, 20);

// Corner brackets leave the tile's middle free for the character standing on it.
Canvas Cursor() {
    Canvas c(kTile, kTile);
    Mask m(kTile, kTile);
    constexpr float kArm = 15, kThick = 3.5f, kIn = 1.5f;
    for (int cy : {0, 1})
        for (int cx : {0, 1}) {
            // Each corner gets a horizontal and a vertical bar that overlap there. On the right
            // the horizontal one starts at 60 - 1.5 - 15 = 43.5, on the left at 1.5.
            const float x0 = cx ? kTile - kIn - kArm : kIn, y0 = cy ? kTile - kIn - kThick : kIn;
            m.Rect(x0, y0, x0 + kArm, y0 + kThick);
            const float vx = cx ? kTile - kIn - kThick : kIn, vy = cy ? kTile - kIn - kArm : kIn;
            m.Rect(vx, vy, vx + kThick, vy + kArm);
        }
    Paint(c, m, [](int x, int y) {
        // Every seventh diagonal is white, which puts bright flecks along the yellow brackets.
        return (x + y) % 7 == 0 ? Rgb(255, 255, 255) : (y < 30 ? Rgb(255, 242, 140) : Rgb(250, 214, 80));
    });
    c.Outline(kInk);
    return c;
}

// Gives all target markers the same shading and outline; the callback only has to add its shape to
// an empty mask of one tile.
Canvas Marker(const std::function<void(Mask&)>& shape, const Ramp& ramp) {
    Canvas c(kTile, kTile);
    Mask m(kTile, kTile);
    shape(m);
    Paint(c, m, SphereShader(ramp, 24, 22, 40, 40, 0.2f), ramp[1]);
    c.Outline(kInk);
    return c;
}

// A square marking that lets the terrain show through: a bright inset frame and a sparse
// stipple inside it, which reads as a tint at a glance.
Canvas RangeMark(Color line, Color light) {
    Canvas c(kTile, kTile);
    Mask frame(kTile, kTile);
    // A 54 pixel square minus a 50 pixel one leaves a frame 2 pixels wide, set 3 pixels in from
    // the tile's edge.
    frame.Rect(3, 3, 57, 57).Subtract(Mask(kTile, kTile).Rect(5, 5, 55, 55));
    Paint(c, frame, [&](int x, int y) { return (x + y) % 2 ? line : light; });
    // Has to come before the stipple: outlined afterwards, the dots would get dark rims of their
    // own and hide the terrain.
    c.Outline(kInk, true);
    for (int y = 7; y < 53; ++y)
        for (int x = 7; x < 53; ++x)
            if ((x + y) % 4 == 0 && y % 2 == 0) c.Set(x, y, line);
    return c;
}

Canvas MenuBackground() {
    Canvas c(120, 80);
    const Ramp navy = {{Rgb(8, 12, 32), Rgb(14, 22, 52), Rgb(22, 34, 76), Rgb(34, 50, 104), Rgb(70, 92, 150)}};
    c.Map([&](int x, int y, Color) {
        // Distance to the nearest edge, 0 on the border itself, so each value of d is a ring one
        // pixel wide.
        const int d = std::min(std::min(x, y), std::min(119 - x, 79 - y));
        if (d == 0) return kInk;
        if (d == 1) return (x < y * 1.5f) ? navy[4] : navy[3];  // bevel: lit top-left edge
        if (d == 2) return navy[0];
        return Tone(navy, 0.55f - 0.25f * y / 80.0f, x, y);
    });
    return c;
}

// Both states share the 120 x 20 size. The selected bar has a gold border, a light blue ring and a
// fill that darkens downward; the other is flat grey.
Canvas MenuBar(bool selected) {
    Canvas c(120, 20);
    const Ramp blue = {{Rgb(20, 50, 120), Rgb(36, 84, 176), Rgb(52, 116, 214), Rgb(90, 156, 236), Rgb(190, 226, 255)}};
    const Ramp grey = {{Rgb(34, 34, 40), Rgb(50, 50, 58), Rgb(66, 66, 74), Rgb(84, 84, 92), Rgb(120, 120, 128)}};
    c.Map([&](int x, int y, Color) {
        const int d = std::min(std::min(x, y), std::min(119 - x, 19 - y));
        if (selected) {
            if (d == 0) return Rgb(255, 236, 140);
            if (d == 1) return blue[4];
            return Tone(blue, 0.75f - 0.5f * y / 20.0f, x, y);
        }
        if (d == 0) return grey[0];
        // Diagonal hatching: the look of a control that cannot be used.
        return (x + y) % 6 < 2 ? grey[1] : grey[2];
    });
    return c;
}

// Paints from back to front: ribbon ends, band, gold trim, letter shadow, letter rim, letters.
// Each step covers part of the one before, so the order can't be changed freely.
Canvas Banner(const std::string& text, const Ramp& cloth) {
    constexpr int kW = 320, kH = 120;
    Canvas c(kW, kH);
    const Ramp gold = MakeRamp(Rgb(236, 190, 70));
    // Folded ribbon ends behind the band.
    for (int s : {0, 1}) {
        Mask tail(kW, kH);
        // x0 is the outer end and x1 the inner one: 4 and 44 on the left, 316 and 276 on the
        // right. The inner ends reach under the band, which starts at 26, so no gap shows at the
        // joint.
        const float x0 = s ? kW - 4.0f : 4.0f, x1 = s ? kW - 44.0f : 44.0f;
        // The middle point lies 14 pixels further in than the outer corners and cuts the notch
        // into the ribbon's end.
        tail.Polygon({{x1, 34}, {x0, 34}, {s ? x0 - 14 : x0 + 14, 64}, {x0, 96}, {x1, 96}});
        Paint(c, tail, CylinderShader(cloth, 0, kW, -0.3f), cloth[0]);
    }
    Mask band(kW, kH);
    band.Rect(26, 22, kW - 26, 100);
    Paint(c, band, [&](int x, int y) { return Tone(cloth, 0.75f - 0.45f * (y - 22) / 78.0f, x, y); }, cloth[0]);
    for (float y : {26.0f, 92.0f}) {
        Mask trim(kW, kH);
        trim.Rect(26, y, kW - 26, y + 4);
        // The upper two rows of each strip are light and the lower two dark, so it looks raised.
        Paint(c, trim, [&](int x, int yy) { return Tone(gold, yy < y + 2 ? 0.8f : 0.45f, x, yy); }, gold[0]);
    }
    // Each letter takes 6 columns at scale 4, 24 pixels, less the blank column after the last one.
    // "Player Turn" has 11 characters and is 260 wide, just inside the band's 268; a twelfth would
    // make it 284 and run over the ends.
    const int width = static_cast<int>(text.size()) * 24 - 4;
    const int x0 = (kW - width) / 2, y0 = 40;
    const Mask letters = TextMask(text, x0, y0, 4, kW, kH, 6);
    Mask shadow(kW, kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (letters.Has(x - 3, y - 3)) shadow.Put(x, y);
    PaintFlat(c, shadow, Mix(cloth[0], kInk, 0.5f));
    Mask rim(kW, kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            for (int d = 0; d < 9 && !rim.Has(x, y); ++d)
                if (letters.Has(x + d % 3 - 1, y + d / 3 - 1) && !letters.Has(x, y)) rim.Put(x, y);
    PaintFlat(c, rim, kInk);
    Paint(c, letters, [](int, int y) {
        // The limits follow y0 = 40: capitals are 7 rows of 4 pixels, so they cover 40 to 67 and
        // show all three tones.
        return y < 52 ? Rgb(255, 255, 255) : (y < 62 ? Rgb(255, 244, 196) : Rgb(246, 206, 100));
    });
    c.Outline(kInk);
    return c;
}

}  // namespace

void AddInterfacePictures(PictureList& out) {
    const Ramp red = MakeRamp(Rgb(226, 48, 40));
    out.push_back({"cursor_2.tif", Cursor(), true});
    out.push_back({"point.tif", Marker([](Mask& m) {
        m.Ring(30, 30, 22, 26.5f);
        // Four small triangles, one at the middle of each side, with their tips pointing inward at
        // the ring.
        m.Polygon({{27, 1}, {33, 1}, {30, 12}}).Polygon({{27, 59}, {33, 59}, {30, 48}});
        m.Polygon({{1, 27}, {1, 33}, {12, 30}}).Polygon({{59, 27}, {59, 33}, {48, 30}});
    }, red), true});
    out.push_back({"cross.tif", Marker([](Mask& m) { m.Line(10, 10, 50, 50, 7).Line(50, 10, 10, 50, 7); }, red), true});
    // The same 8 pixel bar as linev.tif with x and y exchanged; both stop 2 pixels short of the
    // tile's edge, which leaves room for the outline.
    out.push_back({"lineh.tif", Marker([](Mask& m) { m.Rect(2, 26, 58, 34); }, red), true});
    out.push_back({"linev.tif", Marker([](Mask& m) { m.Rect(26, 2, 34, 58); }, red), true});
    out.push_back({"bigcross.tif", Marker([](Mask& m) { m.Rect(2, 25, 58, 35).Rect(25, 2, 35, 58); }, red), true});
    out.push_back({"circle.tif", Marker([](Mask& m) { m.Ring(30, 30, 19, 25); }, red), true});
    out.push_back({"splat.tif", Marker([](Mask& m) {
        for (int i = 0; i < 10; ++i) {
            // Ten blobs about 36 degrees apart, as 0.628 is a tenth of a full turn. The hash
            // shifts each one's angle, distance and size, and since it gets only i and constants,
            // nothing here varies between runs.
            const float a = i * 0.628f + Hash01(i, 0, 91);
            const float r = 12 + 12 * Hash01(i, 1, 91);
            m.Ellipse(30 + std::cos(a) * r, 30 + std::sin(a) * r, 3 + 3 * Hash01(i, 2, 91), 3 + 3 * Hash01(i, 3, 91));
        }
        // Fills the middle that the blobs circle around.
        m.Ellipse(30, 30, 15, 13);
    }, red), true});
    out.push_back({"range_3.tif", RangeMark(Rgb(255, 255, 255), Rgb(214, 226, 240)), true});
    out.push_back({"attack.tif", RangeMark(Rgb(250, 52, 40), Rgb(255, 130, 100)), true});
    // Yellow, as the help screen tells the players: the spell radius is not the attack range.
    out.push_back({"spell.tif", RangeMark(Rgb(252, 208, 16), Rgb(255, 236, 110)), true});
    // The menu pictures pass false where the others pass true; their colour functions return a
    // solid colour for every pixel, with no terrain meant to show through.
    out.push_back({"menu_bg.tif", MenuBackground(), false});
    out.push_back({"menu_sel.tif", MenuBar(true), false});
    out.push_back({"menu_na.tif", MenuBar(false), false});
    // This blue is the same base colour as the cloth in Friendly(), written out again, so a new
    // side colour has to be entered in both places.
    out.push_back({"playerturn.tif", Banner("Player Turn", MakeRamp(Rgb(52, 100, 214))), true});
    out.push_back({"enemyturn.tif", Banner("Enemy Turn", MakeRamp(Rgb(200, 40, 44))), true});
}
