# Run by the test ToolkitFence (cmake -P): no module above the platform is
# compiled with a toolkit include folder, the control probe compiles, and
# every probe above the platform fails because its toolkit header is not
# found. BUILD_DIR is the build folder; PROBES lists target=header pairs;
# INCLUDE_LISTS lists module=file pairs, each file holding the include
# folders the module is compiled with; TOOLKIT_DIRS the toolkit's folders.

cmake_policy(SET CMP0057 NEW)  # if(IN_LIST) in a script run with -P

if(NOT TOOLKIT_DIRS)
  message(FATAL_ERROR "No toolkit include folder was found to check the modules against")
endif()
foreach(pair ${INCLUDE_LISTS})
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 module)
  list(GET pair 1 file)
  file(READ ${file} dirs)
  string(STRIP "${dirs}" dirs)
  foreach(dir ${dirs})
    if(dir IN_LIST TOOLKIT_DIRS)
      message(FATAL_ERROR "${module} is compiled with the toolkit's include folder ${dir}")
    endif()
  endforeach()
endforeach()

function(build_probe target result output)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${target}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${result} ${rc} PARENT_SCOPE)
  set(${output} "${out}${err}" PARENT_SCOPE)
endfunction()

build_probe(toolkit_fence_control rc out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "The toolkit's headers do not compile with its own flags:\n${out}")
endif()

foreach(pair ${PROBES})
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 target)
  list(GET pair 1 header)
  build_probe(${target} rc out)
  if(rc EQUAL 0)
    message(FATAL_ERROR "<${header}> compiles above the platform (${target})")
  endif()
  string(REGEX REPLACE "([.+])" "\\\\\\1" pattern "${header}")
  if(NOT out MATCHES "${pattern}: No such file or directory")
    message(FATAL_ERROR "${target} failed for another reason than <${header}> missing:\n${out}")
  endif()
  message(STATUS "<${header}> does not compile above the platform")
endforeach()
