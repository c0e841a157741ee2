# The compiler runs with cmake/huge_pages.cpp preloaded (see there why): built here, before
# anything is compiled, with the compiler it speeds up. TERVIK_COMPILER_PRELOAD names it for the
# compile launcher, the include checks and scripts/compile_cpu.py; it stays empty where it cannot
# be built.
option(TERVIK_COMPILER_HUGE_PAGES "Run the compiler with huge pages for its heap (Linux)" ON)
set(TERVIK_COMPILER_PRELOAD "")
if(TERVIK_COMPILER_HUGE_PAGES AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(_source ${CMAKE_CURRENT_LIST_DIR}/huge_pages.cpp)
  set(_library ${CMAKE_BINARY_DIR}/generated/libtervik_huge_pages.so)
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_source})
  if(NOT EXISTS ${_library} OR ${_source} IS_NEWER_THAN ${_library})
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/generated)
    file(REMOVE ${_library})
    # Under a name of its own first: a library cut short by a full disk is never preloaded.
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -O2 -Wall -Wextra -Werror -shared -fPIC
        -o ${_library}.part ${_source} -ldl
      RESULT_VARIABLE _result OUTPUT_VARIABLE _output ERROR_VARIABLE _output)
    if(_result EQUAL 0)
      file(RENAME ${_library}.part ${_library})
    else()
      file(REMOVE ${_library}.part)
      message(WARNING "The compiler runs without huge pages: ${_source} did not build:\n${_output}")
    endif()
  endif()
  # The loader splits LD_PRELOAD at spaces and colons: from a build folder whose path holds one,
  # it would load nothing and complain at every compile.
  if(EXISTS ${_library} AND NOT _library MATCHES "[ :]")
    set(TERVIK_COMPILER_PRELOAD ${_library})
  endif()
endif()
# Kept in the cache too, for what compiles by hand as the build does (scripts/compile_cpu.py).
set(TERVIK_COMPILER_PRELOAD "${TERVIK_COMPILER_PRELOAD}" CACHE INTERNAL "The library the compiler runs with")
