# Compiles sources of a unity-built target on their own, syntax only, with the flags of their
# batch: what a build with -DTERVIK_UNITY_BUILD=OFF compiles. A source that uses a name only a
# neighbour of its batch includes fails here, though the unity build passes. Usage:
#   cmake -D BUILD_DIR=<unity build dir> -D TARGET=<target> [-D PART=<i> -D PARTS=<n>]
#         [-D CCACHE=<ccache> -D BASE_DIR=<source dir>] -P scripts/check_includes.cmake
# PART i of PARTS n checks every n-th source from the i-th (0-based), so that a large library is
# checked by several ctest entries side by side.
#
# With CCACHE each compiler run goes through it, which keeps a passing run by the contents of the
# source and of every header it reads: unchanged files are not compiled again, also in another
# clone of the tree (BASE_DIR makes its paths relative), and a changed source or header is. A
# failing run is never kept.
if(NOT BUILD_DIR OR NOT TARGET)
  message(FATAL_ERROR "BUILD_DIR and TARGET must be set")
endif()
if(NOT DEFINED PART OR NOT DEFINED PARTS)
  set(PART 0)
  set(PARTS 1)
endif()
file(READ "${BUILD_DIR}/compile_commands.json" _json)
string(JSON _count LENGTH "${_json}")
math(EXPR _last "${_count} - 1")

set(_batches 0)
set(_index 0)
set(_checked 0)
set(_failed "")
foreach(_i RANGE ${_last})
  string(JSON _batch GET "${_json}" ${_i} file)
  if(NOT _batch MATCHES "/${TARGET}\\.dir/Unity/unity_[0-9]+_cxx\\.cxx$")
    continue()
  endif()
  math(EXPR _batches "${_batches} + 1")
  string(JSON _command GET "${_json}" ${_i} command)
  string(JSON _directory GET "${_json}" ${_i} directory)
  separate_arguments(_args UNIX_COMMAND "${_command}")
  # The compiler and its flags, without a launcher, the output, the batch itself and debug
  # information (none is made when checking syntax; with it ccache would key on the folder).
  set(_run ${CCACHE})
  set(_compiler "")
  set(_skip_next FALSE)
  foreach(_arg IN LISTS _args)
    if(_skip_next)
      set(_skip_next FALSE)
    elseif(NOT _compiler)
      if(_arg MATCHES "(^|/)(c\\+\\+|g\\+\\+|clang\\+\\+)(-[0-9.]+)?$")
        set(_compiler "${_arg}")
        list(APPEND _run "${_arg}")
      endif()
    elseif(_arg STREQUAL "-o" OR _arg STREQUAL "-c")
      set(_skip_next TRUE)
    elseif(NOT _arg STREQUAL _batch AND NOT _arg MATCHES "^-g")
      list(APPEND _run "${_arg}")
    endif()
  endforeach()
  if(NOT _compiler)
    message(FATAL_ERROR "No compiler in the command of ${_batch}")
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
    execute_process(COMMAND ${CMAKE_COMMAND} -E env "CCACHE_BASEDIR=${BASE_DIR}" ${_run} -fsyntax-only "${_source}"
      WORKING_DIRECTORY "${_directory}" RESULT_VARIABLE _result ERROR_VARIABLE _errors OUTPUT_VARIABLE _errors)
    math(EXPR _checked "${_checked} + 1")
    if(NOT _result EQUAL 0)
      list(APPEND _failed "${_source}")
      message("${_errors}")
    endif()
  endforeach()
endforeach()

if(_batches EQUAL 0)
  message(FATAL_ERROR "No unity batch of ${TARGET} in ${BUILD_DIR}/compile_commands.json")
endif()
if(_failed)
  list(JOIN _failed "\n  " _names)
  message(FATAL_ERROR "These sources of ${TARGET} do not compile on their own (each includes what it uses):\n  ${_names}")
endif()
message(STATUS "${_checked} sources of ${TARGET} (part ${PART} of ${PARTS}) after the first of their batch compile on their own")
