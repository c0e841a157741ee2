# Install rules: the program and its shared libraries in one private folder, a command in bin/
# that links to it, the desktop entry and the icon where the desktop looks for them.
#
#   <prefix>/lib/tervik/    Tervik, its picture program, every shared library it loads (RPATH $ORIGIN) and
#                           install-tools.sh, the installer the automatic setup runs
#   <prefix>/bin/tervik     symbolic link to ../lib/tervik/Tervik
#   <prefix>/share/applications/tervik.desktop      Exec=<prefix>/bin/tervik %F
#   <prefix>/share/icons/hicolor/{NxN,scalable}/apps/tervik.{png,svg}
#
# The host loads libApp.so from the folder of the real executable (the link is resolved), so
# the whole program moves as one folder. `cmake --install build --prefix DIR` and DESTDIR work
# as usual; `make install` uses ~/.local. Nothing is written into the build tree, so a read-only
# build installs too.

# Every target that goes into lib/tervik: the executable and each shared library of ours.
set(TERVIK_INSTALL_TARGETS Tervik tervik-pictures App tervik_screens tervik_widgets tervik_state tervik_core engine ostrel)

set(TERVIK_INSTALL_LIBDIR lib/tervik)
set(TERVIK_ICON_SIZES 16 24 32 48 64 128 256 512)

# The folders an install may have to make, relative to the prefix ("." is the prefix itself).
# Those missing before the install are listed for `make uninstall`, which removes them again
# when they are left empty. This runs first, before anything is copied.
set(TERVIK_INSTALL_FOLDERS . bin lib ${TERVIK_INSTALL_LIBDIR} share share/applications share/icons
  share/icons/hicolor share/icons/hicolor/scalable share/icons/hicolor/scalable/apps)
foreach(size ${TERVIK_ICON_SIZES})
  list(APPEND TERVIK_INSTALL_FOLDERS share/icons/hicolor/${size}x${size} share/icons/hicolor/${size}x${size}/apps)
endforeach()
install(CODE "set(TERVIK_INSTALL_FOLDERS \"${TERVIK_INSTALL_FOLDERS}\")")
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/install_folders.cmake)

set_target_properties(${TERVIK_INSTALL_TARGETS} PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS ${TERVIK_INSTALL_TARGETS}
  RUNTIME DESTINATION ${TERVIK_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${TERVIK_INSTALL_LIBDIR})

# Beside the program, where the setup looks for it (the build puts its copy beside bin/Tervik).
install(PROGRAMS ${CMAKE_SOURCE_DIR}/setup/install-tools.sh DESTINATION ${TERVIK_INSTALL_LIBDIR})

foreach(size ${TERVIK_ICON_SIZES})
  install(FILES ${CMAKE_SOURCE_DIR}/host/icons/hicolor/${size}x${size}/apps/tervik.png
    DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/host/icons/tervik.svg DESTINATION share/icons/hicolor/scalable/apps)

# The steps that depend on the prefix chosen at install time (the link, the entry's Exec line,
# the list that `make uninstall` reads) run as a script then.
install(CODE "
  set(TERVIK_DESKTOP_SOURCE \"${CMAKE_SOURCE_DIR}/host/tervik.desktop\")
  set(TERVIK_INSTALL_LIBDIR \"${TERVIK_INSTALL_LIBDIR}\")
")
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/install_steps.cmake)

# `cmake --install` always ends by writing install_manifest.txt into the build tree, which fails
# in a read-only tree after every file is in place. The list that counts is the one in the
# prefix (install_steps.cmake): the build tree's copy goes nowhere.
file(CREATE_LINK /dev/null ${CMAKE_BINARY_DIR}/install_manifest.txt SYMBOLIC)

add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -D "PREFIX=${CMAKE_INSTALL_PREFIX}" -P ${CMAKE_CURRENT_LIST_DIR}/uninstall.cmake
  COMMENT "Removing the files the last install into ${CMAKE_INSTALL_PREFIX} put there"
  VERBATIM)

# The install test runs the real `cmake --install` on this build tree into a temporary folder.
if(TARGET tests_install)
  string(REPLACE ";" "," _icon_sizes "${TERVIK_ICON_SIZES}")
  add_dependencies(tests_install ${TERVIK_INSTALL_TARGETS} tervik_start_setup_hook)
  target_compile_definitions(tests_install PRIVATE
    TERVIK_START_SETUP_HOOK="$<TARGET_FILE:tervik_start_setup_hook>"
    TERVIK_CMAKE_COMMAND="${CMAKE_COMMAND}"
    TERVIK_BUILD_DIR="${CMAKE_BINARY_DIR}"
    TERVIK_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    TERVIK_ICON_SIZES="${_icon_sizes}")
endif()
