// MIDI endpoints inside the process, for tests and for machines without a
// MIDI system: one source and one destination to begin with; tests add more.
// What is sent to a destination is kept in order; what a test feeds a source
// reaches the receiver and the connected input ports at once, on the feeding
// thread.
#pragma once

#include <map>
#include <mutex>
#include <vector>

#include "platform/midi/MidiEndpoints.h"

namespace plat {

class InProcessMidiEndpoints : public MidiEndpoints {
 public:
  InProcessMidiEndpoints();

  std::vector<std::string> sourceNames() const override;
  std::vector<std::string> destinationNames() const override;
  bool send(int destination, const uint8_t* bytes, size_t length) override;
  void setReceiver(Receiver receiver) override;

  // The messages sent to the first destination so far, oldest first.
  std::vector<std::vector<uint8_t>> sentMessages() const;
  // Delivers a message from the first source; false when nobody listens.
  bool feedSource(const std::vector<uint8_t>& bytes);

  // Adds an endpoint at the end of its list; returns its reference.
  MidiObjectRef AddDestination(const std::string& name, const std::string& displayName = "");
  MidiObjectRef AddSource(const std::string& name, const std::string& displayName = "");
  // The packets a destination received, each as its bytes.
  std::vector<std::vector<uint8_t>> Received(MidiObjectRef destination) const;
  // Delivers one packet of the bytes stamped `time` (0: now) from the source
  // to the receiver and every connected input port; the number reached.
  int Play(MidiObjectRef source, const std::vector<uint8_t>& bytes, uint64_t time = 0);
  // Makes the next sends fail (a destination that went away).
  void FailSends(bool fail);
  size_t PortCount() const;

  bool CreateClient(const char* name, MidiObjectRef* client) override;
  void DisposeClient(MidiObjectRef client) override;
  bool CreateInputPort(MidiObjectRef client, const char* name, MidiReadProc proc, void* refCon,
                       MidiObjectRef* port) override;
  bool CreateOutputPort(MidiObjectRef client, const char* name, MidiObjectRef* port) override;
  void DisposePort(MidiObjectRef port) override;
  size_t DestinationCount() const override;
  MidiObjectRef Destination(size_t index) const override;
  size_t SourceCount() const override;
  MidiObjectRef Source(size_t index) const override;
  bool EndpointName(MidiObjectRef endpoint, bool display, std::string* name) const override;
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
  Receiver m_receiver;
  bool m_failSends = false;
};

}  // namespace plat
