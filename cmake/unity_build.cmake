# Unity builds: each target compiles its sources in batches, one compiler run per batch, so the
# library headers nearly every source includes (Qt, nlohmann, QCoro, GoogleTest) are parsed and
# their templates instantiated once per batch instead of once per source. The sources of a batch
# share one translation unit: names in anonymous namespaces, static helpers, file-level `using`
# and macros must not clash with those of the other sources of the same target.
option(TERVIK_UNITY_BUILD "Compile each target's sources in batches" ON)
set(TERVIK_UNITY_BATCH_SIZE 16 CACHE STRING "Sources per batch of a unity build")
set(CMAKE_UNITY_BUILD ${TERVIK_UNITY_BUILD})
set(CMAKE_UNITY_BUILD_BATCH_SIZE ${TERVIK_UNITY_BATCH_SIZE})
if(TERVIK_UNITY_BUILD)
  # A batch #includes its sources, so GCC takes every one but the first for a header and warns
  # about coroutine frames and classes holding types of the source's anonymous namespace, which
  # is only a problem for real headers.
  add_compile_options(-Wno-subobject-linkage)
endif()
