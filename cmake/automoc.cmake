# moc through a wrapper that leaves out the include folders of the libraries (Qt, QCoro, the
# system): moc parses every header it can find for macros, which made each of the build's 237
# moc runs cost about a second of CPU on a busy machine, and the code it writes is the same
# without them. tervik_automoc_own_includes() sets it on every target of the source tree with
# AUTOMOC, once they are all defined (CMake 3.25 has no variable that sets it for targets made
# later).
get_target_property(TERVIK_REAL_MOC Qt6::moc IMPORTED_LOCATION)
configure_file(${CMAKE_CURRENT_LIST_DIR}/moc_own_includes.sh.in ${CMAKE_BINARY_DIR}/generated/moc_own_includes.sh
  @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

function(tervik_automoc_own_includes directory)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(automoc ${target} AUTOMOC)
    if(automoc)
      set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${CMAKE_BINARY_DIR}/generated/moc_own_includes.sh)
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    tervik_automoc_own_includes(${subdirectory})
  endforeach()
endfunction()
