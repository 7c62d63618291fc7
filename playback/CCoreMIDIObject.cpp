/*
 * Asks the platform's MIDI endpoints for names, counts and references on behalf of the wrappers.
 */
#include "playback/CCoreMIDIObject.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/system/PlatformFactory.h"

bool CCoreMIDIObject::GetStringProperty(int which, char* buffer, int size) const {
  if (!buffer || size < 1 || !m_ref || (which != 0 && which != 1)) return false;
  std::string name;
  if (!plat::PlatformFactory::current()->midiEndpoints()->EndpointName(m_ref, which == 1, &name)) return false;
  // Leaves a byte for the terminator, then backs off a split UTF-8 character: with size 4, 5A 6F
  // C3 AB is cut at 3, then at 2.
  size_t n = std::min(name.size(), size_t(size - 1));
  while (n > 0 && n < name.size() && (uint8_t(name[n]) & 0xC0) == 0x80) --n;  // whole characters only
  std::memcpy(buffer, name.data(), n);
  buffer[n] = 0;
  return true;
}

int CCoreMIDIDestination::GetCount() { return int(plat::PlatformFactory::current()->midiEndpoints()->DestinationCount()); }

bool CCoreMIDIDestination::AttachExisting(int index) {
  // The old reference is overwritten even when the attach fails; a negative index is caught before
  // size_t would make it huge.
  m_ref = index < 0 ? 0 : plat::PlatformFactory::current()->midiEndpoints()->Destination(size_t(index));
  return m_ref != 0;
}

int CCoreMIDISource::GetCount() { return int(plat::PlatformFactory::current()->midiEndpoints()->SourceCount()); }

bool CCoreMIDISource::AttachExisting(int index) {
  m_ref = index < 0 ? 0 : plat::PlatformFactory::current()->midiEndpoints()->Source(size_t(index));
  return m_ref != 0;
}
