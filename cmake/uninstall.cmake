# Undoes an install into PREFIX (with DESTDIR, if set): removes each file that install listed in
# lib/tervik/installed-files.txt, then the program's own folder. Usage:
#   cmake -D PREFIX=<prefix> -P cmake/uninstall.cmake
if(NOT PREFIX)
  message(FATAL_ERROR "PREFIX is not set")
endif()
get_filename_component(_prefix "${PREFIX}" ABSOLUTE)
set(_root "$ENV{DESTDIR}${_prefix}")
set(_list "${_root}/lib/tervik/installed-files.txt")
if(NOT EXISTS "${_list}")
  message(STATUS "Nothing to remove: ${_list} does not exist")
  return()
endif()

file(STRINGS "${_list}" _files)
foreach(_file IN LISTS _files)
  # Only files of that prefix, named plainly: the list must not reach anywhere else.
  string(FIND "${_file}" "${_prefix}/" _at)
  if(NOT _at EQUAL 0 OR _file MATCHES "(^|/)\\.\\.(/|$)")
    message(WARNING "Not removing ${_file}: outside ${_prefix}")
    continue()
  endif()
  if(EXISTS "$ENV{DESTDIR}${_file}" OR IS_SYMLINK "$ENV{DESTDIR}${_file}")
    message(STATUS "Removing: $ENV{DESTDIR}${_file}")
    file(REMOVE "$ENV{DESTDIR}${_file}")
  endif()
endforeach()

# The program's folder goes when nothing else is left in it.
file(GLOB _left "${_root}/lib/tervik/*")
if(NOT _left)
  file(REMOVE_RECURSE "${_root}/lib/tervik")
endif()

if("$ENV{DESTDIR}" STREQUAL "")
  find_program(_update_desktop update-desktop-database)
  if(_update_desktop AND IS_DIRECTORY "${_root}/share/applications")
    execute_process(COMMAND "${_update_desktop}" -q "${_root}/share/applications")
  endif()
endif()
