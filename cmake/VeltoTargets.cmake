# Shared target settings: warnings, precompiled headers and the Qt sets every layer links.

add_library(velto_qt_core INTERFACE)
target_link_libraries(velto_qt_core INTERFACE Qt6::Core Qt6::Network Qt6::WebSockets
  QCoro6::Core QCoro6::Network QCoro6::WebSockets)
target_include_directories(velto_qt_core INTERFACE ${CMAKE_BINARY_DIR}/generated)
# Signals are raised with Q_EMIT only: state holders have a member named emit().
target_compile_definitions(velto_qt_core INTERFACE QT_NO_EMIT)
target_compile_options(velto_qt_core INTERFACE -Wall -Wextra -Wno-unused-parameter)

add_library(velto_qt_gui INTERFACE)
target_link_libraries(velto_qt_gui INTERFACE velto_qt_core Qt6::Gui Qt6::Widgets Qt6::Svg
  Qt6::SvgWidgets Qt6::Charts Qt6::PrintSupport Qt6::Concurrent)

# velto_use_pch(<target> core|gui)
function(velto_use_pch target kind)
  target_precompile_headers(${target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch_${kind}.h)
endfunction()

# velto_glob_sources(<out-var> <dir>...): every .cpp and .h below the given folders.
function(velto_glob_sources out)
  set(result)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
    list(APPEND result ${found})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()
