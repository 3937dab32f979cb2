// The players' pointer: one tile of the map, moved one tile per arrow press, reporting Enter
// and Escape; and the rule that scrolls the view after it.
#pragma once

#include "state_visitor.h"

#include <cstdint>

#include "image.h"

class MapCursor {
public:
    // Its fields, for the state hash and snapshots.
    void VisitFields(GameStateVisitor& v) const;
    void Init(int column, int row);
    int Update();
    int GetColumn() const { return column; }
    int GetRow() const { return row; }
    void Draw(int scrollColumn, int scrollRow);
    void DrawMarker(int marker, int scrollColumn, int scrollRow);

    int32_t upArmed = 0;
    int32_t downArmed = 0;
    int32_t leftArmed = 0;
    int32_t rightArmed = 0;
    int32_t enterArmed = 0;
    int32_t escapeArmed = 0;
    int32_t column = 0;
    int32_t row = 0;
    Image cursorImage;
    Image markerImages[7];
};

extern class MapCursor MapCursor;

// Moves ScrollX and ScrollY by at most one tile each towards the cursor.
void FollowCursor();
