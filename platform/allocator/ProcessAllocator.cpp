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

#include <cstdlib>

namespace {

struct ProcessAllocatorSettings {
  ProcessAllocatorSettings() {
    if (std::getenv("MIMALLOC_LARGE_OS_PAGES") == nullptr) mi_option_enable(mi_option_large_os_pages);
  }
};

// Set as early as static set-up allows, so that the memory of the program's
// own start already comes in large pages.
__attribute__((init_priority(101))) const ProcessAllocatorSettings sSettings;

}  // namespace
