// MIDI endpoints of the machine, as the platform factory hands them out: the
// sources the program can listen to and the destinations it can play to, in
// system order, each known by its index and name.
//
// Two ways in. The simple one: send whole MIDI messages (status byte first)
// to a destination by index, and one receiver for every source's messages.
// The engine's one: a client with input and output ports, endpoints as plain
// references (0 = none), packet lists sent to a destination, and sources
// connected to an input port whose read procedure gets their packets with
// the reference given when connecting. Received packets arrive on the
// system's receive thread (on the feeding thread in process).
//
// A machine without a MIDI system has no endpoints; creating a client and
// ports still succeeds, so that playback through the built-in synthesiser
// goes on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/midi/MidiPackets.h"

namespace plat {

typedef uint32_t MidiObjectRef;
typedef void (*MidiReadProc)(const MidiPacketList* list, void* portRefCon, void* connRefCon);

class MidiEndpoints {
 public:
  // Called with the index of the source a message came from. It may be
  // called on another thread than the one that installed it.
  using Receiver = std::function<void(int source, const uint8_t* bytes, size_t length)>;

  virtual ~MidiEndpoints() = default;
  virtual std::vector<std::string> sourceNames() const = 0;
  virtual std::vector<std::string> destinationNames() const = 0;
  // False, sending nothing, for an index without a destination or no bytes.
  virtual bool send(int destination, const uint8_t* bytes, size_t length) = 0;
  // Installs the one receiver of every source's messages (empty removes it).
  virtual void setReceiver(Receiver receiver) = 0;

  // Client and ports.
  virtual bool CreateClient(const char* name, MidiObjectRef* client) = 0;
  virtual void DisposeClient(MidiObjectRef client) = 0;
  virtual bool CreateInputPort(MidiObjectRef client, const char* name, MidiReadProc proc, void* refCon,
                               MidiObjectRef* port) = 0;
  virtual bool CreateOutputPort(MidiObjectRef client, const char* name, MidiObjectRef* port) = 0;
  virtual void DisposePort(MidiObjectRef port) = 0;

  // Endpoints by index.
  virtual size_t DestinationCount() const = 0;
  virtual MidiObjectRef Destination(size_t index) const = 0;
  virtual size_t SourceCount() const = 0;
  virtual MidiObjectRef Source(size_t index) const = 0;
  // The endpoint's name, or with `display` the name shown to the user.
  virtual bool EndpointName(MidiObjectRef endpoint, bool display, std::string* name) const = 0;

  virtual bool ConnectSource(MidiObjectRef inputPort, MidiObjectRef source, void* connRefCon) = 0;
  virtual bool DisconnectSource(MidiObjectRef inputPort, MidiObjectRef source) = 0;
  // Sends every packet of the list to the destination now.
  virtual bool Send(MidiObjectRef outputPort, MidiObjectRef destination, const MidiPacketList* list) = 0;
};

}  // namespace plat
