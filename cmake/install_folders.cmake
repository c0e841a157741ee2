# Runs inside `cmake --install` before any file is copied: notes which of the folders in
# TERVIK_INSTALL_FOLDERS (relative to the prefix) do not exist yet, as TERVIK_NEW_FOLDERS (final
# paths, each with a trailing "/"), for install_steps.cmake to list for `make uninstall`.

set(TERVIK_NEW_FOLDERS "")
foreach(_folder IN LISTS TERVIK_INSTALL_FOLDERS)
  if(_folder STREQUAL ".")
    set(_path "${CMAKE_INSTALL_PREFIX}")
  else()
    set(_path "${CMAKE_INSTALL_PREFIX}/${_folder}")
  endif()
  if(NOT IS_DIRECTORY "$ENV{DESTDIR}${_path}")
    list(APPEND TERVIK_NEW_FOLDERS "${_path}/")
  endif()
endforeach()
