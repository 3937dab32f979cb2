// The battlefield tiles. Every texture is built from noise and patterns whose periods divide 60,
// so a tile joins itself seamlessly in both directions.
#include <cmath>
#include <numbers>

#include "art.h"
#include "shading.h"

namespace {

constexpr int kTile = 60;
constexpr float kTau = 2.0f * std::numbers::pi_v<float>;

int Wrap(int v) { return ((v % kTile) + kTile) % kTile; }

float Layered(int x, int y, uint32_t seed) {
    return 0.5f * PeriodicNoise(x, y, 20, kTile, seed) + 0.3f * PeriodicNoise(x, y, 10, kTile, seed + 1) +
           0.2f * PeriodicNoise(x, y, 5, kTile, seed + 2);
}

Canvas Grass() {
    const Ramp green = {{Rgb(40, 92, 46), Rgb(62, 122, 50), Rgb(84, 146, 58), Rgb(112, 170, 68),
                         Rgb(150, 196, 88)}};
    Canvas c(kTile, kTile);
    c.Map([&](int x, int y, Color) { return Tone(green, 0.22f + 0.5f * Layered(x, y, 11), x, y); });
    // Tufts: a bright blade over a shadowed root, scattered on a jittered grid.
    for (int gy = 0; gy < 6; ++gy)
        for (int gx = 0; gx < 6; ++gx) {
            const int x = gx * 10 + static_cast<int>(Hash(gx, gy, 21) % 9);
            const int y = gy * 10 + static_cast<int>(Hash(gx, gy, 22) % 9);
            const bool tall = Hash(gx, gy, 23) % 3 == 0;
            c.Set(Wrap(x), Wrap(y + 1), green[0]);
            c.Set(Wrap(x + 1), Wrap(y + 1), green[1]);
            c.Set(Wrap(x), Wrap(y), green[3]);
            c.Set(Wrap(x - 1), Wrap(y - 1), green[3]);
            c.Set(Wrap(x + 1), Wrap(y - 1), green[4]);
            if (tall) c.Set(Wrap(x + 1), Wrap(y - 2), green[4]);
        }
    // Two small flowers; few enough that the repeat does not show.
    const struct { int x, y; Color petal; } flowers[] = {{14, 41, Rgb(248, 240, 170)}, {47, 12, Rgb(236, 236, 250)}};
    for (const auto& f : flowers) {
        c.Set(f.x - 1, f.y, f.petal);
        c.Set(f.x + 1, f.y, f.petal);
        c.Set(f.x, f.y - 1, f.petal);
        c.Set(f.x, f.y + 1, Mix(f.petal, green[1], 0.4f));
        c.Set(f.x, f.y, Rgb(236, 170, 40));
    }
    return c;
}

Canvas Dirt() {
    const Ramp soil = {{Rgb(92, 62, 42), Rgb(122, 86, 56), Rgb(150, 110, 70), Rgb(174, 136, 90),
                        Rgb(198, 166, 118)}};
    Canvas c(kTile, kTile);
    c.Map([&](int x, int y, Color) { return Tone(soil, 0.25f + 0.45f * Layered(x, y, 31), x, y); });
    // Pebbles lit from the upper left.
    for (int i = 0; i < 14; ++i) {
        const int x = static_cast<int>(Hash(i, 0, 32) % kTile), y = static_cast<int>(Hash(i, 1, 32) % kTile);
        const int w = 1 + static_cast<int>(Hash(i, 2, 32) % 2);
        for (int dx = 0; dx <= w; ++dx) {
            c.Set(Wrap(x + dx), Wrap(y), soil[4]);
            c.Set(Wrap(x + dx), Wrap(y + 1), soil[3]);
            c.Set(Wrap(x + dx + 1), Wrap(y + 2), soil[0]);
        }
    }
    // Hairline cracks.
    for (int i = 0; i < 3; ++i) {
        int x = static_cast<int>(Hash(i, 5, 33) % kTile), y = static_cast<int>(Hash(i, 6, 33) % kTile);
        for (int step = 0; step < 7; ++step) {
            c.Set(Wrap(x), Wrap(y), soil[0]);
            x += 1;
            y += static_cast<int>(Hash(i, step, 34) % 3) - 1;
        }
    }
    return c;
}

// Cobbles: a periodic Voronoi diagram whose cells are the stones and whose borders the mortar.
Canvas Road() {
    constexpr int kGrid = 4, kCell = kTile / kGrid;
    struct Site { float x, y; int id; };
    std::vector<Site> sites;
    for (int gy = 0; gy < kGrid; ++gy)
        for (int gx = 0; gx < kGrid; ++gx)
            sites.push_back({gx * kCell + 3 + Hash01(gx, gy, 41) * (kCell - 6),
                             gy * kCell + 3 + Hash01(gx, gy, 42) * (kCell - 6), gy * kGrid + gx});
    const Ramp stone = {{Rgb(88, 80, 78), Rgb(120, 112, 104), Rgb(150, 142, 128), Rgb(176, 168, 150),
                         Rgb(204, 196, 176)}};
    const Color mortar = Rgb(70, 62, 58);
    Canvas c(kTile, kTile);
    c.Map([&](int x, int y, Color) {
        float best = 1e9f, second = 1e9f, bx = 0, by = 0;
        int id = 0;
        for (const Site& s : sites)
            for (int oy = -1; oy <= 1; ++oy)
                for (int ox = -1; ox <= 1; ++ox) {
                    const float dx = x + 0.5f - (s.x + ox * kTile), dy = y + 0.5f - (s.y + oy * kTile);
                    const float d = std::sqrt(dx * dx + dy * dy);
                    if (d < best) {
                        second = best;
                        best = d;
                        bx = dx;
                        by = dy;
                        id = s.id;
                    } else if (d < second) {
                        second = d;
                    }
                }
        const float border = second - best;
        if (border < 1.6f) return mortar;
        // Upper-left faces catch the light; the rim on the lower right falls into shadow.
        float light = 0.5f - 0.035f * (bx + by) + 0.12f * (Hash01(id, 0, 43) - 0.5f);
        if (border < 3.2f && bx + by > 0) light -= 0.3f;
        if (border < 3.2f && bx + by < 0) light += 0.15f;
        light += 0.12f * (PeriodicNoise(x, y, 5, kTile, 44) - 0.5f);
        return Tone(stone, light, x, y);
    });
    return c;
}

Canvas Shore() {
    const Ramp sand = {{Rgb(160, 136, 92), Rgb(190, 166, 112), Rgb(216, 194, 138), Rgb(232, 214, 162),
                        Rgb(246, 234, 194)}};
    Canvas c(kTile, kTile);
    c.Map([&](int x, int y, Color) {
        // Wind ripples: a wave of whole periods across the tile, bent by noise that also repeats.
        const float bend = PeriodicNoise(x, y, 15, kTile, 51);
        const float ripple = std::sin(kTau * ((2 * x + 3 * y) / 60.0f + 0.8f * bend));
        float light = 0.45f + 0.25f * (Layered(x, y, 52) - 0.5f);
        if (ripple > 0.86f) light += 0.14f;
        if (ripple < -0.92f) light -= 0.1f;
        return Tone(sand, light, x, y);
    });
    // Damp patches and a few shells.
    c.Map([&](int x, int y, Color col) {
        return PeriodicNoise(x, y, 12, kTile, 53) > 0.78f ? Mix(col, Rgb(150, 130, 96), 0.35f) : col;
    });
    const struct { int x, y; } shells[] = {{9, 13}, {38, 30}, {22, 50}};
    for (const auto& s : shells) {
        c.Set(s.x, s.y, Rgb(252, 236, 226));
        c.Set(s.x + 1, s.y, Rgb(236, 200, 190));
        c.Set(s.x, s.y + 1, Rgb(200, 160, 150));
        c.Set(s.x + 1, s.y + 1, Rgb(150, 120, 100));
    }
    return c;
}

Canvas Water(const Ramp& blue, float calm, uint32_t seed) {
    Canvas c(kTile, kTile);
    c.Map([&](int x, int y, Color) {
        const float drift = PeriodicNoise(x, y, 20, kTile, seed);
        const float wave = std::sin(kTau * (3 * y / 60.0f + 0.35f * std::sin(kTau * 2 * x / 60.0f) + 0.6f * drift));
        // Crests only where the noise lets them through, so they read as ripples, not stripes.
        const float broken = PeriodicNoise(x, y, 10, kTile, seed + 2);
        float light = 0.42f + 0.2f * (Layered(x, y, seed + 1) - 0.5f);
        if (wave > 0.88f && broken > 0.42f) light += 0.3f * calm;
        if (wave < -0.85f && broken < 0.6f) light -= 0.12f * calm;
        return Tone(blue, light, x, y);
    });
    return c;
}

Canvas ShallowWater() {
    const Ramp blue = {{Rgb(24, 62, 128), Rgb(36, 92, 168), Rgb(52, 122, 196), Rgb(100, 170, 222),
                        Rgb(200, 232, 248)}};
    Canvas c = Water(blue, 1.0f, 61);
    const struct { int x, y; } glints[] = {{12, 8}, {44, 26}, {27, 47}, {53, 55}};
    for (const auto& g : glints) {
        c.Set(g.x, g.y, Rgb(240, 250, 255));
        c.Set(g.x + 1, g.y, Rgb(200, 230, 250));
    }
    return c;
}

// The panel and help background: dark and calm so white letters stand out on it.
Canvas DeepWater() {
    const Ramp blue = {{Rgb(8, 16, 44), Rgb(12, 26, 64), Rgb(18, 36, 82), Rgb(28, 52, 104),
                        Rgb(44, 72, 128)}};
    return Water(blue, 0.6f, 71);
}

Canvas Tree() {
    Canvas c(kTile, 108);
    const Ramp bark = MakeRamp(Rgb(118, 80, 50));
    Mask trunk(kTile, 108);
    trunk.Polygon({{26, 70}, {34, 70}, {35, 96}, {40, 103}, {21, 103}, {25, 96}});
    Paint(c, trunk, [&](int x, int y) {
        const float grain = (Hash(x, 0, 81) % 4 == 0) ? -0.15f : 0.0f;
        return Tone(bark, CylinderLight(x + 0.5f, 22, 38) + grain - (y > 98 ? 0.1f : 0), x, y);
    }, bark[0]);

    const Ramp leaves = {{Rgb(22, 58, 34), Rgb(34, 88, 40), Rgb(52, 118, 46), Rgb(86, 150, 58),
                          Rgb(140, 188, 80)}};
    // Clumps, back to front; each is lit as a ball, and the crown as a whole is lit as one too.
    const struct { float x, y, r; } clumps[] = {{30, 20, 14}, {16, 34, 13}, {44, 32, 13}, {30, 36, 17},
                                                 {12, 54, 12}, {48, 54, 12}, {22, 62, 13}, {39, 63, 13},
                                                 {30, 50, 16}};
    for (const auto& cl : clumps) {
        Mask m(kTile, 108);
        m.Ellipse(cl.x, cl.y, cl.r, cl.r * 0.92f);
        // Ragged leafy rim: drop border pixels where the noise says so.
        Mask rough = m;
        for (int y = 0; y < 108; ++y)
            for (int x = 0; x < kTile; ++x) {
                const float d = std::hypot((x + 0.5f - cl.x) / cl.r, (y + 0.5f - cl.y) / (cl.r * 0.92f));
                if (d > 0.82f && Hash01(x, y, 82) > 0.55f) rough.Put(x, y, false);
            }
        Paint(c, rough, [&](int x, int y) {
            const float ball = SphereLight(x + 0.5f, y + 0.5f, cl.x, cl.y, cl.r, cl.r);
            const float crown = SphereLight(x + 0.5f, y + 0.5f, 30, 42, 30, 36);
            const float leaf = PeriodicNoise(x, y, 3, 108 - 108 % 3, 83) - 0.5f;
            return Tone(leaves, 0.45f * ball + 0.55f * crown + 0.35f * leaf, x, y);
        });
    }
    // A few sun-lit leaf flecks on the upper left of the crown.
    for (int i = 0; i < 24; ++i) {
        const int x = 8 + static_cast<int>(Hash(i, 0, 84) % 30), y = 8 + static_cast<int>(Hash(i, 1, 84) % 40);
        if (c.Opaque(x, y) && c.Opaque(x + 1, y) && SphereLight(x, y, 30, 42, 30, 36) > 0.6f) {
            c.Set(x, y, leaves[4]);
            c.Set(x + 1, y, leaves[3]);
        }
    }
    c.Outline(Rgb(16, 36, 22));
    // Ground shadow as a stipple, so the grass shows between its dots.
    Mask shadow(kTile, 108);
    shadow.Ellipse(32, 101, 22, 6.0f);
    for (int y = 0; y < 108; ++y)
        for (int x = 0; x < kTile; ++x)
            if (shadow.Has(x, y) && !c.Opaque(x, y) && (x + y) % 2) c.Set(x, y, Rgb(30, 66, 34));
    return c;
}

}  // namespace

void AddTerrainPictures(PictureList& out) {
    out.push_back({"grass.tif", Grass(), false});
    out.push_back({"dirt.tif", Dirt(), false});
    out.push_back({"tree.tif", Tree(), true});
    out.push_back({"shore.tif", Shore(), false});
    out.push_back({"water.tif", ShallowWater(), false});
    out.push_back({"road.tif", Road(), false});
    out.push_back({"deepwater.tif", DeepWater(), false});
}
