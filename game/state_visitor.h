// Visiting the game's state field by field: each object names and hands over its own fields,
// and the state hash, snapshots and comparisons are visitors of the whole.
#pragma once

#include <cstddef>
#include <cstdio>

// Called once for each field, in a fixed order, with a name that says where it lives
// ("FriendlyRoster[3].hp", "MapCursor.enterArmed").
class GameStateVisitor {
  public:
    virtual void Field(const char* name, const void* data, size_t size) = 0;

  protected:
    ~GameStateVisitor() = default;
};

template <typename T>
void VisitField(GameStateVisitor& v, const char* name, const T& field) {
    v.Field(name, &field, sizeof field);
}

// A field of an object, named "owner.field".
template <typename T>
void VisitField(GameStateVisitor& v, const char* owner, const char* name, const T& field) {
    char full[96];
    std::snprintf(full, sizeof full, "%s.%s", owner, name);
    v.Field(full, &field, sizeof field);
}
