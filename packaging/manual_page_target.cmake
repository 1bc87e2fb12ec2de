# vilkuset(1), made at build time from the program's --help, so that it lists every option and
# key the program has; vilkuset.h2m.in holds what --help does not say.
find_program(HELP2MAN help2man)
if(NOT HELP2MAN)
  message(STATUS "help2man not found: no manual page")
  return()
endif()

configure_file(vilkuset.h2m.in ${CMAKE_CURRENT_BINARY_DIR}/vilkuset.h2m @ONLY)
set(page ${CMAKE_CURRENT_BINARY_DIR}/vilkuset.1)
add_custom_command(
  OUTPUT ${page} ${page}.gz
  COMMAND
    ${CMAKE_COMMAND} -DHELP2MAN=${HELP2MAN} -DPROGRAM=$<TARGET_FILE:vilkuset>
    -DINCLUDE=${CMAKE_CURRENT_BINARY_DIR}/vilkuset.h2m -DOUTPUT=${page} -P
    ${CMAKE_CURRENT_SOURCE_DIR}/manual_page.cmake
  DEPENDS vilkuset song ${CMAKE_CURRENT_BINARY_DIR}/vilkuset.h2m ${CMAKE_CURRENT_SOURCE_DIR}/manual_page.cmake
  COMMENT "Writing the manual page vilkuset(1)"
  VERBATIM)
add_custom_target(manual_page ALL DEPENDS ${page} ${page}.gz)
install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
