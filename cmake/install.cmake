# Install rules: the program and its shared libraries in one private folder, a command in bin/
# that links to it, the desktop entry and the icon where the desktop looks for them.
#
#   <prefix>/lib/tervik/    Tervik and every shared library it loads (RPATH $ORIGIN)
#   <prefix>/bin/tervik     symbolic link to ../lib/tervik/Tervik
#   <prefix>/share/applications/tervik.desktop      Exec=<prefix>/bin/tervik %F
#   <prefix>/share/icons/hicolor/{NxN,scalable}/apps/tervik.{png,svg}
#
# The host loads libApp.so from the folder of the real executable (the link is resolved), so
# the whole program moves as one folder. `cmake --install build --prefix DIR` and DESTDIR work
# as usual; `make install` uses ~/.local.

# Every target that goes into lib/tervik: the executable and each shared library of ours.
set(TERVIK_INSTALL_TARGETS Tervik App tervik_screens tervik_widgets tervik_state tervik_core engine ostrel)

set(TERVIK_INSTALL_LIBDIR lib/tervik)
set(TERVIK_ICON_SIZES 16 24 32 48 64 128 256 512)

set_target_properties(${TERVIK_INSTALL_TARGETS} PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS ${TERVIK_INSTALL_TARGETS}
  RUNTIME DESTINATION ${TERVIK_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${TERVIK_INSTALL_LIBDIR})

foreach(size ${TERVIK_ICON_SIZES})
  install(FILES ${CMAKE_SOURCE_DIR}/host/icons/hicolor/${size}x${size}/apps/tervik.png
    DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/host/icons/tervik.svg DESTINATION share/icons/hicolor/scalable/apps)

# The steps that depend on the prefix chosen at install time (the link, the entry's Exec line,
# the list that `make uninstall` reads) run as a script then.
install(CODE "
  set(TERVIK_DESKTOP_SOURCE \"${CMAKE_SOURCE_DIR}/host/tervik.desktop\")
  set(TERVIK_STAGING_DIR \"${CMAKE_BINARY_DIR}/install-staging\")
  set(TERVIK_INSTALL_LIBDIR \"${TERVIK_INSTALL_LIBDIR}\")
")
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/install_steps.cmake)

add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -D "PREFIX=${CMAKE_INSTALL_PREFIX}" -P ${CMAKE_CURRENT_LIST_DIR}/uninstall.cmake
  COMMENT "Removing the files the last install into ${CMAKE_INSTALL_PREFIX} put there"
  VERBATIM)

# The install test runs the real `cmake --install` on this build tree into a temporary folder.
if(TARGET tests_install)
  string(REPLACE ";" "," _icon_sizes "${TERVIK_ICON_SIZES}")
  add_dependencies(tests_install ${TERVIK_INSTALL_TARGETS})
  target_compile_definitions(tests_install PRIVATE
    TERVIK_CMAKE_COMMAND="${CMAKE_COMMAND}"
    TERVIK_BUILD_DIR="${CMAKE_BINARY_DIR}"
    TERVIK_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    TERVIK_ICON_SIZES="${_icon_sizes}")
endif()
