# Compiles sources of a unity-built target on their own, syntax only, with the flags of their
# batch: what a build with -DTERVIK_UNITY_BUILD=OFF compiles. A source that uses a name only a
# neighbour of its batch includes fails here, though the unity build passes. Usage:
#   cmake -D BUILD_DIR=<unity build dir> -D TARGET=<target> -D HEADER=<library header>
#         [-D MODE=header] [-D PART=<i> -D PARTS=<n>] [-D PRELOAD=<library>]
#         -P scripts/check_includes.cmake
# MODE=header precompiles HEADER (e.g. QtWidgets/qwidget.h) with the target's flags, once per
# target; the other runs check the sources. PART i of PARTS n checks every n-th source from the
# i-th (0-based), so that a large library is checked by several ctest entries side by side.
# PRELOAD is loaded into the compiler, as the build's launcher does (cmake/huge_pages.cmake).
#
# Most of the cost of compiling a source on its own is parsing the library headers (Qt, the
# standard library). A source is first compiled with the precompiled HEADER in front, which
# changes nothing when the source includes that header itself: the header's include guard then
# skips it there. The compiler's list of the files the source opens tells whether it did; if not
# (or that run fails), the source is compiled again without it, and that run decides.
#
# A source that passed is not compiled again while it, every file it read and the flags are as
# they were: a note per source keeps them, with each file's time, as a build tool keeps what it
# built. A failing source keeps no note. (A compiler cache would hash the precompiled header, over
# 100 MB, on every run: on a fresh machine that made the checks cost 40 % more, and a hit of a
# small source cost as much as compiling it.)
if(NOT BUILD_DIR OR NOT HEADER OR "${TARGET}" STREQUAL "")
  message(FATAL_ERROR "BUILD_DIR, TARGET and HEADER must be set")
endif()
if(PRELOAD)
  set(ENV{LD_PRELOAD} "${PRELOAD}")
endif()
if(NOT DEFINED PART OR NOT DEFINED PARTS)
  set(PART 0)
  set(PARTS 1)
endif()
set(_work "${BUILD_DIR}/include_check/${TARGET}")
set(_header "${_work}/library.h")

# The files a compiler's list of opened files (-MD) names, in `out`.
function(_opened_files list out)
  string(REGEX REPLACE "^[^:]*:" "" list "${list}")
  string(REGEX REPLACE "[\\\n\t ]+" ";" list "${list}")
  set(files "")
  foreach(file IN LISTS list)
    if(NOT file STREQUAL "")
      get_filename_component(file "${file}" ABSOLUTE BASE_DIR "${_directory}")
      list(APPEND files "${file}")
    endif()
  endforeach()
  set(${out} "${files}" PARENT_SCOPE)
endfunction()

# What a passing check depends on, in `out`: the compiler, its flags and the precompiled header
# on the first line, then each file the source read with its time, then a line "." (a note cut
# short by a full disk lacks it, so it never matches and the source is checked again).
function(_check_key files out)
  string(MD5 key "${_compiler} ${_flags}\n${_header_key}")
  foreach(file IN LISTS files)
    file(TIMESTAMP "${file}" time "%s" UTC)
    string(APPEND key "\n${file} ${time}")
  endforeach()
  set(${out} "${key}\n." PARENT_SCOPE)
endfunction()

# The target's batches (source, command, folder) from the build's compile commands. CMake parses
# the whole JSON file for every value it reads from it, so the first entry of a run (MODE=header)
# writes them to a small script, which the other entries include; one made from other compile
# commands is made again.
set(_commands "${BUILD_DIR}/compile_commands.json")
set(_batches_script "${_work}/batches.cmake")
file(TIMESTAMP "${_commands}" _commands_time "%s" UTC)
set(_batches_made "")
if(NOT MODE STREQUAL "header" AND EXISTS "${_batches_script}")
  include("${_batches_script}")
