/*
 * Keeps one process-wide window access in an atomic pointer, not owned here.
 */
#include "imaging/IGearWindow.h"

#include <atomic>

namespace {
std::atomic<IGearWindow*> s_window{nullptr};
}

void SetGearWindow(IGearWindow* window) { s_window.store(window); }
IGearWindow* GetGearWindow() { return s_window.load(); }
