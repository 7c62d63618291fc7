// The process allocator's settings, compiled into every optimised program
// that allocates with mimalloc (orkenna_program in cmake/Orkenna.cmake).
//
// Opening a large score makes tens of thousands of objects, and the first
// document a process opens lands on memory the process has never touched:
// with 4 KiB pages every page of it costs a fault, and on some machines (a
// virtual one above all) those faults cost more than building the score.
// Asking the allocator for 2 MiB pages (transparent huge pages where the
// system offers them, plain pages where not) leaves one fault in 512.
//
// The user's own MIMALLOC_LARGE_OS_PAGES, when set, still decides.
#include <mimalloc.h>

#include <cstring>

namespace {

// The setting must be in place before the allocator takes its first
// segment from the system: a segment keeps the pages it was mapped with,
// and the first one (32 MiB) holds most of a document read at start-up.
// The libraries' own start-up code allocates long before the program's
// static objects are made, so a static object's constructor comes too late
// for that segment. The program's pre-initialisation functions run once the
// libraries are mapped and relocated, before any of their initialisers, and
// setting an option allocates nothing. The C library's environment is not
// set up yet at that point (getenv finds nothing), so the user's own setting
// is looked for in the environment the function is handed.
bool NamesVariable(const char* const* environment, const char* name) {
  const size_t length = std::strlen(name);
  for (const char* const* entry = environment; entry != nullptr && *entry != nullptr; ++entry)
    if (std::strncmp(*entry, name, length) == 0 && (*entry)[length] == '=') return true;
  return false;
}

void SetProcessAllocatorOptions(int, char**, char** environment) {
  if (!NamesVariable(environment, "MIMALLOC_LARGE_OS_PAGES")) mi_option_enable(mi_option_large_os_pages);
}

}  // namespace

__attribute__((section(".preinit_array"), used)) void (*const gSetProcessAllocatorOptions)(int, char**, char**) =
    SetProcessAllocatorOptions;
