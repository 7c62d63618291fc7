# orkenna_toolkit_entries(<target>)
# Generates, from ToolkitEntries.txt, the names of the toolkit's entries
# and libraries that ToolkitEntries.cpp looks up (ToolkitEntryNames.inc)
# and, where ORKENNA_TOOLKIT_STUBS is on, one stub for each entry
# (ToolkitStubs.cpp): a function of the entry's name, hidden in the
# program, that jumps through the entry's slot of orkenna_toolkit_entries
# and, while the slot is empty, through orkenna_ToolkitFirstCall, which
# keeps the caller's argument registers, has the slot filled and goes on
# into the entry. The target is compiled with the toolkit's headers but
# links only what the caller gives it.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  set(ORKENNA_TOOLKIT_STUBS ON)
else()
  set(ORKENNA_TOOLKIT_STUBS OFF)
endif()

set_property(GLOBAL PROPERTY ORKENNA_TOOLKIT_STUBS ${ORKENNA_TOOLKIT_STUBS})

# orkenna_first_use_library(<target> <package target>)
# A module outside the platform layer that calls a library of
# ToolkitEntries.txt compiles with the library's headers. Where the stubs
# are on, the programs reach the library through them (the platform layer
# has them), so the module links nothing of it; elsewhere it links the
# library. A program that links the module without the platform layer
# links the library itself.
function(orkenna_first_use_library target package)
  get_property(stubs GLOBAL PROPERTY ORKENNA_TOOLKIT_STUBS)
  if(stubs)
    get_target_property(include_dirs ${package} INTERFACE_INCLUDE_DIRECTORIES)
    get_target_property(options ${package} INTERFACE_COMPILE_OPTIONS)
    if(include_dirs)
      target_include_directories(${target} SYSTEM PRIVATE ${include_dirs})
    endif()
    if(options)
      target_compile_options(${target} PRIVATE ${options})
    endif()
  else()
    target_link_libraries(${target} PRIVATE ${package})
  endif()
endfunction()

