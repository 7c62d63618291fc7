#include "platform/midi/MidiSystem.h"

#include <atomic>

#include "platform/midi/internal/AlsaMidiSystem.h"

namespace plat {

namespace {
std::atomic<MidiSystem*> g_system{nullptr};

}  // namespace

// Never destroyed: objects that outlive static destruction (the device
// manager is deleted at exit) still dispose of their ports through it.
MidiSystem* MidiSystem::sequencer() {
  static AlsaMidiSystem* system = new AlsaMidiSystem;
  return system;
}

MidiSystem* MidiSystem::current() {
  MidiSystem* s = g_system.load(std::memory_order_acquire);
  return s ? s : sequencer();
}

void MidiSystem::setCurrent(MidiSystem* system) { g_system.store(system, std::memory_order_release); }

}  // namespace plat
