#include "range_overlays.h"

#include <cstdlib>

#include "board.h"
#include "tiff_loader.h"
#include "windx.h"

namespace {

// Visits the map column by column and draws the marker on every tile the rule marks; tiles
// outside the view are left to the drawing routines' clipping.
template <typename Marked>
void MarkTiles(Image& marker, int scrollColumn, int scrollRow, Marked marked) {
    for (int c = 0; c < MAP_SIZE; ++c) {
        for (int r = 0; r < MAP_SIZE; ++r) {
            if (!marked(c, r)) continue;
            Tavrik.DrawMasked(TileOnScreen(c, scrollColumn), TileOnScreen(r, scrollRow), &marker);
        }
    }
}

// Positions and ranges come from roster files unchecked, so the distance is taken in 64 bits
// where no value of theirs can overflow it.
void MarkDiamond(Image& marker, int column, int row, int range, int scrollColumn, int scrollRow) {
    MarkTiles(marker, scrollColumn, scrollRow, [=](int c, int r) {
        const int64_t distance = std::llabs(int64_t{c} - column) + std::llabs(int64_t{r} - row);
        return distance <= range;
    });
}

}  // namespace

int SpellRadius(int spell) {
    if (spell <= 0) return 0;
    return spell <= 2 ? 3 : 1;
}

void MoveOverlay::Init() {
    TiffLoader loader;
    loader.Load("images\\range_3.tif", &marker, DRAW_MASKED);
}

void MoveOverlay::Draw(const uint8_t* grid, int scrollColumn, int scrollRow) {
    if (!grid) return;
    MarkTiles(marker, scrollColumn, scrollRow,
              [grid](int c, int r) { return grid[Cell(c, r)] != 0; });
}

void AttackOverlay::Init() {
    TiffLoader loader;
    loader.Load("images\\attack.tif", &marker, DRAW_MASKED);
    loader.Load("images\\spell.tif", &spellMarker, DRAW_MASKED);
}

void AttackOverlay::DrawAttackRange(int column, int row, int range, int scrollColumn,
                                    int scrollRow) {
    MarkDiamond(marker, column, row, range, scrollColumn, scrollRow);
}

void AttackOverlay::DrawSpellRadius(int column, int row, int spell, int scrollColumn,
                                    int scrollRow) {
    MarkDiamond(spellMarker, column, row, SpellRadius(spell), scrollColumn, scrollRow);
}
