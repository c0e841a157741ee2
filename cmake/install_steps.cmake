# Runs inside `cmake --install` after the files are copied; CMAKE_INSTALL_PREFIX is the prefix
# of this install (not the one configured), DESTDIR is honoured.

set(_root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(_program "${CMAKE_INSTALL_PREFIX}/bin/tervik")

# The command in bin/: a relative link, so a staged (DESTDIR) tree still works once moved.
file(MAKE_DIRECTORY "${_root}/bin")
message(STATUS "Installing: ${_root}/bin/tervik")
file(CREATE_LINK "../${TERVIK_INSTALL_LIBDIR}/Tervik" "${_root}/bin/tervik" SYMBOLIC)
# The manifest holds final paths (without DESTDIR), as file(INSTALL) records them.
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_PREFIX}/bin/tervik")

# The desktop entry starts the installed program by its full path (~/.local/bin is often not
# on the desktop session's PATH), with every opened file. Exec is quoted as the entry format
# wants: % doubled, a path with a reserved character in "" with ", `, $ and \ escaped, then
# the value's own \ escape.
set(_exec "${_program}")
string(REPLACE "%" "%%" _exec "${_exec}")
if(_exec MATCHES "[ \t\"'\\<>~|&;$*?#()`]")
  string(REPLACE "\\" "\\\\" _exec "${_exec}")
  string(REPLACE "\"" "\\\"" _exec "${_exec}")
  string(REPLACE "`" "\\`" _exec "${_exec}")
  string(REPLACE "$" "\\$" _exec "${_exec}")
  set(_exec "\"${_exec}\"")
endif()
string(REPLACE "\\" "\\\\" _exec "${_exec}")
string(REPLACE "\\" "\\\\" _tryexec "${_program}")
file(READ "${TERVIK_DESKTOP_SOURCE}" _entry)
# Literal replacements: the path must not be read as a pattern.
string(REGEX MATCH "\nExec=[^\n]*" _old "${_entry}")
string(REPLACE "${_old}" "\nExec=${_exec} %F" _entry "${_entry}")
string(REGEX MATCH "\nTryExec=[^\n]*" _old "${_entry}")
string(REPLACE "${_old}" "\nTryExec=${_tryexec}" _entry "${_entry}")
# Written straight into the prefix: each install has its own entry, and the build tree (which
# may be read-only, or shared by installs to other prefixes) is not touched.
set(_desktop "${CMAKE_INSTALL_PREFIX}/share/applications/tervik.desktop")
message(STATUS "Installing: $ENV{DESTDIR}${_desktop}")
file(MAKE_DIRECTORY "${_root}/share/applications")
file(WRITE "$ENV{DESTDIR}${_desktop}" "${_entry}")
file(CHMOD "$ENV{DESTDIR}${_desktop}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${_desktop}")

# Let the desktop see the new entry and icon now (a staged install leaves that to its packager).
# The icon cache is rebuilt by force: its up-to-date test compares whole seconds, so a cache
# refreshed in the same second as this install (or dated ahead) would be kept without the icon.
if("$ENV{DESTDIR}" STREQUAL "")
  find_program(_update_desktop update-desktop-database)
  if(_update_desktop)
    execute_process(COMMAND "${_update_desktop}" -q "${_root}/share/applications")
  endif()
  find_program(_update_icons gtk-update-icon-cache)
  if(_update_icons AND EXISTS "${_root}/share/icons/hicolor/index.theme")
    execute_process(COMMAND "${_update_icons}" -q -f -t "${_root}/share/icons/hicolor" OUTPUT_QUIET ERROR_QUIET)
  endif()
endif()
# A cache the refresh made where there was none is this install's, and goes with it.
foreach(_cache IN LISTS TERVIK_NEW_CACHES)
  if(EXISTS "$ENV{DESTDIR}${_cache}")
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${_cache}")
  endif()
endforeach()

# What `make uninstall` removes: every file of this install, by its final path, then the folders
# this install made (each with a trailing "/", deepest first), which go when left empty.
set(_list "${TERVIK_INSTALL_LIBDIR}/installed-files.txt")
set(_files ${CMAKE_INSTALL_MANIFEST_FILES} "${CMAKE_INSTALL_PREFIX}/${_list}")
list(REMOVE_DUPLICATES _files)
list(REVERSE TERVIK_NEW_FOLDERS)
list(APPEND _files ${TERVIK_NEW_FOLDERS})
string(REPLACE ";" "\n" _text "${_files}")
file(WRITE "${_root}/${_list}" "${_text}\n")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_PREFIX}/${_list}")

