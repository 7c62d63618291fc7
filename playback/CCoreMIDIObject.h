// Wrappers of the MIDI system's objects (platform/midi): the base holding
// one reference, and the endpoints, which attach by index to destinations
// and sources that belong to the MIDI system (disposing only forgets them).
#pragma once

#include "platform/midi/MidiEndpoints.h"

class CCoreMIDIObject {
 public:
  CCoreMIDIObject() = default;
  virtual ~CCoreMIDIObject() = default;
  virtual void Dispose() {}
  CCoreMIDIObject(const CCoreMIDIObject&) = delete;
  CCoreMIDIObject& operator=(const CCoreMIDIObject&) = delete;

  // which 0: the object's name, 1: its display name. Copies at most size
  // bytes including the terminator (never splitting a character); false
  // for a null buffer, size below 1, no reference, another which or no name.
  bool GetStringProperty(int which, char* buffer, int size) const;
  plat::MidiObjectRef GetRef() const { return m_ref; }

 protected:
  plat::MidiObjectRef m_ref = 0;
};

class CCoreMIDIEndpoint : public CCoreMIDIObject {
 public:
  void Dispose() override { m_ref = 0; }
};

class CCoreMIDIDestination : public CCoreMIDIEndpoint {
 public:
  static int GetCount();
  // True when a destination exists at index.
  bool AttachExisting(int index);
};

class CCoreMIDISource : public CCoreMIDIEndpoint {
 public:
  static int GetCount();
  bool AttachExisting(int index);
};
