#include "route.h"

#include "board.h"
#include "movement_rules.h"

namespace {

// Where the last step into a tile may come from, in the order tried, and the direction code
// of that step.
struct Origin {
    int dx, dy;
    int code;
};
constexpr Origin kOrigins[4] = {
    {-1, 0, STEP_RIGHT},
    {1, 0, STEP_LEFT},
    {0, -1, STEP_DOWN},
    {0, 1, STEP_UP},
};

}  // namespace

// Read back from the destination over the step counts: each tile with count c has a
// neighbour with c - 1, and the steps pile up so that the first one ends at the back.
void FindRoute(int destinationColumn, int destinationRow) {
    Route.clear();
    if (!OnMap(destinationColumn, destinationRow)) return;
    int x = destinationColumn, y = destinationRow;
    for (int c = StepCost[Cell(x, y)]; c > 0; --c) {
        for (const Origin& o : kOrigins) {
            const int nx = x + o.dx, ny = y + o.dy;
            if (OnMap(nx, ny) && StepCost[Cell(nx, ny)] == c - 1) {
                Route.push_back(o.code);
                x = nx;
                y = ny;
                break;
            }
        }
    }
}
