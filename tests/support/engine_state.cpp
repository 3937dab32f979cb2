/*
 * Puts the engine's plain global data back to its starting values, so that no test sees masks,
 * handlers or a host left by another.
 */
#include "file_notes.h"
#include "pixel_format.h"
#include "platform/platform.h"
#include "pointer.h"
#include "support/program_state.h"
#include "tiff_loader.h"
#include "windx.h"

void ResetEngineState() {
    redMask = greenMask = blueMask = 0;
    redShift = greenShift = blueShift = 0;
    redBits = greenBits = blueBits = 0;
    Pointer = PointerState{};
    SetFileNoteSink(nullptr);
    ForgetFileNotes();
    SetTiffFatalHandler(nullptr);
    platform::SetHost(nullptr);
    RegisterLoopCallbacks({});
}
