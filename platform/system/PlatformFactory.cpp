#include "platform/system/PlatformFactory.h"

#include <atomic>

#include "platform/clipboard/internal/GtkClipboard.h"
#include "platform/windows/Application.h"

namespace plat {

namespace {

// The system's factory (see the header: in-process facilities for now).
class SystemPlatform : public InProcessPlatform {
 public:
  ClipboardBackend* clipboard() override {
    if (!hasDisplay()) return InProcessPlatform::clipboard();
    static GtkClipboardBackend toolkit;
    return &toolkit;
  }
};

SystemPlatform& systemPlatform() {
  static SystemPlatform platform;
  return platform;
}

std::atomic<PlatformFactory*> g_factory{nullptr};

}  // namespace

PlatformFactory* PlatformFactory::current() {
  PlatformFactory* f = g_factory.load(std::memory_order_acquire);
  return f ? f : &systemPlatform();
}

void PlatformFactory::setCurrent(PlatformFactory* factory) { g_factory.store(factory, std::memory_order_release); }

}  // namespace plat
