#include "platform/midi/InProcessMidiEndpoints.h"

namespace plat {

InProcessMidiEndpoints::InProcessMidiEndpoints() {
  AddSource("In-process source");
  AddDestination("In-process destination");
}

std::vector<std::string> InProcessMidiEndpoints::sourceNames() const {
  std::vector<std::string> names;
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  for (MidiObjectRef r : m_sources) names.push_back(m_endpoints.at(r).name);
  return names;
}

std::vector<std::string> InProcessMidiEndpoints::destinationNames() const {
  std::vector<std::string> names;
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  for (MidiObjectRef r : m_destinations) names.push_back(m_endpoints.at(r).name);
  return names;
}

bool InProcessMidiEndpoints::send(int destination, const uint8_t* bytes, size_t length) {
  if (destination < 0 || !bytes || length == 0) return false;
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  if (size_t(destination) >= m_destinations.size() || m_failSends) return false;
  m_endpoints[m_destinations[size_t(destination)]].received.emplace_back(bytes, bytes + length);
  return true;
}

void InProcessMidiEndpoints::setReceiver(Receiver receiver) {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  m_receiver = std::move(receiver);
}

std::vector<std::vector<uint8_t>> InProcessMidiEndpoints::sentMessages() const { return Received(Destination(0)); }

bool InProcessMidiEndpoints::feedSource(const std::vector<uint8_t>& bytes) {
  return !bytes.empty() && Play(Source(0), bytes) > 0;
}

MidiObjectRef InProcessMidiEndpoints::AddDestination(const std::string& name, const std::string& displayName) {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  MidiObjectRef ref = m_next++;
  m_endpoints[ref] = Endpoint{name, displayName, false, {}, {}};
  m_destinations.push_back(ref);
  return ref;
}

MidiObjectRef InProcessMidiEndpoints::AddSource(const std::string& name, const std::string& displayName) {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  MidiObjectRef ref = m_next++;
  m_endpoints[ref] = Endpoint{name, displayName, true, {}, {}};
  m_sources.push_back(ref);
  return ref;
}

std::vector<std::vector<uint8_t>> InProcessMidiEndpoints::Received(MidiObjectRef destination) const {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  auto it = m_endpoints.find(destination);
  return it == m_endpoints.end() ? std::vector<std::vector<uint8_t>>{} : it->second.received;
}

int InProcessMidiEndpoints::Play(MidiObjectRef source, const std::vector<uint8_t>& bytes, uint64_t time) {
  alignas(8) uint8_t buffer[kMidiPacketListSize];
  auto* list = reinterpret_cast<MidiPacketList*>(buffer);
  MidiPacket* p = MidiPacketListInit(list);
  if (!MidiPacketListAdd(list, sizeof buffer, p, time ? time : MidiHostTimeNow(), bytes.size(), bytes.data()))
    return 0;
  std::vector<std::pair<Port, void*>> targets;
  Receiver receiver;
  int index = -1;
  {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    auto it = m_endpoints.find(source);
    if (it == m_endpoints.end() || !it->second.isSource) return 0;
    for (auto& [port, conn] : it->second.connections) {
      auto found = m_ports.find(port);
      if (found != m_ports.end() && found->second.proc) targets.emplace_back(found->second, conn);
    }
    for (size_t i = 0; i < m_sources.size(); ++i)
      if (m_sources[i] == source) index = int(i);
    receiver = m_receiver;
  }
  int reached = 0;
  if (receiver && !bytes.empty()) {
    receiver(index, bytes.data(), bytes.size());
    ++reached;
  }
  for (auto& [port, conn] : targets) port.proc(list, port.refCon, conn);
  return reached + int(targets.size());
}

void InProcessMidiEndpoints::FailSends(bool fail) {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  m_failSends = fail;
}

size_t InProcessMidiEndpoints::PortCount() const {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  return m_ports.size();
}

bool InProcessMidiEndpoints::CreateClient(const char* name, MidiObjectRef* client) {
  if (!name || !client) return false;
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  *client = m_next++;
  m_clients[*client] = name;
  return true;
}

void InProcessMidiEndpoints::DisposeClient(MidiObjectRef client) {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  if (!m_clients.erase(client)) return;
  for (auto it = m_ports.begin(); it != m_ports.end();) {
    if (it->second.client == client) {
      for (auto& [ref, e] : m_endpoints) e.connections.erase(it->first);
      it = m_ports.erase(it);
    } else {
      ++it;
    }
  }
}

bool InProcessMidiEndpoints::CreateInputPort(MidiObjectRef client, const char* name, MidiReadProc proc, void* refCon,
                                        MidiObjectRef* port) {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  if (!name || !port || !m_clients.count(client)) return false;
  *port = m_next++;
  m_ports[*port] = Port{client, true, proc, refCon};
  return true;
}

bool InProcessMidiEndpoints::CreateOutputPort(MidiObjectRef client, const char* name, MidiObjectRef* port) {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  if (!name || !port || !m_clients.count(client)) return false;
  *port = m_next++;
  m_ports[*port] = Port{client, false, nullptr, nullptr};
  return true;
}

void InProcessMidiEndpoints::DisposePort(MidiObjectRef port) {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  for (auto& [ref, e] : m_endpoints) e.connections.erase(port);
  m_ports.erase(port);
}

size_t InProcessMidiEndpoints::DestinationCount() const {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  return m_destinations.size();
}

MidiObjectRef InProcessMidiEndpoints::Destination(size_t index) const {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  return index < m_destinations.size() ? m_destinations[index] : 0;
}

size_t InProcessMidiEndpoints::SourceCount() const {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  return m_sources.size();
}

MidiObjectRef InProcessMidiEndpoints::Source(size_t index) const {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  return index < m_sources.size() ? m_sources[index] : 0;
}

bool InProcessMidiEndpoints::EndpointName(MidiObjectRef endpoint, bool display, std::string* name) const {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  auto it = m_endpoints.find(endpoint);
  if (it == m_endpoints.end() || !name) return false;
  const std::string& n = display ? it->second.displayName : it->second.name;
  if (n.empty()) return false;
  *name = n;
  return true;
}

bool InProcessMidiEndpoints::ConnectSource(MidiObjectRef inputPort, MidiObjectRef source, void* connRefCon) {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  auto p = m_ports.find(inputPort);
  auto e = m_endpoints.find(source);
  if (p == m_ports.end() || !p->second.input || e == m_endpoints.end() || !e->second.isSource) return false;
  e->second.connections[inputPort] = connRefCon;
  return true;
}

bool InProcessMidiEndpoints::DisconnectSource(MidiObjectRef inputPort, MidiObjectRef source) {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  auto e = m_endpoints.find(source);
  return e != m_endpoints.end() && e->second.connections.erase(inputPort) == 1;
}

bool InProcessMidiEndpoints::Send(MidiObjectRef outputPort, MidiObjectRef destination, const MidiPacketList* list) {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  auto p = m_ports.find(outputPort);
  auto e = m_endpoints.find(destination);
  if (m_failSends || !list || p == m_ports.end() || p->second.input || e == m_endpoints.end() || e->second.isSource)
    return false;
  const MidiPacket* packet = list->packet;
  for (uint32_t i = 0; i < list->numPackets; ++i, packet = MidiPacketNext(packet))
    e->second.received.emplace_back(packet->data, packet->data + packet->length);
  return true;
}

}  // namespace plat
