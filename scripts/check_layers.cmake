# Fails when an #include of the application code points up the layers (run by ctest as
# "layering": cmake -DAPP_DIR=<source>/app -P check_layers.cmake). The linker only sees code
# that is compiled into a layer; a header-only use (an inline function, a template, a
# constant) escapes it, this check does not.
#
# The layers, lowest first; a file may include its own row and the rows above it in this list.
# The libraries of app/CMakeLists.txt are coarser (tervik_core holds the first four rows), so
# this check also keeps the order inside tervik_core and stops Qt Widgets from reaching it.
set(LAYERS
  "theme.h theme.cpp ostrel"  # colour sets; the app side of the file-open channel
  "utils"                     # helpers, settings store, task runner, error catcher
  "models"                    # records, database, usage records, tool catalogue
  "worker"                    # the task worker, its model, ports and commands
  "providers"                 # the state holder
  "widgets"                   # the UI kit
  "screens"                   # the pages
  "main.cpp tervik_app.h tervik_app.cpp register_screens.h register_screens.cpp app_components.h app_components.cpp")
set(CORE_LAYERS 4)  # the first rows: no Qt Widgets

if(NOT APP_DIR)
  message(FATAL_ERROR "Pass -DAPP_DIR=<the app folder>")
endif()

# The layer index of a path relative to app/, or -1 for a path of no layer.
function(layer_of path out)
  set(index 0)
  foreach(row IN LISTS LAYERS)
    string(REPLACE " " ";" entries "${row}")
    foreach(entry IN LISTS entries)
      if(path STREQUAL entry OR path MATCHES "^${entry}/")
        set(${out} ${index} PARENT_SCOPE)
        return()
      endif()
    endforeach()
    math(EXPR index "${index} + 1")
  endforeach()
  set(${out} -1 PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files RELATIVE ${APP_DIR} ${APP_DIR}/*.h ${APP_DIR}/*.cpp)
set(failures "")
foreach(file IN LISTS files)
  layer_of(${file} own)
  if(own EQUAL -1)
    string(APPEND failures "  ${file}: in no layer (not built; add it to a layer here and in app/CMakeLists.txt)\n")
    continue()
  endif()
  file(STRINGS ${APP_DIR}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line IN LISTS includes)
    if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
      set(target ${CMAKE_MATCH_1})
      if(NOT EXISTS ${APP_DIR}/${target})
        continue()  # generated, engine or a library
      endif()
      layer_of(${target} theirs)
      if(theirs GREATER own)
        string(APPEND failures "  ${file}: includes \"${target}\" from a layer above\n")
      endif()
    elseif(own LESS CORE_LAYERS AND line MATCHES "<(QtWidgets|QtOpenGLWidgets|QtMultimediaWidgets)/")
      string(APPEND failures "  ${file}: includes Qt Widgets (${line})\n")
    endif()
  endforeach()
endforeach()

if(failures)
  message(FATAL_ERROR "Includes against the layering:\n${failures}")
endif()
list(LENGTH files count)
message(STATUS "Layering: ${count} files, no include points up")
