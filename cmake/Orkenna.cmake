# orkenna_module(<target> [WINDOW_TESTS] [UNITY] [UNITY_TESTS] [DEPS targets...]
#                 [PRIVATE_DEPS targets...] [TEST_DEPS targets...]
#                 [LONG_TESTS filter])
# One static library per module folder: every .cpp/.c below the folder except
# its tests/ and bench/ folders and its subfolders that are modules of their
# own (that have a CMakeLists.txt). A tests/ folder becomes <target>_tests.
# DEPS are the modules and packages that its headers reach (linked PUBLIC);
# PRIVATE_DEPS are used by its sources only, so that their include folders
# stay out of every module above; TEST_DEPS are added to its tests.
# WINDOW_TESTS: some of its tests open windows; LONG_TESTS: the tests that
# take long (see orkenna_tests).
# UNITY: with ORKENNA_UNITY on, the library's sources compile in batches
# (see orkenna_unity); its file-local names are unique across its sources,
# as a batch needs. UNITY_TESTS: the same for the sources of its tests.
function(orkenna_module target)
  cmake_parse_arguments(M "WINDOW_TESTS;UNITY;UNITY_TESTS" "LONG_TESTS" "DEPS;PRIVATE_DEPS;TEST_DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  list(FILTER srcs EXCLUDE REGEX "${CMAKE_CURRENT_SOURCE_DIR}/(.*/)?(tests|bench)/")
  # A subfolder with a CMakeLists.txt of its own is a module of its own.
  file(GLOB_RECURSE subprojects CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(sub ${subprojects})
    get_filename_component(subdir ${sub} DIRECTORY)
    set(kept)
    foreach(src ${srcs})
      string(FIND "${src}" "${subdir}/" at)
      if(NOT at EQUAL 0)
        list(APPEND kept ${src})
      endif()
    endforeach()
    set(srcs ${kept})
  endforeach()
  if(srcs)
    add_library(${target} STATIC ${srcs})
    target_link_libraries(${target} PUBLIC ${M_DEPS} PRIVATE ${M_PRIVATE_DEPS})
    if(M_UNITY)
      orkenna_unity(${target})
    endif()
  else()
    # A module whose first sources have not been written yet.
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE ${M_DEPS})
  endif()
  set_property(GLOBAL APPEND PROPERTY ORKENNA_MODULES ${target})
  if(ORKENNA_TESTS AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    set(window)
    if(M_WINDOW_TESTS)
      set(window WINDOW_TESTS)
    endif()
    set(long)
    if(M_LONG_TESTS)
      set(long LONG_TESTS ${M_LONG_TESTS})
    endif()
    set(unity)
    if(M_UNITY_TESTS)
      set(unity UNITY)
    endif()
    orkenna_tests(${target}_tests ${CMAKE_CURRENT_SOURCE_DIR}/tests ${window} ${long} ${unity}
                  DEPS ${target} ${M_TEST_DEPS})
  endif()
endfunction()

# orkenna_unity(<target>)
# With ORKENNA_UNITY on, the target's sources compile a batch at a time, each
# batch one translation unit that reads the shared headers once. Most
# sources are short and spend nearly all of their compile in the model's,
# the framework's and the standard headers (a 16-line source of the score
# model costs some 1.6 s of CPU in the sanitizer build, all of it headers),
# so a build from nothing costs far less: scripts/test, and so CI, builds
# this way, where such a build must fit a two-core machine. Sources of one
# batch share their file-local names: the modules that batch keep those
# names unique. Developers' builds compile one source at a time, which
# rebuilds less after an edit.
function(orkenna_unity target)
  if(ORKENNA_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 12)
  endif()
endfunction()

# orkenna_program(<target> [SHARED_CXX_RUNTIME])
# Links an executable with the process allocator of optimised builds (see
# ORKENNA_ALLOCATOR in the top CMakeLists.txt) and its settings
# (platform/allocator), and with the C++ runtime inside it (see
# ORKENNA_PROGRAM_LINK_OPTIONS there); nothing in other builds.
# SHARED_CXX_RUNTIME keeps the shared runtime: for a program that links a
# shared library with a C++ interface (the benchmark library), whose objects
# pass between the library and the program and so must have one runtime.
function(orkenna_program target)
  cmake_parse_arguments(P "SHARED_CXX_RUNTIME" "" "" ${ARGN})
  if(ORKENNA_ALLOCATOR)
    target_link_libraries(${target} PRIVATE orkenna_process_allocator ${ORKENNA_ALLOCATOR})
  endif()
  if(ORKENNA_PROGRAM_LINK_OPTIONS AND NOT P_SHARED_CXX_RUNTIME)
    target_link_options(${target} PRIVATE ${ORKENNA_PROGRAM_LINK_OPTIONS})
  endif()
endfunction()

# orkenna_tests(<name> <folder> [WINDOW_TESTS] [UNITY] [LONG_TESTS filter] DEPS targets...)
# Every .cpp in the folder builds into one GoogleTest executable, registered
# with CTest. Fixtures live in <folder>/data. CTest runs each test through
# scripts/test-launcher: with WINDOW_TESTS on an X server of its own, so that
# tests running side by side never share the focus, a pointer grab or the
# screen; without it on no display at all.
# LONG_TESTS is a GoogleTest filter (patterns joined by ':') naming the
# tests that take long, such as the shards of a corpus: they get a longer
# time limit, and a cost that makes CTest start them first, so that on a
# clean checkout (no costs measured yet) they do not end the run alone.
# UNITY: with ORKENNA_UNITY on, the test sources compile in batches (see
# orkenna_unity). Most of a test source's compile is spent generating the
# code of the inline members and templates of the headers it reads (some
# three quarters of a dialog test's), which a batch generates once. Each
# source's body sits in namespace ORKENNA_TEST_FILE (cmake/TestFolders.h),
# which the batch names anew for each source, so that sources of one batch
# keep their helpers and fixtures to themselves.
function(orkenna_tests name folder)
  cmake_parse_arguments(T "WINDOW_TESTS;UNITY" "LONG_TESTS" "DEPS" ${ARGN})
  file(GLOB tsrcs CONFIGURE_DEPENDS ${folder}/*.cpp)
  if(NOT tsrcs)
    return()
  endif()
  add_executable(${name} ${tsrcs})
  target_link_libraries(${name} PRIVATE ${T_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  orkenna_program(${name})
  if(T_UNITY)
    orkenna_unity(${name})
    set_target_properties(${name} PROPERTIES UNITY_BUILD_UNIQUE_ID ORKENNA_TEST_FILE)
  endif()
  add_dependencies(${name} orkenna_resources)
  orkenna_test_headers(${name})
  set(folders ${CMAKE_CURRENT_BINARY_DIR}/${name}-folders.cpp)
  target_sources(${name} PRIVATE ${folders})
  # It defines the names that the folders' header makes macros of: it
  # cannot share a translation unit with the sources that use them.
  set_source_files_properties(${folders} PROPERTIES GENERATED ON SKIP_PRECOMPILE_HEADERS ON
                              SKIP_UNITY_BUILD_INCLUSION ON)
  # Written once the module's CMakeLists.txt has given all its folders.
  cmake_language(EVAL CODE "cmake_language(DEFER CALL orkenna_write_test_folders ${name} [[${folders}]])")
  orkenna_test_folders(${name}
    ORKENNA_TEST_DATA "${folder}/data"
    ORKENNA_SHARED_TESTDATA "${ORKENNA_SHARED_TESTDATA}"
    ORKENNA_APP_DIR "${ORKENNA_APP_DIR}"
    ORKENNA_BINARY_DIR "${CMAKE_BINARY_DIR}")
  if(T_WINDOW_TESTS)
    set(display private-display)
  else()
    set(display no-display)
  endif()
  set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR
    ${CMAKE_SOURCE_DIR}/scripts/test-launcher ${display})
  # Listing the tests of a large sanitizer build can take a while on a busy
  # machine: allow a minute rather than the default few seconds.
  set(filter)
  if(T_LONG_TESTS)
    set(filter TEST_FILTER "-${T_LONG_TESTS}")
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR} TEST_FILTER "${T_LONG_TESTS}"
      PROPERTIES TIMEOUT 600 COST 1000 ENVIRONMENT "ORKENNA_APP_DIR=${ORKENNA_APP_DIR}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR} ${filter}
    PROPERTIES TIMEOUT 300 ENVIRONMENT "ORKENNA_APP_DIR=${ORKENNA_APP_DIR}")
endfunction()

# orkenna_test_folders(<test program> NAME path [NAME path...])
# Gives a test program the folders and programs it reads or runs, by the
# names that cmake/TestFolders.h declares (a path may be a generator
# expression such as $<TARGET_FILE:...>). They are absolute paths of this
# checkout and build: they live in one generated source per test program,
# not in the compile lines, so that every test source compiles the same in
# a clone in another folder and hits the compiler cache there. The program
# keeps them, so it runs by hand from any folder as under CTest.
function(orkenna_test_folders name)
  set_property(TARGET ${name} APPEND PROPERTY ORKENNA_TEST_FOLDERS ${ARGN})
endfunction()

# Writes the generated source of a test program's folders (deferred to the
# end of the module's CMakeLists.txt).
function(orkenna_write_test_folders name file)
  get_target_property(pairs ${name} ORKENNA_TEST_FOLDERS)
  set(text "// Generated by cmake/Orkenna.cmake: the folders of ${name}.\n")
  string(APPEND text "namespace orkenna::test_folders {\n")
  while(pairs)
    list(POP_FRONT pairs key value)
    string(REPLACE "\\" "\\\\" value "${value}")
    string(REPLACE "\"" "\\\"" value "${value}")
    # The names are macros wherever cmake/TestFolders.h is included.
    string(APPEND text "#undef ${key}\nextern const char ${key}[] = \"${value}\";\n")
  endwhile()
  string(APPEND text "}  // namespace orkenna::test_folders\n")
  file(GENERATE OUTPUT ${file} CONTENT "${text}")
endfunction()

# orkenna_test_headers(<test program>)
# The test sources compile with a precompiled header of GoogleTest and the
# standard library's most used headers (some 30 % of a test file's compile
# time), and see cmake/TestFolders.h before their own first line. The
# header is made once, by a small program of its own, and every test
# program reuses it: one per test program took some 100 MB of disk and a
# compile each. Every test source compiles with the flags that program has
# (-pthread included), so that the compiler accepts the header. The headers
# are named with <>, so that the generated header names no path of the
# checkout. With CMAKE_DISABLE_PRECOMPILE_HEADERS the folders' header is
# included alone.
function(orkenna_test_headers name)
  if(NOT TARGET orkenna_test_pch)
    add_executable(orkenna_test_pch ${CMAKE_SOURCE_DIR}/cmake/TestHeaders.cpp)
    target_link_libraries(orkenna_test_pch PRIVATE GTest::gtest)
    target_compile_options(orkenna_test_pch PRIVATE -pthread)
    target_precompile_headers(orkenna_test_pch PRIVATE
      <gtest/gtest.h> <algorithm> <cmath> <cstdio> <cstdlib> <cstring> <filesystem>
      <fstream> <functional> <map> <memory> <sstream> <string> <vector>
      <cmake/TestFolders.h>)
  endif()
  target_compile_options(${name} PRIVATE -pthread)
  target_precompile_headers(${name} REUSE_FROM orkenna_test_pch)
  if(CMAKE_DISABLE_PRECOMPILE_HEADERS)
    target_compile_options(${name} PRIVATE -include ${CMAKE_SOURCE_DIR}/cmake/TestFolders.h)
  endif()
endfunction()

# The application folder's resources: the repository's resources/ is copied
# to ${ORKENNA_APP_DIR}/Resources at build time. Every test program depends
# on it, so that tests find the string table and the data files.
# The five sample page images that start-up copies into the user's
# documents folder are clean pages of the recognition corpus (made with
# their ground truth by recognition/corpus/make-corpus.py), as
# Resources/samples/sample-page-1.tif to -5.tif.
file(GLOB_RECURSE ORKENNA_RESOURCE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/*)
set(ORKENNA_SAMPLE_PAGES piano-waltz string-quartet song-voice-piano choir-hymn flute-duet)
set(ORKENNA_SAMPLE_PAGE_COPIES)
set(ORKENNA_SAMPLE_PAGE_FILES)
set(orkenna_sample_number 0)
foreach(orkenna_sample_page ${ORKENNA_SAMPLE_PAGES})
  math(EXPR orkenna_sample_number "${orkenna_sample_number} + 1")
  set(orkenna_sample_source ${CMAKE_SOURCE_DIR}/recognition/corpus/pages/${orkenna_sample_page}-clean.tif)
  list(APPEND ORKENNA_SAMPLE_PAGE_FILES ${orkenna_sample_source})
  list(APPEND ORKENNA_SAMPLE_PAGE_COPIES COMMAND ${CMAKE_COMMAND} -E copy ${orkenna_sample_source}
       ${ORKENNA_APP_DIR}/Resources/samples/sample-page-${orkenna_sample_number}.tif)
endforeach()
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/resources.stamp
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ORKENNA_APP_DIR}/Resources
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/resources ${ORKENNA_APP_DIR}/Resources
  ${ORKENNA_SAMPLE_PAGE_COPIES}
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/resources.stamp
  DEPENDS ${ORKENNA_RESOURCE_FILES} ${ORKENNA_SAMPLE_PAGE_FILES}
  COMMENT "Copying resources into the application folder")
add_custom_target(orkenna_resources ALL DEPENDS ${CMAKE_BINARY_DIR}/resources.stamp)

# The music font, built from Debian's OFL fonts into the application folder's
# Resources/fonts, where the text layer registers it with fontconfig. The
# system's own Python runs the generator: another python3 first on PATH may
# lack fontTools.
file(GLOB ORKENNA_EMMENTALER /usr/share/lilypond/*/fonts/otf/emmentaler-20.otf)
list(SORT ORKENNA_EMMENTALER)
list(GET ORKENNA_EMMENTALER -1 ORKENNA_EMMENTALER)
find_file(ORKENNA_LIBERATION_SERIF_BOLD LiberationSerif-Bold.ttf
  PATHS /usr/share/fonts/truetype/liberation2 /usr/share/fonts/truetype/liberation
  NO_DEFAULT_PATH)
find_program(ORKENNA_FONT_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT ORKENNA_EMMENTALER OR NOT ORKENNA_LIBERATION_SERIF_BOLD OR NOT ORKENNA_FONT_PYTHON)
  message(FATAL_ERROR "The music font's sources are missing: run scripts/install-deps")
endif()
execute_process(COMMAND ${ORKENNA_FONT_PYTHON} -c "import fontTools"
  RESULT_VARIABLE ORKENNA_FONTTOOLS_MISSING OUTPUT_QUIET ERROR_QUIET)
if(ORKENNA_FONTTOOLS_MISSING)
  message(FATAL_ERROR "fontTools is missing: run scripts/install-deps")
endif()
set(ORKENNA_MUSIC_FONT ${ORKENNA_APP_DIR}/Resources/fonts/Marcanto11.ttf)
add_custom_command(OUTPUT ${ORKENNA_MUSIC_FONT}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ORKENNA_APP_DIR}/Resources/fonts
  COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=1767225600
          ${ORKENNA_FONT_PYTHON} ${CMAKE_SOURCE_DIR}/resources/fonts/make-music-font.py
          ${ORKENNA_EMMENTALER} ${ORKENNA_LIBERATION_SERIF_BOLD} ${ORKENNA_MUSIC_FONT}
  DEPENDS ${CMAKE_SOURCE_DIR}/resources/fonts/make-music-font.py
          ${ORKENNA_EMMENTALER} ${ORKENNA_LIBERATION_SERIF_BOLD}
  COMMENT "Building the music font")
add_custom_target(orkenna_music_font DEPENDS ${ORKENNA_MUSIC_FONT})
add_dependencies(orkenna_resources orkenna_music_font)
