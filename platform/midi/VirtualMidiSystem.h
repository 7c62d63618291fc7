// An in-process MIDI system: endpoints made by the program itself, no
// sequencer needed. Tests select it with MidiSystem::setCurrent; a virtual
// destination keeps every message sent to it, and a virtual source plays
// packet lists into the input ports connected to it (on the calling thread,
// which then stands for the receive thread).
#pragma once

#include <map>
#include <mutex>
#include <vector>

#include "platform/midi/MidiSystem.h"

namespace plat {

class VirtualMidiSystem : public MidiSystem {
 public:
  VirtualMidiSystem() = default;

  // Adds an endpoint at the end of its list; returns its reference.
  MidiObjectRef AddDestination(const std::string& name, const std::string& displayName = "");
  MidiObjectRef AddSource(const std::string& name, const std::string& displayName = "");
  // The packets a destination received, each as its bytes.
  std::vector<std::vector<uint8_t>> Received(MidiObjectRef destination) const;
  void ClearReceived(MidiObjectRef destination);
  // Delivers the list to every input port connected to the source; the
  // number of ports reached.
  int Play(MidiObjectRef source, const MidiPacketList* list);
  // Plays one packet of the given bytes stamped `time` (0: now).
  int Play(MidiObjectRef source, const std::vector<uint8_t>& bytes, uint64_t time = 0);
  // Makes the next sends fail (a destination that went away).
  void FailSends(bool fail) { m_failSends = fail; }
  size_t PortCount() const;

  bool CreateClient(const char* name, MidiObjectRef* client) override;
  void DisposeClient(MidiObjectRef client) override;
  bool CreateInputPort(MidiObjectRef client, const char* name, MidiReadProc proc, void* refCon,
                       MidiObjectRef* port) override;
  bool CreateOutputPort(MidiObjectRef client, const char* name, MidiObjectRef* port) override;
  void DisposePort(MidiObjectRef port) override;
  size_t DestinationCount() override;
  MidiObjectRef Destination(size_t index) override;
  size_t SourceCount() override;
  MidiObjectRef Source(size_t index) override;
  bool EndpointName(MidiObjectRef endpoint, bool display, std::string* name) override;
  bool ConnectSource(MidiObjectRef inputPort, MidiObjectRef source, void* connRefCon) override;
  bool DisconnectSource(MidiObjectRef inputPort, MidiObjectRef source) override;
  bool Send(MidiObjectRef outputPort, MidiObjectRef destination, const MidiPacketList* list) override;

 private:
  struct Endpoint {
    std::string name, displayName;
    bool isSource = false;
    std::vector<std::vector<uint8_t>> received;
    std::map<MidiObjectRef, void*> connections;  // input port -> connection reference
  };
  struct Port {
    MidiObjectRef client = 0;
    bool input = false;
    MidiReadProc proc = nullptr;
    void* refCon = nullptr;
  };

  mutable std::recursive_mutex m_mutex;
  MidiObjectRef m_next = 1;
  std::vector<MidiObjectRef> m_destinations, m_sources;
  std::map<MidiObjectRef, Endpoint> m_endpoints;
  std::map<MidiObjectRef, Port> m_ports;
  std::map<MidiObjectRef, std::string> m_clients;
  bool m_failSends = false;
};

}  // namespace plat
