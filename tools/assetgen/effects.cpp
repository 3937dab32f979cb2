// The combat animation frames: a sword slash sweeping across the target's tile and the
// explosion of a fallen character.
#include <cmath>
#include <cstdio>
#include <numbers>

#include "art.h"
#include "shading.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// The number is padded to two digits, so "slash" and 3 give anim/slash03.tif. A stem too long for
// the buffer would be cut short, not overrun it.
std::string Numbered(const char* stem, int n) {
    char name[40];
    std::snprintf(name, sizeof name, "anim/%s%02d.tif", stem, n);
    return name;
}

// The blade's path is an arc from the upper right to the lower left. The head sweeps along it
// in the first frames; then the trail thins and breaks up.
Canvas Slash(int frame) {
    constexpr float kCx = 58, kCy = 58, kR = 44;
    // With y growing downward, negative angles point up: -0.50 pi is straight above the centre,
    // -0.98 pi almost due left. The end stops short of -pi, where atan2 jumps to +pi and the
    // comparisons with head and tail would fail.
    constexpr float kStart = -0.50f * kPi, kEnd = -0.98f * kPi;
    // The head arrives at frame 9 and stays there for the remaining frames.
    const float progress = std::min(1.0f, frame / 9.0f);
    const float head = kStart + (kEnd - kStart) * progress;
    // Grows from a fifth of its length at frame 0 to the full 0.36 pi at frame 4.
    const float tailLen = 0.36f * kPi * std::min(1.0f, frame / 5.0f + 0.2f);
    // Stays 1 through frame 9, then falls by an eighth per frame: 0.5 at frame 13 and 0.125 at
    // frame 16.
    const float fade = frame <= 9 ? 1.0f : 1.0f - (frame - 9) / 8.0f;
    // The sweep runs toward smaller angles, so the tail is the larger one. Once the head stands
    // still, the shrinking length pulls the tail in after it.
    const float tail = head + tailLen * (frame <= 9 ? 1.0f : fade);
    Canvas c(60, 60);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x) {
            const float dx = x + 0.5f - kCx, dy = y + 0.5f - kCy;
            const float a = std::atan2(dy, dx), d = std::sqrt(dx * dx + dy * dy);
            if (a > tail || a < head) continue;
            const float along = (tail - a) / std::max(0.01f, tail - head);  // 1 at the head
            // Half the stroke's width: 0.6 at the tail, 4 at the head while fade is 1. The floor
            // of 0.3 keeps the last frames from thinning to a hairline.
            const float half = 0.6f + 3.4f * along * std::max(0.3f, fade);
            const float off = std::fabs(d - kR);
            if (off > half + 1.5f) continue;
            if (fade < 1.0f && Bayer(x, y) > fade + 0.1f) continue;
            Color col;
            // At the head, where half is 4, white reaches 1.8 pixels from the arc, pale blue 4,
            // and a stippled darker blue 5.5.
            if (off <= half * 0.45f) col = Rgb(255, 255, 255);
            else if (off <= half) col = Rgb(170, 228, 255);
            else if (Bayer(x, y) < 0.5f) col = Rgb(90, 150, 230);
            else continue;
            c.Set(x, y, col);
        }
    // Glints thrown off the blade's head.
    if (frame >= 2 && frame <= 11) {
        const float hx = kCx + kR * std::cos(head), hy = kCy + kR * std::sin(head);
        for (int i = 0; i < 3; ++i) {
            const int gx = static_cast<int>(hx + 6 * std::cos(head - 0.8f + i)), gy = static_cast<int>(hy + 6 * std::sin(head - 0.8f + i));
            c.Set(gx, gy, Rgb(255, 255, 255));
            // The glints get their extra two pixels only on even frames, which makes them twinkle.
            if (frame % 2 == 0) {
                c.Set(gx + 1, gy, Rgb(200, 236, 255));
                c.Set(gx, gy + 1, Rgb(200, 236, 255));
            }
        }
    }
    // Comes last so that the glints are outlined together with the blade.
    c.Outline(Rgb(20, 30, 70));
    return c;
}

// Accepts frames 0 to 7 only, because frame indexes the eight radii directly.
Canvas Explosion(int frame) {
    constexpr int kSize = 180;
    constexpr float kC = 90;
    static constexpr float kRadius[8] = {12, 26, 40, 52, 60, 66, 70, 74};
    const float radius = kRadius[frame];
    const float heat = 1.0f - frame / 7.5f;
    const Ramp fire = {{Rgb(150, 28, 16), Rgb(220, 70, 20), Rgb(250, 144, 30), Rgb(255, 222, 90), Rgb(255, 255, 232)}};
    const Ramp smoke = {{Rgb(40, 34, 38), Rgb(64, 56, 58), Rgb(92, 84, 84), Rgb(122, 114, 110), Rgb(150, 144, 138)}};
    Canvas c(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float dx = x + 0.5f - kC, dy = y + 0.5f - kC;
            const float d = std::sqrt(dx * dx + dy * dy);
            // The frame number shifts the sampling point, so the ragged edge changes from frame to
            // frame.
            const float n = PeriodicNoise(x + frame * 7, y - frame * 5, 12, kSize, 101);
            // Noise of 0 puts the edge at 0.78 of the radius, noise of 1 at 1.16; for the last
            // radius, 74, that is about 86, still inside the 90 from centre to border.
            const float edge = radius * (0.78f + 0.38f * n);
            if (d > edge) continue;
            const float t = d / edge;
            // Early on the ball is all fire; later the centre burns out into smoke that breaks up.
            const float v = (1.0f - t) * 1.3f * heat + 0.35f * (n - 0.5f) + 0.25f * heat;
            if (frame >= 4 && v < 0.25f) {
                // Falls from 1 at frame 4 to a third at frame 7. The factor 0.4 + t thins the
                // middle more than the rim, so the cloud opens from inside.
                const float density = 1.0f - (frame - 4) / 4.5f;
                if (Bayer(x, y) > density * (0.4f + t)) continue;
                c.Set(x, y, Tone(smoke, 0.3f + 0.6f * n - 0.3f * t + 0.2f * (dy < 0), x, y));
                continue;
            }
            if (frame >= 6 && Bayer(x, y) > 0.7f) continue;
            c.Set(x, y, Tone(fire, v, x, y));
        }
    // Sparks flung outward.
    if (frame >= 1 && frame <= 6)
        for (int i = 0; i < 14; ++i) {
            // The hash arguments leave out the frame, so each spark keeps its direction while r
            // carries it outward.
            const float a = i * 2 * kPi / 14 + Hash01(i, 0, 103);
            const float r = radius * (1.05f + 0.35f * Hash01(i, 1, 103)) + frame * 2;
            const int sx = static_cast<int>(kC + std::cos(a) * r), sy = static_cast<int>(kC + std::sin(a) * r);
            c.Set(sx, sy, Rgb(255, 240, 150));
            c.Set(sx + 1, sy, Rgb(255, 180, 60));
            c.Set(sx, sy + 1, Rgb(255, 180, 60));
        }
    return c;
}

}  // namespace

void AddEffectPictures(PictureList& out) {
    // Both loops are tied to the formulas above: at frame 17 the slash's fade would reach 0, and
    // an eighth explosion frame index would run past kRadius.
    for (int f = 0; f <= 16; ++f) out.push_back({Numbered("slash", f), Slash(f), true});
    for (int f = 0; f <= 7; ++f) out.push_back({Numbered("explosion", f), Explosion(f), true});
}