function(orkenna_toolkit_entries target)
  set(list_file ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/ToolkitEntries.txt)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list_file})
  file(STRINGS ${list_file} lines REGEX "^[^#]")
  set(libraries)
  set(names "static const ToolkitEntryName kToolkitEntryNamesTable[] = {\n")
  set(stubs "// Generated from platform/internal/ToolkitEntries.txt: one stub for each entry.\n__asm__(\n")
  string(APPEND stubs "  \".pushsection .text\\n\"\n")
  set(index 0)
  foreach(line ${lines})
    string(REGEX MATCH "^([^ ]+) +([A-Za-z_][A-Za-z0-9_]*)$" matched "${line}")
    if(NOT matched)
      message(FATAL_ERROR "ToolkitEntries.txt: not a library and an entry: '${line}'")
    endif()
    set(library ${CMAKE_MATCH_1})
    set(entry ${CMAKE_MATCH_2})
    list(FIND libraries ${library} library_index)
    if(library_index EQUAL -1)
      list(LENGTH libraries library_index)
      list(APPEND libraries ${library})
    endif()
    string(APPEND names "  {${library_index}, \"${entry}\"},\n")
    math(EXPR offset "${index} * 8")
    string(APPEND stubs
      "  \".globl ${entry}\\n.hidden ${entry}\\n.type ${entry}, @function\\n.p2align 4\\n${entry}:\\n\"\n"
      "  \"  movq orkenna_toolkit_entries+${offset}(%rip), %r11\\n  testq %r11, %r11\\n  jz 1f\\n  jmp *%r11\\n\"\n"
      "  \"1:\\n  movl $${index}, %r11d\\n  jmp orkenna_ToolkitFirstCall\\n.size ${entry}, .-${entry}\\n\"\n")
    math(EXPR index "${index} + 1")
  endforeach()
  string(APPEND names "};\n")
  set(library_names "static const char* const kToolkitLibraryNames[] = {\n")
  foreach(library ${libraries})
    string(APPEND library_names "  \"${library}\",\n")
  endforeach()
  string(APPEND library_names "};\n")
  # The first call of an entry: r11 holds its index. The argument
  # registers (and al, the vector count of a variadic call) are kept while
  # orkenna_ResolveToolkitEntry fills the slot, then the call goes on into
  # the entry with the caller's stack as it found it.
  string(APPEND stubs
    "  \".globl orkenna_ToolkitFirstCall\\n.hidden orkenna_ToolkitFirstCall\\n\"\n"
    "  \".type orkenna_ToolkitFirstCall, @function\\n.p2align 4\\norkenna_ToolkitFirstCall:\\n\"\n"
    "  \"  pushq %rbp\\n  movq %rsp, %rbp\\n  subq $192, %rsp\\n\"\n"
    "  \"  movq %rdi, 0(%rsp)\\n  movq %rsi, 8(%rsp)\\n  movq %rdx, 16(%rsp)\\n  movq %rcx, 24(%rsp)\\n\"\n"
    "  \"  movq %r8, 32(%rsp)\\n  movq %r9, 40(%rsp)\\n  movq %rax, 48(%rsp)\\n  movq %r10, 56(%rsp)\\n\"\n"
    "  \"  movups %xmm0, 64(%rsp)\\n  movups %xmm1, 80(%rsp)\\n  movups %xmm2, 96(%rsp)\\n  movups %xmm3, 112(%rsp)\\n\"\n"
    "  \"  movups %xmm4, 128(%rsp)\\n  movups %xmm5, 144(%rsp)\\n  movups %xmm6, 160(%rsp)\\n  movups %xmm7, 176(%rsp)\\n\"\n"
    "  \"  movl %r11d, %edi\\n  call orkenna_ResolveToolkitEntry\\n  movq %rax, %r11\\n\"\n"
    "  \"  movq 0(%rsp), %rdi\\n  movq 8(%rsp), %rsi\\n  movq 16(%rsp), %rdx\\n  movq 24(%rsp), %rcx\\n\"\n"
    "  \"  movq 32(%rsp), %r8\\n  movq 40(%rsp), %r9\\n  movq 48(%rsp), %rax\\n  movq 56(%rsp), %r10\\n\"\n"
    "  \"  movups 64(%rsp), %xmm0\\n  movups 80(%rsp), %xmm1\\n  movups 96(%rsp), %xmm2\\n  movups 112(%rsp), %xmm3\\n\"\n"
    "  \"  movups 128(%rsp), %xmm4\\n  movups 144(%rsp), %xmm5\\n  movups 160(%rsp), %xmm6\\n  movups 176(%rsp), %xmm7\\n\"\n"
    "  \"  leave\\n  jmp *%r11\\n.size orkenna_ToolkitFirstCall, .-orkenna_ToolkitFirstCall\\n\"\n"
    "  \".popsection\\n\"\n"
    ");\n")
  set(out ${CMAKE_CURRENT_BINARY_DIR}/toolkit_entries)
  file(CONFIGURE OUTPUT ${out}/ToolkitEntryNames.inc CONTENT "${library_names}${names}" @ONLY)
  target_include_directories(${target} PRIVATE ${out})
  # The sources of the layer see the toolkit's headers; what the programs
  # link is the caller's choice.
  target_include_directories(${target} SYSTEM PRIVATE ${PLATFORM_DEPS_INCLUDE_DIRS})
  target_compile_options(${target} PRIVATE ${PLATFORM_DEPS_CFLAGS_OTHER})
  target_link_libraries(${target} PRIVATE ${CMAKE_DL_LIBS})
  if(ORKENNA_TOOLKIT_STUBS)
    file(CONFIGURE OUTPUT ${out}/ToolkitStubs.cpp CONTENT "${stubs}" @ONLY)
    target_sources(${target} PRIVATE ${out}/ToolkitStubs.cpp)
    # Plain code of its own: the optimiser across modules cannot see the
    # functions a block of assembly defines, and no batch needs it.
    set_source_files_properties(${out}/ToolkitStubs.cpp PROPERTIES
      COMPILE_OPTIONS "-fno-lto" SKIP_UNITY_BUILD_INCLUSION ON SKIP_PRECOMPILE_HEADERS ON)
  endif()
endfunction()
