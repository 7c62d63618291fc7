/*
 * Keeps a process-wide list of component records and turns a record into a live instance. Lookups
 * walk the list in registration order under one mutex, and the handles they give out are the
 * addresses of the records themselves. Opening runs the record's open procedure and pairs the
 * object with its component, so that closing can find the matching close procedure. Records are
 * added but not removed or altered, so reading one through its handle takes no lock.
 */
#include "platform/audio/Components.h"

#include <deque>
#include <mutex>

#include "platform/audio/Synthesizer.h"

namespace plat {

struct ComponentRecord {
  ComponentDescription description;
  std::string name;
  ComponentOpenProc open;
  ComponentCloseProc close;
};

struct ComponentInstanceRecord {
  Component component;
  void* object;
};

namespace {

void* openSynthesizer() { return Synthesizer::Create(); }
void closeSynthesizer(void* object) { delete static_cast<Synthesizer*>(object); }

// The constructor puts the built-in synthesiser in first, so a search it matches finds it before
// anything registered later.
struct ComponentRegistry {
  std::mutex mutex;
  std::deque<ComponentRecord> records;  // stable addresses
  ComponentRegistry() {
    ComponentDescription d;
    d.type = kNoteAllocatorComponentType;
    d.subType = fourCC("gmsy");
    d.manufacturer = fourCC("orkn");
    records.push_back(ComponentRecord{d, "General MIDI synthesiser", openSynthesizer, closeSynthesizer});
  }
};

// Never destroyed: instances may be closed during static destruction.
ComponentRegistry& componentRegistry() {
  static ComponentRegistry* r = new ComponentRegistry;
  return *r;
}

// Only flag bits set in want.flagsMask count: have 5, want 1, mask 1 gives (5 ^ 1) & 1 = 0, a
// match; mask 4 gives 4, no match.
bool matches(const ComponentDescription& have, const ComponentDescription& want) {
  return (!want.type || want.type == have.type) && (!want.subType || want.subType == have.subType) &&
         (!want.manufacturer || want.manufacturer == have.manufacturer) &&
         ((have.flags ^ want.flags) & want.flagsMask) == 0;
}

}  // namespace

Component RegisterComponent(const ComponentDescription& description, const std::string& name,
                            ComponentOpenProc open, ComponentCloseProc close) {
  if (!open) return nullptr;
  ComponentRegistry& r = componentRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.records.push_back(ComponentRecord{description, name, open, close});
  return &r.records.back();
}

Component FindNextComponent(Component after, const ComponentDescription& looking) {
  ComponentRegistry& r = componentRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  bool passed = after == nullptr;
  // Matching begins only past `after`, so feeding each result back in steps through all matches; a
  // handle that is not in the registry yields null.
  for (ComponentRecord& c : r.records) {
    if (!passed) {
      passed = &c == after;
      continue;
    }
    if (matches(c.description, looking)) return &c;
  }
  return nullptr;
}

long CountComponents(const ComponentDescription& looking) {
  ComponentRegistry& r = componentRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  long n = 0;
  for (const ComponentRecord& c : r.records) n += matches(c.description, looking);
  return n;
}

bool GetComponentInfo(Component component, ComponentDescription* description, std::string* name) {
  if (!component) return false;
  if (description) *description = component->description;
  if (name) *name = component->name;
  return true;
}

ComponentInstance OpenComponent(Component component) {
  if (!component) return nullptr;
  // Runs with the registry unlocked, so an open procedure may itself look up or register
  // components.
  void* object = component->open();
  if (!object) return nullptr;
  return new ComponentInstanceRecord{component, object};
}

ComponentInstance OpenDefaultComponent(FourCC type, FourCC subType) {
  ComponentDescription d;
  d.type = type;
  d.subType = subType;
  return OpenComponent(FindNextComponent(nullptr, d));
}

void CloseComponent(ComponentInstance instance) {
  if (!instance) return;
  // A component registered without a close procedure keeps its object; only the instance record is
  // freed.
  if (instance->component->close) instance->component->close(instance->object);
  delete instance;
}

void* ComponentObject(ComponentInstance instance) { return instance ? instance->object : nullptr; }
Component ComponentOf(ComponentInstance instance) { return instance ? instance->component : nullptr; }

}  // namespace plat
