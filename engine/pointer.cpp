/*
 * Defines the one shared pointer record; constinit makes compilation fail if its initialiser ever
 * needs run-time code.
 */
#include "pointer.h"

constinit PointerState Pointer;
