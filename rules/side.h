// The two sides. Friendly moves first.
#pragma once

enum Side { FRIENDLY = 0, ENEMY = 1 };

constexpr Side Opposite(Side side) {
    return side == FRIENDLY ? ENEMY : FRIENDLY;
}
