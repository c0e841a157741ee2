# Runs inside `cmake --install` before any file is copied: notes which of the folders in
# TERVIK_INSTALL_FOLDERS (relative to the prefix) do not exist yet, as TERVIK_NEW_FOLDERS (final
# paths, each with a trailing "/"), and which of the desktop's caches in the prefix do not
# exist yet, as TERVIK_NEW_CACHES (final paths), for install_steps.cmake to list for
# `make uninstall`: a cache that the install's refresh makes is the install's own. What an
# earlier install into the same prefix listed as its own stays listed, so an install over
# another still leaves the prefix as the first one found it.

set(_earlier "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/lib/tervik/installed-files.txt")
set(_earlier_lines "")
if(EXISTS "${_earlier}")
  file(STRINGS "${_earlier}" _earlier_lines)
endif()

set(TERVIK_NEW_FOLDERS "")
foreach(_folder IN LISTS TERVIK_INSTALL_FOLDERS)
  if(_folder STREQUAL ".")
    set(_path "${CMAKE_INSTALL_PREFIX}")
  else()
    set(_path "${CMAKE_INSTALL_PREFIX}/${_folder}")
  endif()
  list(FIND _earlier_lines "${_path}/" _listed)
  if(NOT IS_DIRECTORY "$ENV{DESTDIR}${_path}" OR _listed GREATER -1)
    list(APPEND TERVIK_NEW_FOLDERS "${_path}/")
  endif()
endforeach()

set(TERVIK_NEW_CACHES "")
foreach(_cache IN ITEMS share/applications/mimeinfo.cache share/icons/hicolor/icon-theme.cache)
  set(_path "${CMAKE_INSTALL_PREFIX}/${_cache}")
  list(FIND _earlier_lines "${_path}" _listed)
  if(NOT EXISTS "$ENV{DESTDIR}${_path}" OR _listed GREATER -1)
    list(APPEND TERVIK_NEW_CACHES "${_path}")
  endif()
endforeach()
