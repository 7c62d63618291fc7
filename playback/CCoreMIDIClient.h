// The MIDI client with its one input and one output port. The client is a
// single instance (sm_client); ports are made on it and registered with it,
// and deleting the client deletes both ports.
#pragma once

#include "playback/CCoreMIDIObject.h"
#include "playback/CCoreMIDIPacketList.h"

class CCoreMIDIInputPort;
class CCoreMIDIOutputPort;

class CCoreMIDIClient : public CCoreMIDIObject {
 public:
  CCoreMIDIClient();
  ~CCoreMIDIClient() override;
  void Dispose() override;

  // Creates the client; false for a null name or a failure.
  bool Create(const char* name);

  CCoreMIDIInputPort* GetInputPort() const { return m_inputPort; }
  CCoreMIDIOutputPort* GetOutputPort() const { return m_outputPort; }

  static CCoreMIDIClient* sm_client;

 private:
  friend class CCoreMIDIInputPort;
  friend class CCoreMIDIOutputPort;
  CCoreMIDIInputPort* m_inputPort = nullptr;
  CCoreMIDIOutputPort* m_outputPort = nullptr;
};

class CCoreMIDIPort : public CCoreMIDIObject {
 public:
  ~CCoreMIDIPort() override;
  void Dispose() override;
};

// Received packets go to the callback with the source they came from.
typedef void (*CoreMIDIReadCallback)(CCoreMIDISource* source, CCoreMIDIPacketList* packets);

class CCoreMIDIInputPort : public CCoreMIDIPort {
 public:
  ~CCoreMIDIInputPort() override;
  // Needs the client without an input port; true when the port exists.
  bool Create(const char* name, CoreMIDIReadCallback callback);
  bool ConnectSource(CCoreMIDISource* source);
  bool DisconnectSource(CCoreMIDISource* source);
  // The MIDI system's read procedure: port = this port, source = the wrapper
  // given when connecting.
  static void MIDIReadProc(const plat::MidiPacketList* list, void* port, void* source);

 private:
  CoreMIDIReadCallback m_callback = nullptr;
};

class CCoreMIDIOutputPort : public CCoreMIDIPort {
 public:
  ~CCoreMIDIOutputPort() override;
  // Needs the client without an output port.
  bool Create(const char* name);
  bool Send(const CCoreMIDIDestination* destination, const CCoreMIDIPacketList* list);
};
