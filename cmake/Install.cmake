# Install rules and the Debian package. The game folder goes to share/valdren; the program finds
# it there from its own location (../share/valdren), so an installed tree can be moved.
include(GNUInstallDirs)

# Debian installs games in /usr/games; other layouts can choose bin.
set(VALDREN_INSTALL_BINDIR "games" CACHE STRING "Where the program is installed, under the prefix")
set(VALDREN_APP_ID "org.valdren.Valdren")
set(VALDREN_DATADIR ${CMAKE_INSTALL_DATADIR}/valdren)

install(TARGETS valdren RUNTIME DESTINATION ${VALDREN_INSTALL_BINDIR})
# The relay server beside the game: a system service, run by systemd as a user of its own.
install(TARGETS valdren-relay RUNTIME DESTINATION ${CMAKE_INSTALL_SBINDIR})
install(DIRECTORY ${VALDREN_GAME_DIR}/chars ${VALDREN_GAME_DIR}/maps ${VALDREN_GAME_DIR}/images
                  ${VALDREN_GAME_DIR}/scenarios
        DESTINATION ${VALDREN_DATADIR})

set(PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
install(FILES ${PACKAGING_DIR}/${VALDREN_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 48 128 256)
  install(FILES ${VALDREN_ICON_DIR}/valdren-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${VALDREN_APP_ID}.png)
endforeach()

configure_file(${PACKAGING_DIR}/${VALDREN_APP_ID}.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/packaging/${VALDREN_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${VALDREN_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Man page and changelog compressed the way Debian wants them (gzip -9, no name or time stamp).
find_program(GZIP gzip REQUIRED)
configure_file(${PACKAGING_DIR}/valdren.6.in ${CMAKE_BINARY_DIR}/packaging/valdren.6 @ONLY)
configure_file(${PACKAGING_DIR}/valdren-relay.8.in ${CMAKE_BINARY_DIR}/packaging/valdren-relay.8
               @ONLY)
add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/packaging/valdren.6.gz ${CMAKE_BINARY_DIR}/packaging/changelog.gz
           ${CMAKE_BINARY_DIR}/packaging/valdren-relay.8.gz
    COMMAND ${GZIP} -9nc ${CMAKE_BINARY_DIR}/packaging/valdren.6 > valdren.6.gz
    COMMAND ${GZIP} -9nc ${CMAKE_BINARY_DIR}/packaging/valdren-relay.8 > valdren-relay.8.gz
    COMMAND ${GZIP} -9nc ${PACKAGING_DIR}/changelog > changelog.gz
    DEPENDS ${CMAKE_BINARY_DIR}/packaging/valdren.6 ${PACKAGING_DIR}/changelog
            ${CMAKE_BINARY_DIR}/packaging/valdren-relay.8
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/packaging
    VERBATIM)
add_custom_target(valdren_packaging ALL DEPENDS
    ${CMAKE_BINARY_DIR}/packaging/valdren.6.gz ${CMAKE_BINARY_DIR}/packaging/changelog.gz
    ${CMAKE_BINARY_DIR}/packaging/valdren-relay.8.gz)
install(FILES ${CMAKE_BINARY_DIR}/packaging/valdren.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_BINARY_DIR}/packaging/valdren-relay.8.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man8)
# Debian 12 keeps system units in /lib/systemd/system, outside the /usr prefix.
install(FILES ${PACKAGING_DIR}/valdren-relay.service DESTINATION /lib/systemd/system)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE
              ${PACKAGING_DIR}/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
              ${PACKAGING_DIR}/nginx-valdren-relay.conf
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/valdren)  # the package's name, lower case

# cpack -G DEB
set(CPACK_PACKAGE_NAME valdren)
set(CPACK_PACKAGE_VENDOR "The Valdren developers")
set(CPACK_PACKAGE_CONTACT "Valdren developers <dev@valdren.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "two-player turn-based tactics game")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_INSTALL_DIRECTORY /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://valdren.org/")
# The synopsis comes from the summary above; this is the long description after it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Valdren is a hotseat tactics game for two players on one computer. Each
side moves knights, archers and mages across a battle map, attacks and
casts spells, until one side is left. It can be played with the keyboard,
the mouse or a gamepad, and every match is recorded so it can be resumed
or replayed. Two players can also meet over the network, on a LAN or
anywhere through valdren-relay, the match server included here.")
include(CPack)
