# The Debian package: `cpack -G DEB` in a build folder makes vilkuset_VERSION_ARCH.deb.
# scripts/package builds it from the package preset (release, installed under /usr, hardened).

# The documents every Debian package carries: its copyright and its changelog, compressed.
install(FILES copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
execute_process(COMMAND date -u -R -d ${VILKUSET_RELEASE_DATE} OUTPUT_VARIABLE changelog_date
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
configure_file(changelog.in ${CMAKE_CURRENT_BINARY_DIR}/changelog @ONLY)
add_custom_command(
  OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
  COMMAND gzip -9 -n -f -k ${CMAKE_CURRENT_BINARY_DIR}/changelog
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog
  VERBATIM)
add_custom_target(changelog ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# analyse-flashes(1), written by hand: the tool's few options change seldom.
configure_file(analyse-flashes.1 ${CMAKE_CURRENT_BINARY_DIR}/analyse-flashes.1 COPYONLY)
add_custom_command(
  OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/analyse-flashes.1.gz
  COMMAND gzip -9 -n -f -k ${CMAKE_CURRENT_BINARY_DIR}/analyse-flashes.1
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/analyse-flashes.1
  VERBATIM)
add_custom_target(analyse_flashes_manual_page ALL
                  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/analyse-flashes.1.gz)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/analyse-flashes.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_PACKAGE_NAME vilkuset)
set(CPACK_PACKAGE_VENDOR "vilkuset developers")
set(CPACK_PACKAGE_CONTACT "${VILKUSET_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${VILKUSET_SUMMARY}")
set(CPACK_PACKAGE_DESCRIPTION_FILE ${CMAKE_CURRENT_SOURCE_DIR}/description.txt)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # vilkuset_VERSION_ARCH.deb
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VILKUSET_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${VILKUSET_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS ffmpeg)  # for video recording only
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
