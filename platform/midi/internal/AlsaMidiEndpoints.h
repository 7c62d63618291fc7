// The MIDI endpoints over the ALSA sequencer. The sequencer is opened on first
// use; when the machine has none, there are no endpoints and the client and
// ports are bookkeeping only. Received events are read on a thread of the
// system's own, decoded into MIDI bytes and handed to the input port's read
// procedure one packet at a time.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/midi/MidiEndpoints.h"

namespace plat {

class AlsaMidiEndpoints : public MidiEndpoints {
 public:
  AlsaMidiEndpoints();
  ~AlsaMidiEndpoints() override;

  // True when a sequencer could be opened.
  bool HasSequencer() const;

  std::vector<std::string> sourceNames() const override;
  std::vector<std::string> destinationNames() const override;
  bool send(int destination, const uint8_t* bytes, size_t length) override;
  void setReceiver(Receiver receiver) override;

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

  struct Impl;

 private:
  std::vector<MidiObjectRef> Endpoints(bool sources) const;
  std::vector<MidiObjectRef> EndpointsLocked(bool sources) const;  // mutex held
  bool SendFromPort(int seqPort, MidiObjectRef destination, const MidiPacketList* list);  // mutex held
  void StartReader();  // mutex held
  std::vector<std::string> Names(bool sources) const;
  void ReadLoop();

  Impl* m_impl;
};

}  // namespace plat
