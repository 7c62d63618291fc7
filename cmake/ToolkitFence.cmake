# The toolkit fence: a source above the platform that includes a toolkit
# header does not compile, because the platform links the toolkit PRIVATE.
# One probe per header, linked to every module above the platform and left
# out of the normal build; a control probe with the toolkit's own flags shows
# that the headers exist. The test ToolkitFence builds them all.
# The probes see only what the modules pass on to their users; the include
# folders each module is compiled with (its own and those its links bring,
# PRIVATE ones included) are written at generation time, and the test fails
# when one of them is a toolkit folder (one holding a fence header).
set(ORKENNA_FENCE_HEADERS gtk/gtk.h gdk/gdk.h glib.h cairo.h pango/pangocairo.h)
get_property(fence_modules GLOBAL PROPERTY ORKENNA_MODULES)
list(REMOVE_ITEM fence_modules platform)

set(fence_dir ${CMAKE_BINARY_DIR}/toolkit_fence)
set(fence_probes)
set(fence_all_includes)
foreach(header ${ORKENNA_FENCE_HEADERS})
  string(MAKE_C_IDENTIFIER ${header} id)
  file(CONFIGURE OUTPUT ${fence_dir}/${id}.cpp CONTENT "#include <${header}>\n")
  add_library(toolkit_fence_${id} OBJECT EXCLUDE_FROM_ALL ${fence_dir}/${id}.cpp)
  target_link_libraries(toolkit_fence_${id} PRIVATE ${fence_modules})
  list(APPEND fence_probes "toolkit_fence_${id}=${header}")
  string(APPEND fence_all_includes "#include <${header}>\n")
endforeach()
# The platform's toolkit include folders and flags, which it publishes for
# the fence alone (its package targets are local to platform/).
get_property(toolkit_include_dirs GLOBAL PROPERTY ORKENNA_TOOLKIT_INCLUDE_DIRS)
get_property(toolkit_compile_options GLOBAL PROPERTY ORKENNA_TOOLKIT_COMPILE_OPTIONS)
set(fence_toolkit_dirs)
foreach(dir ${toolkit_include_dirs})
  foreach(header ${ORKENNA_FENCE_HEADERS})
    if(EXISTS ${dir}/${header})
      list(APPEND fence_toolkit_dirs ${dir})
      break()
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES fence_toolkit_dirs)
set(fence_include_lists)
foreach(module ${fence_modules})
  get_target_property(type ${module} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    set(property INTERFACE_INCLUDE_DIRECTORIES)
  else()
    set(property INCLUDE_DIRECTORIES)
  endif()
  file(GENERATE OUTPUT ${fence_dir}/includes-${module}.txt
       CONTENT "$<TARGET_PROPERTY:${module},${property}>\n")
  list(APPEND fence_include_lists "${module}=${fence_dir}/includes-${module}.txt")
endforeach()

file(CONFIGURE OUTPUT ${fence_dir}/control.cpp CONTENT "${fence_all_includes}")
add_library(toolkit_fence_control OBJECT EXCLUDE_FROM_ALL ${fence_dir}/control.cpp)
target_include_directories(toolkit_fence_control PRIVATE ${toolkit_include_dirs})
target_compile_options(toolkit_fence_control PRIVATE ${toolkit_compile_options})

if(ORKENNA_TESTS)
  add_test(NAME ToolkitFence.ToolkitHeadersAbovePlatformDoNotCompile
    COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} "-DPROBES=${fence_probes}"
            "-DINCLUDE_LISTS=${fence_include_lists}" "-DTOOLKIT_DIRS=${fence_toolkit_dirs}"
            -P ${CMAKE_SOURCE_DIR}/cmake/ToolkitFenceCheck.cmake)
  set_tests_properties(ToolkitFence.ToolkitHeadersAbovePlatformDoNotCompile PROPERTIES
    TIMEOUT 300 RUN_SERIAL TRUE)
endif()
