// Putting the program's global state back as it was when the program started, before every
// test (support/test_main.cpp). A test program that links global objects defines
// ResetProgramState beside them: it re-creates each object where it is defined, in the order of
// its definitions, and calls ResetEngineState for the engine's plain data. Whoever adds a global
// adds it to that program's ResetProgramState.
#pragma once

#include <memory>
#include <new>
#include <type_traits>

// Called before every test, in the test's fresh working directory.
void ResetProgramState();

// The engine's plain data: the pixel format, the pointer record, where file notes and TIFF
// failures go, and the backend and the loop's set-up and frame (none: each test's fixture
// installs its own).
void ResetEngineState();

// One global object or array, in place: its destructor, then its constructor, as at program
// start (value-initialised, so plain data is zero). Arrays element by element.
template <typename T>
void DestroyGlobal(T& object) {
    std::destroy_at(std::addressof(object));
}
template <typename T>
void ConstructGlobal(T& object) {
    if constexpr (std::is_array_v<T>) {
        for (auto& element : object) ConstructGlobal(element);
    } else {
        ::new (static_cast<void*>(std::addressof(object))) T();
    }
}

// Re-creates objects listed in their order of definition: all destroyed, last first, as at
// program exit, then all constructed, first first, as at program start.
template <typename... T>
void RecreateGlobals(T&... objects) {
    int order = 0;
    // The right fold of assignments runs its operands right to left: the destructors last first.
    ((DestroyGlobal(objects), order) = ... = 0);
    (ConstructGlobal(objects), ...);
}
