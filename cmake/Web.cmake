# The browser build (preset "web", Emscripten): SDL2 and zlib compiled for WebAssembly by
# scripts/web_libs from Debian's source packages, standing in for the system's libraries under
# the same target names.
set(VALDREN_WEB_LIBS "${CMAKE_BINARY_DIR}/libs" CACHE PATH
    "SDL2 and zlib for WebAssembly (scripts/web_libs DIR)")
if(NOT EXISTS "${VALDREN_WEB_LIBS}/lib/libSDL2.a" OR NOT EXISTS "${VALDREN_WEB_LIBS}/lib/libz.a")
  message(FATAL_ERROR "no SDL2 and zlib for WebAssembly in ${VALDREN_WEB_LIBS}: "
                      "run scripts/web_libs ${VALDREN_WEB_LIBS} (scripts/web does)")
endif()
# Not an imported target, so that SDL2's folder is searched before Emscripten's own SDL1
# headers, which would shadow SDL.h.
add_library(valdren_web_sdl2 INTERFACE)
target_include_directories(valdren_web_sdl2 INTERFACE ${VALDREN_WEB_LIBS}/include/SDL2)
target_link_libraries(valdren_web_sdl2 INTERFACE ${VALDREN_WEB_LIBS}/lib/libSDL2.a)
add_library(PkgConfig::SDL2 ALIAS valdren_web_sdl2)
set(ZLIB_INCLUDE_DIR ${VALDREN_WEB_LIBS}/include CACHE PATH "zlib's headers" FORCE)
set(ZLIB_LIBRARY ${VALDREN_WEB_LIBS}/lib/libz.a CACHE FILEPATH "zlib for WebAssembly" FORCE)
