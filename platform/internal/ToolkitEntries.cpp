// The toolkit's entries, reached through one table that each entry's first
// call fills. The programs do not link the window toolkit, its drawing and
// text libraries and the D-Bus part of GLib (ToolkitEntries.txt lists the
// entries the layer calls): each entry is a small stub of the program that
// jumps through its slot of the table, and the first call of an entry
// loads its library (by its fixed name, as the dynamic linker would at
// start), looks the entry up and fills the slot. A program that reads or
// converts a file and never draws, measures text or shows a window so
// starts without mapping some sixty libraries and binding their symbols.
// The stubs and the names are generated from the list at configure time
// (ToolkitStubs.cpp, ToolkitEntryNames.inc in the build folder).
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

struct ToolkitEntryName {
  unsigned short library;
  const char* name;
};

#include "ToolkitEntryNames.inc"

constexpr unsigned kToolkitLibraryCount = sizeof(kToolkitLibraryNames) / sizeof(kToolkitLibraryNames[0]);
constexpr unsigned kToolkitEntryCount = sizeof(kToolkitEntryNamesTable) / sizeof(kToolkitEntryNamesTable[0]);

std::mutex toolkitLoadMutex;
void* toolkitLibraryHandles[kToolkitLibraryCount];

// A program that cannot reach its toolkit cannot go on: the caller expects
// a window, a surface or a layout that no fallback could give. This is the
// error the dynamic linker would have given at start, given at first use.
[[noreturn]] void ToolkitUnavailable(const char* library, const char* entry) {
  const char* detail = dlerror();
  if (entry == nullptr) {
    std::fprintf(stderr, "orkenna: the library %s cannot be loaded: %s\n", library, detail ? detail : "not found");
  } else {
    std::fprintf(stderr, "orkenna: the library %s has no entry %s: %s\n", library, entry, detail ? detail : "not found");
  }
  std::fflush(stderr);
  std::_Exit(127);
}

void* OpenToolkitLibrary(unsigned library) {
  std::lock_guard<std::mutex> lock(toolkitLoadMutex);
  if (!toolkitLibraryHandles[library]) {
    // RTLD_GLOBAL: the toolkit's own modules (image loaders, input methods,
    // print back-ends) that it loads later bind to these same copies.
    void* handle = dlopen(kToolkitLibraryNames[library], RTLD_LAZY | RTLD_GLOBAL);
    if (!handle) ToolkitUnavailable(kToolkitLibraryNames[library], nullptr);
    toolkitLibraryHandles[library] = handle;
  }
  return toolkitLibraryHandles[library];
}

}  // namespace

extern "C" {

// The table the stubs jump through; an empty slot sends the call to
// orkenna_ToolkitFirstCall, which fills it.
void* orkenna_toolkit_entries[kToolkitEntryCount];

void* orkenna_ResolveToolkitEntry(unsigned index) {
  if (index >= kToolkitEntryCount) std::abort();
  const ToolkitEntryName& entry = kToolkitEntryNamesTable[index];
  void* handle = OpenToolkitLibrary(entry.library);
  dlerror();
  void* address = dlsym(handle, entry.name);
  if (!address) ToolkitUnavailable(kToolkitLibraryNames[entry.library], entry.name);
  // Two threads may fill one slot at once: both write the same address.
  __atomic_store_n(&orkenna_toolkit_entries[index], address, __ATOMIC_RELEASE);
  return address;
}

}  // extern "C"
