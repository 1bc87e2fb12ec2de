# The menu entry, its icon in the hicolor theme (drawn by picturemaker at each size) and the
# AppStream metadata that software centres show.
install(FILES vilkuset.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        RENAME ${VILKUSET_APP_ID}.desktop)

configure_file(vilkuset.metainfo.xml.in ${CMAKE_CURRENT_BINARY_DIR}/${VILKUSET_APP_ID}.metainfo.xml
               @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${VILKUSET_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

if(NOT TARGET picturemaker)
  message(STATUS "picturemaker is not built: no icon")
  return()
endif()
set(icons)
foreach(size 48 128 256)
  set(icon ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}/vilkuset.png)
  add_custom_command(
    OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}
    COMMAND picturemaker --icon ${size} ${icon}
    DEPENDS picturemaker
    COMMENT "Drawing the ${size} px icon"
    VERBATIM)
  list(APPEND icons ${icon})
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(icons ALL DEPENDS ${icons})
