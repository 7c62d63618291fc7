/*
 * Keeps a whole MIDI system in memory: clients, ports and endpoints are table entries, and no
 * device is touched. Play pushes a packet list from a source to the input ports connected to it,
 * while Send stores packets at a destination for Received to return. Endpoints are added by the
 * owner of the system, and ports need a live client. A recursive mutex guards the tables, but Play
 * releases its own hold before calling read procedures.
 */
#include "platform/midi/VirtualMidiSystem.h"

namespace plat {

MidiObjectRef VirtualMidiSystem::AddDestination(const std::string& name, const std::string& displayName) {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  // Endpoints, clients and ports draw their references from one counter, so a port's reference is
  // not mistaken for an endpoint's.
  MidiObjectRef ref = m_next++;
  m_endpoints[ref] = Endpoint{name, displayName, false, {}, {}};
  m_destinations.push_back(ref);
  return ref;
}

MidiObjectRef VirtualMidiSystem::AddSource(const std::string& name, const std::string& displayName) {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  MidiObjectRef ref = m_next++;
  m_endpoints[ref] = Endpoint{name, displayName, true, {}, {}};
  m_sources.push_back(ref);
  return ref;
}

// Returns a copy, so later sends do not alter it. An unknown reference reads as empty.
std::vector<std::vector<uint8_t>> VirtualMidiSystem::Received(MidiObjectRef destination) const {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  auto it = m_endpoints.find(destination);
  return it == m_endpoints.end() ? std::vector<std::vector<uint8_t>>{} : it->second.received;
}

void VirtualMidiSystem::ClearReceived(MidiObjectRef destination) {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  auto it = m_endpoints.find(destination);
  if (it != m_endpoints.end()) it->second.received.clear();
}

// Returns the number of read procedures called; 0 for an unknown source, a destination or a source
// with no connections.
int VirtualMidiSystem::Play(MidiObjectRef source, const MidiPacketList* list) {
  // Ports and their connection references are copied first, so a read procedure can connect,
  // disconnect or dispose of ports without disturbing this loop.
  std::vector<std::pair<Port, void*>> targets;
  {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    auto it = m_endpoints.find(source);
    if (it == m_endpoints.end() || !it->second.isSource) return 0;
    for (auto& [port, conn] : it->second.connections) {
      auto p = m_ports.find(port);
      // Ports created without a read procedure are skipped and not counted.
      if (p != m_ports.end() && p->second.proc) targets.emplace_back(p->second, conn);
    }
  }
  for (auto& [port, conn] : targets) port.proc(list, port.refCon, conn);
  return int(targets.size());
}

// Wraps the bytes in a one-packet list and plays it. More than 256 bytes do not fit in a packet,
// so nothing is played and the result is 0. A time of 0 is replaced by the current monotonic time
// before delivery.
int VirtualMidiSystem::Play(MidiObjectRef source, const std::vector<uint8_t>& bytes, uint64_t time) {
  alignas(8) uint8_t buffer[kMidiPacketListSize];
  auto* list = reinterpret_cast<MidiPacketList*>(buffer);
  MidiPacket* p = MidiPacketListInit(list);
  if (!MidiPacketListAdd(list, sizeof buffer, p, time ? time : MidiHostTimeNow(), bytes.size(), bytes.data()))
    return 0;
  return Play(source, list);
}

// Counts input and output ports together, so a caller can check that ports were disposed of.
size_t VirtualMidiSystem::PortCount() const {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  return m_ports.size();
}

bool VirtualMidiSystem::CreateClient(const char* name, MidiObjectRef* client) {
  if (!name || !client) return false;
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  *client = m_next++;
  m_clients[*client] = name;
  return true;
}

// Disposing of a client takes its ports along, and an unknown client changes nothing.
void VirtualMidiSystem::DisposeClient(MidiObjectRef client) {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  if (!m_clients.erase(client)) return;
  for (auto it = m_ports.begin(); it != m_ports.end();) {
    if (it->second.client == client) {
      // Connections are keyed by port and stored in the endpoints, so they are removed while
      // it->first is still valid; the erase below then yields the next port.
      for (auto& [ref, e] : m_endpoints) e.connections.erase(it->first);
      it = m_ports.erase(it);
    } else {
      ++it;
    }
  }
}

bool VirtualMidiSystem::CreateInputPort(MidiObjectRef client, const char* name, MidiReadProc proc, void* refCon,
                                        MidiObjectRef* port) {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  // The client must still exist; on failure the caller's port variable is left untouched.
  if (!name || !port || !m_clients.count(client)) return false;
  *port = m_next++;
  m_ports[*port] = Port{client, true, proc, refCon};
  return true;
}

bool VirtualMidiSystem::CreateOutputPort(MidiObjectRef client, const char* name, MidiObjectRef* port) {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  if (!name || !port || !m_clients.count(client)) return false;
  *port = m_next++;
  // An output port has no read procedure and is marked as not input, which is what makes
  // ConnectSource refuse it and Send accept it.
  m_ports[*port] = Port{client, false, nullptr, nullptr};
  return true;
}

void VirtualMidiSystem::DisposePort(MidiObjectRef port) {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  // Each source is cleared of the port, since a port may be connected to several.
  for (auto& [ref, e] : m_endpoints) e.connections.erase(port);
  m_ports.erase(port);
}

size_t VirtualMidiSystem::DestinationCount() {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  return m_destinations.size();
}

MidiObjectRef VirtualMidiSystem::Destination(size_t index) {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  // An index past the end gives 0, the reference that means none. The order is that in which the
  // endpoints were added.
  return index < m_destinations.size() ? m_destinations[index] : 0;
}

size_t VirtualMidiSystem::SourceCount() {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  return m_sources.size();
}

MidiObjectRef VirtualMidiSystem::Source(size_t index) {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  return index < m_sources.size() ? m_sources[index] : 0;
}

bool VirtualMidiSystem::EndpointName(MidiObjectRef endpoint, bool display, std::string* name) {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  auto it = m_endpoints.find(endpoint);
  if (it == m_endpoints.end() || !name) return false;
  const std::string& n = display ? it->second.displayName : it->second.name;
  // An empty name counts as a failure and leaves the caller's string as it was; the other name is
  // not tried instead.
  if (n.empty()) return false;
  *name = n;
  return true;
}

bool VirtualMidiSystem::ConnectSource(MidiObjectRef inputPort, MidiObjectRef source, void* connRefCon) {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  auto p = m_ports.find(inputPort);
  auto e = m_endpoints.find(source);
  if (p == m_ports.end() || !p->second.input || e == m_endpoints.end() || !e->second.isSource) return false;
  // Connecting the same pair again replaces the connection reference, so the port still gets each
  // list once.
  e->second.connections[inputPort] = connRefCon;
  return true;
}

bool VirtualMidiSystem::DisconnectSource(MidiObjectRef inputPort, MidiObjectRef source) {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  auto e = m_endpoints.find(source);
  // False when the pair was not connected, so a second disconnect fails.
  return e != m_endpoints.end() && e->second.connections.erase(inputPort) == 1;
}

// Every check comes before the first packet is stored, so a refused send records nothing. Setting
// m_failSends makes all sends fail.
bool VirtualMidiSystem::Send(MidiObjectRef outputPort, MidiObjectRef destination, const MidiPacketList* list) {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  auto p = m_ports.find(outputPort);
  auto e = m_endpoints.find(destination);
  if (m_failSends || !list || p == m_ports.end() || p->second.input || e == m_endpoints.end() || e->second.isSource)
    return false;
  const MidiPacket* packet = list->packet;
  // Each packet becomes its own entry, with its time stamp dropped. The step depends on the
  // packet's length: after 3 data bytes the next packet is 16 bytes further on.
  for (uint32_t i = 0; i < list->numPackets; ++i, packet = MidiPacketNext(packet))
    e->second.received.emplace_back(packet->data, packet->data + packet->length);
  return true;
}

}  // namespace plat
