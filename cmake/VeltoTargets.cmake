# Shared target settings: the Qt sets every layer links, the precompiled headers, the unity batches
# and the check that every source file is listed.

add_library(velto_qt_core INTERFACE)
target_link_libraries(velto_qt_core INTERFACE Qt6::Core Qt6::Network Qt6::WebSockets
  QCoro6::Core QCoro6::Network QCoro6::WebSockets)
target_include_directories(velto_qt_core INTERFACE ${CMAKE_BINARY_DIR}/generated)
# Signals are raised with Q_EMIT only: state holders have a member named emit().
target_compile_definitions(velto_qt_core INTERFACE QT_NO_EMIT)

add_library(velto_qt_gui INTERFACE)
target_link_libraries(velto_qt_gui INTERFACE velto_qt_core Qt6::Gui Qt6::Widgets Qt6::Svg
  Qt6::SvgWidgets Qt6::Charts Qt6::PrintSupport Qt6::Concurrent)

# velto_use_pch(<target> core|gui): each precompiled header is built once, by a small static library
# that defines no more than the Qt set of its kind (a header built with a macro that the user lacks,
# such as a shared library's <name>_EXPORTS, is refused), and reused by every target of that kind.
add_library(velto_pch_core STATIC ${CMAKE_CURRENT_LIST_DIR}/pch_anchor.cpp)
target_link_libraries(velto_pch_core PRIVATE velto_qt_core)
target_precompile_headers(velto_pch_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/pch_core.h)
add_library(velto_pch_gui STATIC ${CMAKE_CURRENT_LIST_DIR}/pch_anchor.cpp)
target_link_libraries(velto_pch_gui PRIVATE velto_qt_gui)
target_precompile_headers(velto_pch_gui PRIVATE ${CMAKE_CURRENT_LIST_DIR}/pch_gui.h)

function(velto_use_pch target kind)
  target_precompile_headers(${target} REUSE_FROM velto_pch_${kind})
endfunction()

# velto_list_sources(<out-var> <base-dir> <file>...): the files, relative to <base-dir>, made absolute.
function(velto_list_sources out base)
  set(result)
  foreach(file IN LISTS ARGN)
    list(APPEND result ${base}/${file})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Fails the configuration when a .cpp or .h under one of the folders is in no target's source list,
# so a file forgotten in a list (at a merge, say) cannot silently drop out of the build. The glob is
# re-run before every build, so adding a file without listing it fails the next build.
function(velto_check_sources_listed)
  set(listed)
  set(dirs ${CMAKE_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "INTERFACE_LIBRARY")
        continue()
      endif()
      get_target_property(sources ${target} SOURCES)
      get_target_property(source_dir ${target} SOURCE_DIR)
      foreach(source IN LISTS sources)
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE)
        list(APPEND listed ${source})
      endforeach()
    endforeach()
  endwhile()
  set(missing)
  foreach(folder IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.h)
    foreach(file IN LISTS found)
      if(NOT file IN_LIST listed)
        file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${file})
        list(APPEND missing ${relative})
      endif()
    endforeach()
  endforeach()
  if(missing)
    list(JOIN missing "\n  " text)
    message(FATAL_ERROR "These sources are in no source list (add each to the list of its folder's "
      "CMakeLists.txt: app/CMakeLists.txt, tests/CMakeLists.txt, bench/CMakeLists.txt):\n  ${text}")
  endif()
endfunction()

# Unity builds (VELTO_UNITY_BUILD, on in scripts/test and so in CI): every target compiles its .cpp
# files in batches, one translation unit each, which parses each header and instantiates each
# template once per batch instead of once per file. The batches follow the folders (one per folder
# of app/, tests/ and so on; core/ and screens/ one per subfolder), VELTO_UNITY_BATCH_SIZE files at
# most, so a file added to one folder reshuffles no other folder's batches. Code in one batch shares
# one translation unit: file-local names (anonymous namespaces, static functions, macros) must not
# clash with those of a neighbour (the README says how). A source that cannot be made to fit is
# marked with the source property SKIP_UNITY_BUILD_INCLUSION and compiled on its own.
set(VELTO_UNITY_BATCH_SIZE 8 CACHE STRING "Most .cpp files in one unity batch")

function(velto_unity_batches target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(keys)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    # A target's list may name its files relative to its own folder; the properties are read and
    # set through the absolute path (a relative one would be taken from this, the top-level, folder
    # and miss the file, leaving it out of every batch).
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE OUTPUT_VARIABLE absolute)
    get_source_file_property(generated ${absolute} TARGET_DIRECTORY ${target} GENERATED)
    if(generated)
      continue()
    endif()
    # A file compiled on its own takes no place in a batch, so marking one reshuffles nothing.
    get_source_file_property(alone ${absolute} TARGET_DIRECTORY ${target} SKIP_UNITY_BUILD_INCLUSION)
    if(alone)
      continue()
    endif()
    cmake_path(RELATIVE_PATH absolute BASE_DIRECTORY ${source_dir} OUTPUT_VARIABLE relative)
    string(REPLACE "/" ";" parts "${relative}")
    list(LENGTH parts depth)
    list(GET parts 0 key)
    if(depth GREATER 2 AND key MATCHES "^(core|screens)$")
      list(GET parts 1 second)
      string(APPEND key "_${second}")
    elseif(depth EQUAL 1)
      set(key top)
    endif()
    # Files added to a folder after its batches settled can be marked VELTO_UNITY_LATE: they are
    # batched among themselves, after the folder's other files, so that they reshuffle none of them.
    get_source_file_property(late ${absolute} TARGET_DIRECTORY ${target} VELTO_UNITY_LATE)
    if(late)
      string(APPEND key "_late")
    endif()
    string(MAKE_C_IDENTIFIER "${key}" key)
    list(APPEND keys ${key})
    list(APPEND files_${key} ${absolute})
  endforeach()
  list(REMOVE_DUPLICATES keys)
  foreach(key IN LISTS keys)
    list(SORT files_${key})
    set(index 0)
    foreach(source IN LISTS files_${key})
      math(EXPR batch "${index} / ${VELTO_UNITY_BATCH_SIZE}")
      set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP ${key}_${batch})
      math(EXPR index "${index} + 1")
    endforeach()
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # Inside a batch every source is an included file, and g++ then reports a type of an anonymous
    # namespace (or a lambda) held by a coroutine frame as if a header defined it. Only the batches
    # drop the warning; the per-file build keeps it.
    set_target_properties(${target} PROPERTIES
      UNITY_BUILD_CODE_BEFORE_INCLUDE "#pragma GCC diagnostic ignored \"-Wsubobject-linkage\"")
  endif()
endfunction()

# Applies velto_unity_batches to every compiled target of the project (run once, at the end of the
# top-level CMakeLists.txt, so targets added later by any folder are covered without a line of
# their own).
function(velto_unity_all)
  if(NOT VELTO_UNITY_BUILD)
    return()
  endif()
  set(dirs ${CMAKE_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
        velto_unity_batches(${target})
      endif()
    endforeach()
  endwhile()
endfunction()
