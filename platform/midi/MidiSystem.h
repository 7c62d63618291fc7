// The machine's MIDI system: a client with input and output ports, the
// destinations (endpoints that take MIDI) and sources (endpoints that send
// it) in system order, and sending and receiving packet lists.
//
// The system in force is the ALSA sequencer unless a test has put an
// in-process one (VirtualMidiSystem) in its place. A machine without a
// sequencer answers with no endpoints; creating a client and ports still
// succeeds, so that playback through the built-in synthesiser goes on.
//
// Objects are plain references, 0 meaning none. Received packets reach the
// input port's read procedure on the system's receive thread, with the
// reference given when the source was connected.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/midi/MidiPackets.h"

namespace plat {

typedef uint32_t MidiObjectRef;
typedef void (*MidiReadProc)(const MidiPacketList* list, void* portRefCon, void* connRefCon);

class MidiSystem {
 public:
  virtual ~MidiSystem() = default;

  virtual bool CreateClient(const char* name, MidiObjectRef* client) = 0;
  virtual void DisposeClient(MidiObjectRef client) = 0;
  virtual bool CreateInputPort(MidiObjectRef client, const char* name, MidiReadProc proc, void* refCon,
                               MidiObjectRef* port) = 0;
  virtual bool CreateOutputPort(MidiObjectRef client, const char* name, MidiObjectRef* port) = 0;
  virtual void DisposePort(MidiObjectRef port) = 0;

  virtual size_t DestinationCount() = 0;
  virtual MidiObjectRef Destination(size_t index) = 0;
  virtual size_t SourceCount() = 0;
  virtual MidiObjectRef Source(size_t index) = 0;
  // The endpoint's name, or with `display` the name shown to the user.
  virtual bool EndpointName(MidiObjectRef endpoint, bool display, std::string* name) = 0;

  virtual bool ConnectSource(MidiObjectRef inputPort, MidiObjectRef source, void* connRefCon) = 0;
  virtual bool DisconnectSource(MidiObjectRef inputPort, MidiObjectRef source) = 0;
  // Sends every packet of the list to the destination now.
  virtual bool Send(MidiObjectRef outputPort, MidiObjectRef destination, const MidiPacketList* list) = 0;

  // The system in force: the ALSA sequencer unless replaced.
  static MidiSystem* current();
  // Replaces the system (null restores the sequencer). Not owned.
  static void setCurrent(MidiSystem* system);
  // The ALSA sequencer's system, whatever is in force.
  static MidiSystem* sequencer();
};

}  // namespace plat
