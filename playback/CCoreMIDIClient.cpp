/*
 * Opens a MIDI client and its ports with the platform's MIDI endpoints, sends packet lists and
 * hands received ones to a callback. The client's Create must succeed before a port's, since a
 * port finds the client through sm_client and needs its reference. A port that is created enters
 * itself in the client and takes itself out when deleted.
 */
#include "playback/CCoreMIDIClient.h"

#include "platform/system/PlatformFactory.h"

CCoreMIDIClient* CCoreMIDIClient::sm_client = nullptr;

CCoreMIDIClient::CCoreMIDIClient() { sm_client = this; }

CCoreMIDIClient::~CCoreMIDIClient() {
  Dispose();
  // A client made later may have taken the place; it must keep it.
  if (sm_client == this) sm_client = nullptr;
}

bool CCoreMIDIClient::Create(const char* name) {
  if (!name || m_ref) return false;
  plat::MidiObjectRef ref = 0;
  if (!plat::PlatformFactory::current()->midiEndpoints()->CreateClient(name, &ref)) return false;
  m_ref = ref;
  return true;
}

// The port pointers are cleared first, so the port destructors find nothing to deregister, and the
// ports go while the client's reference is still held. A second call does nothing.
void CCoreMIDIClient::Dispose() {
  if (!m_ref) return;
  CCoreMIDIInputPort* input = m_inputPort;
  CCoreMIDIOutputPort* output = m_outputPort;
  m_inputPort = nullptr;
  m_outputPort = nullptr;
  delete input;
  delete output;
  plat::PlatformFactory::current()->midiEndpoints()->DisposeClient(m_ref);
  m_ref = 0;
}

CCoreMIDIPort::~CCoreMIDIPort() { CCoreMIDIPort::Dispose(); }

void CCoreMIDIPort::Dispose() {
  if (!m_ref) return;
  plat::PlatformFactory::current()->midiEndpoints()->DisposePort(m_ref);
  m_ref = 0;
}

// Keeps the client from deleting again a port that was deleted on its own. The base destructor
// then releases the reference.
CCoreMIDIInputPort::~CCoreMIDIInputPort() {
  if (CCoreMIDIClient::sm_client && CCoreMIDIClient::sm_client->m_inputPort == this)
    CCoreMIDIClient::sm_client->m_inputPort = nullptr;
}

bool CCoreMIDIInputPort::Create(const char* name, CoreMIDIReadCallback callback) {
  CCoreMIDIClient* client = CCoreMIDIClient::sm_client;
  if (!name || !client || !client->GetRef() || client->m_inputPort) return false;
  plat::MidiObjectRef ref = 0;
  if (plat::PlatformFactory::current()->midiEndpoints()->CreateInputPort(client->GetRef(), name, MIDIReadProc, this, &ref)) {
    m_ref = ref;
    client->m_inputPort = this;
  }
  m_callback = callback;
  return m_ref != 0;
}

bool CCoreMIDIInputPort::ConnectSource(CCoreMIDISource* source) {
  if (!source || !m_ref) return false;
  // The wrapper goes along as the connection's context and comes back in MIDIReadProc, so it must
  // live while connected.
  return plat::PlatformFactory::current()->midiEndpoints()->ConnectSource(m_ref, source->GetRef(), source);
}

bool CCoreMIDIInputPort::DisconnectSource(CCoreMIDISource* source) {
  if (!source || !m_ref) return false;
  return plat::PlatformFactory::current()->midiEndpoints()->DisconnectSource(m_ref, source->GetRef());
}

void CCoreMIDIInputPort::MIDIReadProc(const plat::MidiPacketList* list, void* port, void* source) {
  auto* self = static_cast<CCoreMIDIInputPort*>(port);
  if (!self || !self->m_callback || !list) return;
  // A wrapper on the stack: the callback must not keep it, and has to call CreatePackets before
  // GetFirstPacket gives anything.
  CCoreMIDIPacketList packets(const_cast<plat::MidiPacketList*>(list));
  self->m_callback(static_cast<CCoreMIDISource*>(source), &packets);
}

CCoreMIDIOutputPort::~CCoreMIDIOutputPort() {
  if (CCoreMIDIClient::sm_client && CCoreMIDIClient::sm_client->m_outputPort == this)
    CCoreMIDIClient::sm_client->m_outputPort = nullptr;
}

bool CCoreMIDIOutputPort::Create(const char* name) {
  CCoreMIDIClient* client = CCoreMIDIClient::sm_client;
  if (!name || !client || !client->GetRef() || client->m_outputPort) return false;
  plat::MidiObjectRef ref = 0;
  if (!plat::PlatformFactory::current()->midiEndpoints()->CreateOutputPort(client->GetRef(), name, &ref)) return false;
  m_ref = ref;
  client->m_outputPort = this;
  return true;
}

bool CCoreMIDIOutputPort::Send(const CCoreMIDIDestination* destination, const CCoreMIDIPacketList* list) {
  if (!destination || !destination->GetRef() || !list || !list->GetList() || !m_ref) return false;
  return plat::PlatformFactory::current()->midiEndpoints()->Send(m_ref, destination->GetRef(), list->GetList());
}
