# Unity batches that a compiler cache can share between two clones of the tree.
#
# CMake's own batches include every source by its absolute path, so a clone in another
# folder (the CI's, a second checkout) preprocesses other text and never hits the cache
# that the first one filled. Ours include each source by its path relative to the batch
# file; with CCACHE_BASEDIR set to the tree (scripts/build.sh does) every path the
# compiler sees is then relative, and two clones compile the same text.
#
# The batching itself follows CMake's: the target's C++ sources in their order,
# TARVIK_UNITY_BATCH_SIZE to a batch; a file with compile flags, definitions or include
# folders of its own, a generated one, or one marked SKIP_UNITY_BUILD_INCLUSION or
# SKIP_PRECOMPILE_HEADERS is compiled alone. The batched sources stay in the target as
# header-only files, so that AUTOMOC still finds the headers beside them.

function(tarvik_unity_batches target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(batch_dir "${binary_dir}/unity/${target}")

  set(batchable "")
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.(cpp|cc|cxx)$" OR source MATCHES "^\\$<")
      continue()
    endif()
    if(IS_ABSOLUTE "${source}")
      set(path "${source}")
    else()
      set(path "${source_dir}/${source}")
    endif()
    set(alone FALSE)
    foreach(property COMPILE_OPTIONS COMPILE_FLAGS COMPILE_DEFINITIONS INCLUDE_DIRECTORIES GENERATED
        SKIP_UNITY_BUILD_INCLUSION SKIP_PRECOMPILE_HEADERS)
      get_source_file_property(value "${path}" DIRECTORY "${source_dir}" ${property})
      if(value AND NOT value STREQUAL "NOTFOUND")
        set(alone TRUE)
      endif()
    endforeach()
    # A file another target already batched is header-only by our hand, not by its own.
    get_source_file_property(header_only "${path}" DIRECTORY "${source_dir}" HEADER_FILE_ONLY)
    get_source_file_property(ours "${path}" DIRECTORY "${source_dir}" TARVIK_UNITY_BATCHED)
    if(header_only AND NOT ours)
      set(alone TRUE)
    endif()
    if(NOT alone)
      list(APPEND batchable "${path}")
    endif()
  endforeach()

  set_property(TARGET ${target} PROPERTY UNITY_BUILD OFF)
  list(LENGTH batchable count)
  if(count LESS 2)
    return()
  endif()

  set(index 0)
  set(content "")
  set(in_batch 0)
  set(batches "")
  foreach(path IN LISTS batchable)
    file(RELATIVE_PATH relative "${batch_dir}" "${path}")
    string(APPEND content "#include \"${relative}\"\n")
    math(EXPR in_batch "${in_batch} + 1")
    if(in_batch EQUAL TARVIK_UNITY_BATCH_SIZE)
      file(CONFIGURE OUTPUT "${batch_dir}/batch_${index}.cxx" CONTENT "${content}")
      list(APPEND batches "${batch_dir}/batch_${index}.cxx")
      math(EXPR index "${index} + 1")
      set(content "")
      set(in_batch 0)
    endif()
  endforeach()
  if(in_batch GREATER 0)
    file(CONFIGURE OUTPUT "${batch_dir}/batch_${index}.cxx" CONTENT "${content}")
    list(APPEND batches "${batch_dir}/batch_${index}.cxx")
  endif()

  set_source_files_properties(${batchable} DIRECTORY "${source_dir}" PROPERTIES HEADER_FILE_ONLY ON
    TARVIK_UNITY_BATCHED ON)
  target_sources(${target} PRIVATE ${batches})
endfunction()

# Every target of a folder and of the folders below it, once they are all defined.
function(tarvik_unity_batches_below directory)
  get_property(targets DIRECTORY "${directory}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(unity ${target} UNITY_BUILD)
    if(unity AND type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      tarvik_unity_batches(${target})
    endif()
  endforeach()
  get_property(children DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)
  foreach(child IN LISTS children)
    tarvik_unity_batches_below("${child}")
  endforeach()
endfunction()
