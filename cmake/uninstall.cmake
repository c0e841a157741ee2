# Undoes an install into PREFIX (with DESTDIR, if set): removes each file that install listed in
# lib/tervik/installed-files.txt (the desktop caches its refresh made among them), then the
# folders it listed (lines ending in "/", the ones that install made), each only when nothing
# else is left in it, then refreshes the caches that were there before. Usage:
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
set(_folders "")
foreach(_file IN LISTS _files)
  # Only paths inside that prefix (or the prefix itself, as a folder), named plainly: the list
  # must not reach anywhere else.
  string(FIND "${_file}" "${_prefix}/" _at)
  if(NOT _at EQUAL 0 OR _file MATCHES "(^|/)\\.\\.(/|$)")
    message(WARNING "Not removing ${_file}: outside ${_prefix}")
    continue()
  endif()
  if(_file MATCHES "/$")
    list(APPEND _folders "${_file}")
  elseif(EXISTS "$ENV{DESTDIR}${_file}" OR IS_SYMLINK "$ENV{DESTDIR}${_file}")
    message(STATUS "Removing: $ENV{DESTDIR}${_file}")
    file(REMOVE "$ENV{DESTDIR}${_file}")
  endif()
endforeach()

# The folders the install made, deepest first, each only when empty (a link is never followed).
# Lists of older installs name none; the program's own folder still goes when it is empty.
list(APPEND _folders "${_prefix}/lib/tervik/")
foreach(_folder IN LISTS _folders)
  string(REGEX REPLACE "/$" "" _path "$ENV{DESTDIR}${_folder}")
  if(IS_DIRECTORY "${_path}" AND NOT IS_SYMLINK "${_path}")
    file(GLOB _left LIST_DIRECTORIES true "${_path}/*" "${_path}/.*")
    if(NOT _left)
      message(STATUS "Removing: ${_path}/")
      file(REMOVE_RECURSE "${_path}")
    endif()
  endif()
endforeach()

# A cache that was there before the install (the install's own went with its files) is
# refreshed, so that it no longer names what was removed; none is made where there is none. The
# icon cache by force: in the second of the install's refresh it would look up to date.
if("$ENV{DESTDIR}" STREQUAL "")
  find_program(_update_desktop update-desktop-database)
  if(_update_desktop AND EXISTS "${_root}/share/applications/mimeinfo.cache")
    execute_process(COMMAND "${_update_desktop}" -q "${_root}/share/applications")
  endif()
  find_program(_update_icons gtk-update-icon-cache)
  if(_update_icons AND EXISTS "${_root}/share/icons/hicolor/icon-theme.cache"
     AND EXISTS "${_root}/share/icons/hicolor/index.theme")
    execute_process(COMMAND "${_update_icons}" -q -f -t "${_root}/share/icons/hicolor" OUTPUT_QUIET ERROR_QUIET)
  endif()
endif()
