// Stands in for the program as the SDL backend's message-box helper in the engine's tests.
// With VALDREN_TEST_BOX_STAYS set it plays a box the user never answers.
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/sdl/sdl_platform.h"

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--tavrik-message-box") == 0 &&
        std::getenv("VALDREN_TEST_BOX_STAYS")) {
        for (;;) pause();
    }
    platform::SdlPlatform::RunMessageBoxHelperIfAsked(argc, argv);
    return 2;  // not started as a helper
}
