# Shared target settings: the Qt sets every layer links, the precompiled headers and the check that
# every source file is listed.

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