endif()
if(NOT _batches_made STREQUAL _commands_time)
  file(READ "${_commands}" _json)
  string(JSON _count LENGTH "${_json}")
  math(EXPR _last "${_count} - 1")
  set(_script "")
  set(_found 0)
  foreach(_i RANGE ${_last})
    string(JSON _batch GET "${_json}" ${_i} file)
    if(_batch MATCHES "/${TARGET}\\.dir/Unity/unity_[0-9]+_cxx\\.cxx$")
      string(JSON _command GET "${_json}" ${_i} command)
      string(JSON _directory GET "${_json}" ${_i} directory)
      string(APPEND _script "set(_batch_file_${_found} [==[${_batch}]==])\n"
        "set(_batch_command_${_found} [==[${_command}]==])\n" "set(_batch_directory_${_found} [==[${_directory}]==])\n")
      math(EXPR _found "${_found} + 1")
    endif()
  endforeach()
  file(MAKE_DIRECTORY "${_work}")
  # Under a name of its own first: a script cut short by a full disk is never included.
  file(WRITE "${_batches_script}.part" "${_script}set(_batch_count ${_found})\nset(_batches_made ${_commands_time})\n")
  file(RENAME "${_batches_script}.part" "${_batches_script}")
  include("${_batches_script}")
endif()

