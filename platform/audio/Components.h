// A static registry of components: pieces of the platform found by a
// description (type, subtype, manufacturer and flags, 0 matching anything)
// and opened into instances. The built-in synthesiser is registered here as
// the note allocator (type 'nota'); later audio pieces register beside it.
//
// An instance holds the object its component's open procedure made (for
// the note allocator, a Synthesizer) and closing it frees that object.
#pragma once

#include <cstdint>
#include <string>

#include "platform/events/FourCC.h"

namespace plat {

struct ComponentDescription {
  FourCC type = 0;
  FourCC subType = 0;
  FourCC manufacturer = 0;
  uint32_t flags = 0;
  uint32_t flagsMask = 0;
};

struct ComponentRecord;
struct ComponentInstanceRecord;
typedef ComponentRecord* Component;
typedef ComponentInstanceRecord* ComponentInstance;

typedef void* (*ComponentOpenProc)();
typedef void (*ComponentCloseProc)(void* object);

constexpr FourCC kNoteAllocatorComponentType = fourCC("nota");

// Registers a component at the end of the registry; it stays for the
// process. Null for a missing open procedure.
Component RegisterComponent(const ComponentDescription& description, const std::string& name,
                            ComponentOpenProc open, ComponentCloseProc close);
// The first component after `after` (null: from the start) matching `looking`.
Component FindNextComponent(Component after, const ComponentDescription& looking);
long CountComponents(const ComponentDescription& looking);
bool GetComponentInfo(Component component, ComponentDescription* description, std::string* name);

// Opens an instance; null when the component's open procedure fails.
ComponentInstance OpenComponent(Component component);
// Opens the first component of that type and subtype (0: any).
ComponentInstance OpenDefaultComponent(FourCC type, FourCC subType);
void CloseComponent(ComponentInstance instance);
void* ComponentObject(ComponentInstance instance);
Component ComponentOf(ComponentInstance instance);

}  // namespace plat