set(_batches 0)
set(_index 0)
set(_checked 0)
set(_unchanged 0)
set(_alone 0)
set(_failed "")
set(_b 0)
while(_b LESS _batch_count)
  set(_batch "${_batch_file_${_b}}")
  set(_command "${_batch_command_${_b}}")
  set(_directory "${_batch_directory_${_b}}")
  math(EXPR _b "${_b} + 1")
  math(EXPR _batches "${_batches} + 1")
  separate_arguments(_args UNIX_COMMAND "${_command}")
  # The compiler and its flags, without a launcher, the output, the batch itself and debug
  # information (none is made when checking syntax; with it ccache would key on the folder).
  set(_flags "")
  set(_compiler "")
  set(_skip_next FALSE)
  foreach(_arg IN LISTS _args)
    if(_skip_next)
      set(_skip_next FALSE)
    elseif(NOT _compiler)
      if(_arg MATCHES "(^|/)(c\\+\\+|g\\+\\+|clang\\+\\+)(-[0-9.]+)?$")
        set(_compiler "${_arg}")
      endif()
    elseif(_arg STREQUAL "-o" OR _arg STREQUAL "-c")
      set(_skip_next TRUE)
    elseif(NOT _arg STREQUAL _batch AND NOT _arg MATCHES "^-g")
      list(APPEND _flags "${_arg}")
    endif()
  endforeach()
  if(NOT _compiler)
    message(FATAL_ERROR "No compiler in the command of ${_batch}")
  endif()

  if(MODE STREQUAL "header")
    # Every batch of a target has the same flags: the first one serves.
    file(MAKE_DIRECTORY "${_work}")
    file(CONFIGURE OUTPUT "${_header}" CONTENT "#include <${HEADER}>\n" @ONLY)
    # Made again only when the flags or a file it reads changed: making it costs as much as
    # checking a few sources.
    execute_process(COMMAND ${_compiler} ${_flags} -x c++-header -M "${_header}"
      WORKING_DIRECTORY "${_directory}" RESULT_VARIABLE _result OUTPUT_VARIABLE _read ERROR_VARIABLE _errors)
    set(_key "${_compiler} ${_flags}")
    if(_result EQUAL 0)
      string(REGEX REPLACE "[\\\n\t ]+" ";" _read "${_read}")
      foreach(_file IN LISTS _read)
        if(EXISTS "${_file}" AND NOT IS_DIRECTORY "${_file}")
          file(TIMESTAMP "${_file}" _time "%s" UTC)
          string(APPEND _key "\n${_file} ${_time}")
        endif()
      endforeach()
    endif()
    if(EXISTS "${_header}.gch" AND EXISTS "${_work}/library.key")
      file(READ "${_work}/library.key" _kept)
      if(_kept STREQUAL _key)
        message(STATUS "<${HEADER}> precompiled with the flags of ${TARGET}, unchanged")
        return()
      endif()
    endif()
    file(REMOVE "${_header}.gch" "${_work}/library.key")
    execute_process(COMMAND ${_compiler} ${_flags} -x c++-header "${_header}" -o "${_header}.gch"
      WORKING_DIRECTORY "${_directory}" RESULT_VARIABLE _result ERROR_VARIABLE _errors OUTPUT_VARIABLE _errors)
    if(NOT _result EQUAL 0)
      message(FATAL_ERROR "<${HEADER}> does not compile with the flags of ${TARGET}:\n${_errors}")
    endif()
    file(WRITE "${_work}/library.key" "${_key}")
    message(STATUS "<${HEADER}> precompiled with the flags of ${TARGET}")
    return()
  endif()

  set(_header_key "")
  if(EXISTS "${_work}/library.key")
    file(READ "${_work}/library.key" _header_key)
  endif()
  file(STRINGS "${_batch}" _lines REGEX "^#include \"")
  # The batch's first source has nothing before it there: the unity build compiled it alone.
  list(POP_FRONT _lines)
  foreach(_line IN LISTS _lines)
    math(EXPR _mine "${_index} % ${PARTS}")
    math(EXPR _index "${_index} + 1")
    if(NOT _mine EQUAL PART)
      continue()
    endif()
    string(REGEX REPLACE "^#include \"(.*)\"$" "\\1" _source "${_line}")
    math(EXPR _checked "${_checked} + 1")
    string(MD5 _name "${_source}")
    set(_note "${_work}/passed/${_name}")
    if(EXISTS "${_note}")
      file(READ "${_note}" _kept)
      string(REPLACE "\n" ";" _kept_lines "${_kept}")
      list(POP_FRONT _kept_lines)
      list(POP_BACK _kept_lines)
      list(TRANSFORM _kept_lines REPLACE " [0-9]*$" "")
      _check_key("${_kept_lines}" _key)
      if(_key STREQUAL _kept)
        math(EXPR _unchanged "${_unchanged} + 1")
        continue()
      endif()
      file(REMOVE "${_note}")
    endif()
    set(_opened "${_work}/part_${PART}.d")
    file(REMOVE "${_opened}")
    # An unusable precompiled header is an error here (not a silent parse of its text, which
    # would put the header in the list of opened files), so the source is compiled again alone.
    execute_process(COMMAND ${_compiler} ${_flags} -Winvalid-pch -Werror -include "${_header}" -fsyntax-only
        -MD -MF "${_opened}" "${_source}"
      WORKING_DIRECTORY "${_directory}" RESULT_VARIABLE _result ERROR_VARIABLE _errors OUTPUT_VARIABLE _errors)
    set(_own FALSE)
    if(_result EQUAL 0 AND EXISTS "${_opened}")
      file(READ "${_opened}" _files)
      string(APPEND _files "\n")
      string(FIND "${_files}" "/${HEADER} " _at)
      string(FIND "${_files}" "/${HEADER}\n" _at_end)
      if(_at GREATER -1 OR _at_end GREATER -1)
        set(_own TRUE)
      endif()
    endif()
    if(NOT _own)
      math(EXPR _alone "${_alone} + 1")
      execute_process(COMMAND ${_compiler} ${_flags} -fsyntax-only -MD -MF "${_opened}" "${_source}"
        WORKING_DIRECTORY "${_directory}" RESULT_VARIABLE _result ERROR_VARIABLE _errors OUTPUT_VARIABLE _errors)
    endif()
    if(NOT _result EQUAL 0)
      list(APPEND _failed "${_source}")
      message("${_errors}")
    elseif(EXISTS "${_opened}")
      file(READ "${_opened}" _files)
      _opened_files("${_files}" _files)
      _check_key("${_files}" _key)
      file(WRITE "${_note}" "${_key}")
    endif()
  endforeach()
endwhile()

if(_batches EQUAL 0)
  message(FATAL_ERROR "No unity batch of ${TARGET} in ${BUILD_DIR}/compile_commands.json")
endif()
if(_failed)
  list(JOIN _failed "\n  " _names)
  message(FATAL_ERROR "These sources of ${TARGET} do not compile on their own (each includes what it uses):\n  ${_names}")
endif()
message(STATUS "${_checked} sources of ${TARGET} (part ${PART} of ${PARTS}) after the first of their batch compile on their own (${_unchanged} unchanged since they passed, ${_alone} without <${HEADER}> in front)")
