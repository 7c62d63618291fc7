/*
 * Reaches other programs' MIDI ports through one sequencer handle and offers two ways in: a client
 * and port interface, and a simpler one that names endpoints by index. Outgoing bytes are encoded
 * into sequencer events on the caller's thread. Incoming events are decoded on one reader thread,
 * which starts with the first input port or receiver and runs until destruction. Both sides share
 * the state in Impl under one non-recursive mutex, so a method that needs another locking method
 * calls it before taking the lock.
 */
#include "platform/midi/internal/AlsaMidiEndpoints.h"

#include <alsa/asoundlib.h>
#include <poll.h>

#include <cstring>

namespace plat {

// Endpoint references carry the sequencer address: 0x1000000 | client << 8 | port.
namespace {
constexpr MidiObjectRef kEndpointTag = 0x1000000;
// Client 128, port 1 gives 0x1000000 | 0x8000 | 1 = 0x1008001; endpointClient and endpointPort
// take 128 and 1 back out of it.
MidiObjectRef endpointRef(int client, int port) { return kEndpointTag | MidiObjectRef(client) << 8 | MidiObjectRef(port); }
// Tells endpoints from 0 and from the small counted references of clients and ports by the top
// byte.
bool isEndpoint(MidiObjectRef ref) { return (ref & 0xFF000000u) == kEndpointTag; }
int endpointClient(MidiObjectRef ref) { return int((ref >> 8) & 0xFFFF); }
int endpointPort(MidiObjectRef ref) { return int(ref & 0xFF); }

// The library's own messages would go to standard error; failures reach the
// program through results instead.
void silent(const char*, int, const char*, int, const char*, ...) {}
}  // namespace

// State shared by the calling threads and the reader; apart from stop and the wake pipe, the
// reader touches it only with the mutex held.
struct AlsaMidiEndpoints::Impl {
  std::mutex mutex;
  // Set at the first attempt to open, whether or not it succeeds, so a machine without a sequencer
  // is not asked again.
  bool opened = false;
  snd_seq_t* seq = nullptr;
  // Clients and ports draw from the same counter, which starts at 1 because 0 stands for no
  // object.
  MidiObjectRef nextRef = 1;
  struct Port {
    MidiObjectRef client;
    bool input;
    int seqPort;  // -1 without a sequencer
    MidiReadProc proc;
    void* refCon;
    std::map<MidiObjectRef, void*> connections;  // source -> connection reference
  };
  std::map<MidiObjectRef, Port> ports;
  std::map<MidiObjectRef, std::string> clients;
  Receiver receiver;
  // If creating the port fails, a negative number is stored here, which SendFromPort refuses.
  int simplePort = -2;  // the port of send(); -2 not made yet
  int simpleInPort = -2;  // the port setReceiver listens on
  std::thread reader;
  // Atomic because the reader tests it without the mutex.
  std::atomic<bool> stop{false};
  // A pipe: the reader polls [0], the destructor writes to [1]. Both stay -1 when there is no
  // pipe.
  int wakeFd[2] = {-1, -1};
};

AlsaMidiEndpoints::AlsaMidiEndpoints() : m_impl(new Impl) {}

// The order matters: stop is set before the wake-up byte, so the woken reader sees it, and the
// reader is joined before the sequencer, the pipe and Impl it uses go away. Must not run on the
// reader thread, for instance from a read procedure, as a thread cannot join itself.
AlsaMidiEndpoints::~AlsaMidiEndpoints() {
  m_impl->stop = true;
  if (m_impl->wakeFd[1] >= 0) {
    char c = 0;
    (void)!write(m_impl->wakeFd[1], &c, 1);
  }
  if (m_impl->reader.joinable()) m_impl->reader.join();
  if (m_impl->seq) snd_seq_close(m_impl->seq);
  for (int fd : m_impl->wakeFd)
    if (fd >= 0) close(fd);
  delete m_impl;
}

// Takes the mutex itself, so callers must ask before they lock; calling it with the mutex held
// would deadlock.
bool AlsaMidiEndpoints::HasSequencer() const {
  std::lock_guard<std::mutex> lock(m_impl->mutex);
  if (!m_impl->opened) {
    m_impl->opened = true;
    snd_lib_error_set_handler(silent);
    // No sequencer device is no error: the lists stay empty.
    if (snd_seq_open(&m_impl->seq, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK) < 0) m_impl->seq = nullptr;
  }
  return m_impl->seq != nullptr;
}

std::vector<MidiObjectRef> AlsaMidiEndpoints::Endpoints(bool sources) const {
  if (!HasSequencer()) return {};
  std::lock_guard<std::mutex> lock(m_impl->mutex);
  return EndpointsLocked(sources);
}

std::vector<MidiObjectRef> AlsaMidiEndpoints::EndpointsLocked(bool sources) const {
  std::vector<MidiObjectRef> out;
  snd_seq_t* seq = m_impl->seq;
  if (!seq) return out;
  const int self = snd_seq_client_id(seq);
  // An endpoint must both allow the access and let others subscribe to it. A source is a port we
  // read from, a destination one we write to.
  const unsigned need = sources ? (SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ)
                                : (SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE);
  snd_seq_client_info_t* cinfo;
  snd_seq_port_info_t* pinfo;
  snd_seq_client_info_alloca(&cinfo);
  snd_seq_port_info_alloca(&pinfo);
  // Starting from -1 makes the query return the first client; the port query below is primed the
  // same way for each client.
  snd_seq_client_info_set_client(cinfo, -1);
  while (snd_seq_query_next_client(seq, cinfo) >= 0) {
    const int client = snd_seq_client_info_get_client(cinfo);
    // Leaves out our own ports and the sequencer's system client, which carries timer and
    // announcement ports rather than MIDI devices.
    if (client == self || client == SND_SEQ_CLIENT_SYSTEM) continue;
    snd_seq_port_info_set_client(pinfo, client);
    snd_seq_port_info_set_port(pinfo, -1);
    while (snd_seq_query_next_port(seq, pinfo) >= 0) {
      const unsigned caps = snd_seq_port_info_get_capability(pinfo);
      if ((caps & need) != need || (caps & SND_SEQ_PORT_CAP_NO_EXPORT)) continue;
      out.push_back(endpointRef(client, snd_seq_port_info_get_port(pinfo)));
    }
  }
  return out;
}

size_t AlsaMidiEndpoints::DestinationCount() const { return Endpoints(false).size(); }
size_t AlsaMidiEndpoints::SourceCount() const { return Endpoints(true).size(); }

// Lists the endpoints afresh on each call, so an index holds only while no port comes or goes;
// past the end the result is 0.
MidiObjectRef AlsaMidiEndpoints::Destination(size_t index) const {
  auto v = Endpoints(false);
  return index < v.size() ? v[index] : 0;
}

MidiObjectRef AlsaMidiEndpoints::Source(size_t index) const {
  auto v = Endpoints(true);
  return index < v.size() ? v[index] : 0;
}

// The display name is the port's, the plain name that of the client owning it. An endpoint that
// has gone away, or one with an empty name, gives false.
bool AlsaMidiEndpoints::EndpointName(MidiObjectRef endpoint, bool display, std::string* name) const {
  if (!name || !isEndpoint(endpoint) || !HasSequencer()) return false;
  std::lock_guard<std::mutex> lock(m_impl->mutex);
  if (display) {
    snd_seq_port_info_t* pinfo;
    snd_seq_port_info_alloca(&pinfo);
    if (snd_seq_get_any_port_info(m_impl->seq, endpointClient(endpoint), endpointPort(endpoint), pinfo) < 0)
      return false;
    *name = snd_seq_port_info_get_name(pinfo);
  } else {
    snd_seq_client_info_t* cinfo;
    snd_seq_client_info_alloca(&cinfo);
    if (snd_seq_get_any_client_info(m_impl->seq, endpointClient(endpoint), cinfo) < 0) return false;
    *name = snd_seq_client_info_get_name(cinfo);
  }
  return !name->empty();
}

// Works without a sequencer too. All clients share one sequencer handle, so the name other
// programs see is that of the client created last.
bool AlsaMidiEndpoints::CreateClient(const char* name, MidiObjectRef* client) {
  if (!name || !client) return false;
  const bool seq = HasSequencer();
  std::lock_guard<std::mutex> lock(m_impl->mutex);
  if (seq) snd_seq_set_client_name(m_impl->seq, name);
  *client = m_impl->nextRef++;
  m_impl->clients[*client] = name;
  return true;
}

void AlsaMidiEndpoints::DisposeClient(MidiObjectRef client) {
  // The ports are collected first and disposed of after the lock is released, because DisposePort
  // takes the mutex itself and erases from the map being walked.
  std::vector<MidiObjectRef> owned;
  {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    if (!m_impl->clients.erase(client)) return;
    for (auto& [ref, p] : m_impl->ports)
      if (p.client == client) owned.push_back(ref);
  }
  for (MidiObjectRef p : owned) DisposePort(p);
}

bool AlsaMidiEndpoints::CreateInputPort(MidiObjectRef client, const char* name, MidiReadProc proc, void* refCon,
                                     MidiObjectRef* port) {
  if (!name || !port) return false;
  const bool seq = HasSequencer();
  std::lock_guard<std::mutex> lock(m_impl->mutex);
  if (!m_impl->clients.count(client)) return false;
  int seqPort = -1;
  if (seq) {
    // Capabilities are seen from the other side: an input port is one that others may write to.
    seqPort = snd_seq_create_simple_port(m_impl->seq, name, SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                         SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    if (seqPort < 0) return false;
    // The reader may start before the port is in the map, but it needs the mutex to take an event,
    // so it finds the entry complete.
    StartReader();
  }
  *port = m_impl->nextRef++;
  m_impl->ports[*port] = Impl::Port{client, true, seqPort, proc, refCon, {}};
  return true;
}

bool AlsaMidiEndpoints::CreateOutputPort(MidiObjectRef client, const char* name, MidiObjectRef* port) {
  if (!name || !port) return false;
  const bool seq = HasSequencer();
  std::lock_guard<std::mutex> lock(m_impl->mutex);
  if (!m_impl->clients.count(client)) return false;
  int seqPort = -1;
  if (seq) {
    // The mirror of an input port: others may read from it and subscribe to it. Without a
    // sequencer seqPort stays -1 and Send returns false.
    seqPort = snd_seq_create_simple_port(m_impl->seq, name, SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                         SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    if (seqPort < 0) return false;
  }
  *port = m_impl->nextRef++;
  m_impl->ports[*port] = Impl::Port{client, false, seqPort, nullptr, nullptr, {}};
  return true;
}

void AlsaMidiEndpoints::DisposePort(MidiObjectRef port) {
  std::lock_guard<std::mutex> lock(m_impl->mutex);
  auto it = m_impl->ports.find(port);
  if (it == m_impl->ports.end()) return;
  if (m_impl->seq && it->second.seqPort >= 0) snd_seq_delete_simple_port(m_impl->seq, it->second.seqPort);
  m_impl->ports.erase(it);
}

bool AlsaMidiEndpoints::ConnectSource(MidiObjectRef inputPort, MidiObjectRef source, void* connRefCon) {
  std::lock_guard<std::mutex> lock(m_impl->mutex);
  auto it = m_impl->ports.find(inputPort);
  if (it == m_impl->ports.end() || !it->second.input || !isEndpoint(source) || !m_impl->seq) return false;
  if (snd_seq_connect_from(m_impl->seq, it->second.seqPort, endpointClient(source), endpointPort(source)) < 0)
    return false;
  // Recorded only once the subscription succeeds. The mutex is held throughout, so the reader
  // cannot take an event from this source before its entry exists.
  it->second.connections[source] = connRefCon;
  return true;
}

bool AlsaMidiEndpoints::DisconnectSource(MidiObjectRef inputPort, MidiObjectRef source) {
  std::lock_guard<std::mutex> lock(m_impl->mutex);
  auto it = m_impl->ports.find(inputPort);
  // The erase is part of the test: the connection is forgotten even if the sequencer then fails to
  // unsubscribe, and the reader stops delivering from that source at once.
  if (it == m_impl->ports.end() || !it->second.connections.erase(source) || !m_impl->seq) return false;
  return snd_seq_disconnect_from(m_impl->seq, it->second.seqPort, endpointClient(source), endpointPort(source)) >= 0;
}

void AlsaMidiEndpoints::StartReader() {
  // One thread serves all input ports and the receiver, so later calls do nothing.
  if (m_impl->reader.joinable()) return;
  // Without a pipe the reader still notices stop, only later, when its poll times out.
  if (pipe(m_impl->wakeFd) != 0) m_impl->wakeFd[0] = m_impl->wakeFd[1] = -1;
  m_impl->reader = std::thread([this] { ReadLoop(); });
}

bool AlsaMidiEndpoints::Send(MidiObjectRef outputPort, MidiObjectRef destination, const MidiPacketList* list) {
  std::lock_guard<std::mutex> lock(m_impl->mutex);
  auto it = m_impl->ports.find(outputPort);
  if (it == m_impl->ports.end() || it->second.input) return false;
  return SendFromPort(it->second.seqPort, destination, list);
}

// Feeds each packet byte by byte to an encoder and sends an event whenever one is complete. The
// first failed output ends the whole list, though events already sent stay sent.
bool AlsaMidiEndpoints::SendFromPort(int seqPort, MidiObjectRef destination, const MidiPacketList* list) {
  if (!list || seqPort < 0 || !isEndpoint(destination) || !m_impl->seq) return false;
  snd_midi_event_t* coder = nullptr;
  if (snd_midi_event_new(256, &coder) < 0) return false;
  snd_midi_event_no_status(coder, 1);
  bool ok = true;
  const MidiPacket* p = list->packet;
  for (uint32_t i = 0; i < list->numPackets && ok; ++i, p = MidiPacketNext(p)) {
    // A message left unfinished at the end of a packet is dropped, not joined to the next packet's
    // bytes.
    snd_midi_event_reset_encode(coder);
    for (uint16_t b = 0; b < p->length && ok; ++b) {
      snd_seq_event_t ev;
      snd_seq_ev_clear(&ev);
      // For 90 3C 64 the first two bytes return 0 and the third returns 1 with a finished note-on
      // event.
      if (snd_midi_event_encode_byte(coder, p->data[b], &ev) <= 0) continue;  // more bytes needed
      snd_seq_ev_set_source(&ev, seqPort);
      snd_seq_ev_set_dest(&ev, endpointClient(destination), endpointPort(destination));
      // Bypasses the sequencer's queues, so events go out at once and the packets' time stamps
      // have no effect.
      snd_seq_ev_set_direct(&ev);
      ok = snd_seq_event_output_direct(m_impl->seq, &ev) >= 0;
    }
  }
  snd_midi_event_free(coder);
  return ok;
}

// Waits for input, then drains the sequencer one event at a time: under the mutex it finds the
// target and decodes, and after releasing it calls the target.
void AlsaMidiEndpoints::ReadLoop() {
  snd_midi_event_t* decoder = nullptr;
  if (snd_midi_event_new(256, &decoder) < 0) return;
  // Turns running status off, so every decoded channel message starts with its own status byte and
  // a packet can be understood alone.
  snd_midi_event_no_status(decoder, 1);
  std::vector<pollfd> fds;
  {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    const int n = snd_seq_poll_descriptors_count(m_impl->seq, POLLIN);
    fds.resize(size_t(n));
    snd_seq_poll_descriptors(m_impl->seq, fds.data(), unsigned(n), POLLIN);
  }
  if (m_impl->wakeFd[0] >= 0) fds.push_back(pollfd{m_impl->wakeFd[0], POLLIN, 0});
  while (!m_impl->stop) {
    // The timeout of 200 ms bounds how long stop can go unnoticed without the pipe; timeouts and
    // interrupted waits just test stop again.
    if (poll(fds.data(), fds.size(), 200) <= 0) continue;
    for (;;) {
      MidiReadProc proc = nullptr;
      Receiver simpleReceiver;
      int simpleSource = -1;
      void* refCon = nullptr;
      void* conn = nullptr;
      alignas(8) uint8_t buffer[kMidiPacketListSize];
      auto* list = reinterpret_cast<MidiPacketList*>(buffer);
      {
        std::lock_guard<std::mutex> lock(m_impl->mutex);
        snd_seq_event_t* ev = nullptr;
        // The handle is non-blocking, so an empty queue returns an error here and leads back to
        // poll. The event lies in the library's own buffer and must be decoded before the next
        // input call.
        if (snd_seq_event_input(m_impl->seq, &ev) < 0 || !ev) break;
        Receiver receiver;
        int sourceIndex = -1;
        // An event's port number is never negative, so this cannot match while the port is not
        // made.
        if (ev->dest.port == m_impl->simpleInPort && m_impl->receiver) {
          receiver = m_impl->receiver;
          const MidiObjectRef from = endpointRef(ev->source.client, ev->source.port);
          // The index is looked up in the list as it is now, in the order sourceNames() gives; a
          // source no longer listed is reported as -1.
          std::vector<MidiObjectRef> sources = EndpointsLocked(true);
          for (size_t i = 0; i < sources.size(); ++i)
            if (sources[i] == from) sourceIndex = int(i);
        }
        for (auto& [ref, p] : m_impl->ports) {
          if (!p.input || p.seqPort != ev->dest.port) continue;
          auto c = p.connections.find(endpointRef(ev->source.client, ev->source.port));
          // Events from a source without a recorded connection are dropped, as there is no
          // connection reference to hand on.
          if (c == p.connections.end()) continue;
          proc = p.proc;
          refCon = p.refCon;
          conn = c->second;
        }
        uint8_t bytes[256];
        snd_midi_event_reset_decode(decoder);
        const long n = snd_midi_event_decode(decoder, bytes, sizeof bytes, ev);
        MidiPacket* packet = MidiPacketListInit(list);
        // Events with no MIDI byte form, such as subscription notices, decode to nothing; clearing
        // both targets skips the calls below.
        if (n <= 0 || !MidiPacketListAdd(list, sizeof buffer, packet, MidiHostTimeNow(), size_t(n), bytes)) {
          proc = nullptr;
          receiver = nullptr;
        }
        simpleReceiver = receiver;
        simpleSource = sourceIndex;
      }
      // Called without the mutex, so the procedure may itself send or connect; with it held, those
      // calls would deadlock.
      if (proc) proc(list, refCon, conn);
      if (simpleReceiver) simpleReceiver(simpleSource, list->packet[0].data, list->packet[0].length);
    }
  }
  snd_midi_event_free(decoder);
}

}  // namespace plat

namespace plat {

std::vector<std::string> AlsaMidiEndpoints::Names(bool sources) const {
  std::vector<std::string> names;
  for (MidiObjectRef r : Endpoints(sources)) {
    std::string n;
    // The result is ignored on purpose: an endpoint without a name keeps an empty entry, so
    // positions still match the indexes that send() and the receiver use.
    EndpointName(r, true, &n);
    names.push_back(n);
  }
  return names;
}

std::vector<std::string> AlsaMidiEndpoints::sourceNames() const { return Names(true); }
std::vector<std::string> AlsaMidiEndpoints::destinationNames() const { return Names(false); }

bool AlsaMidiEndpoints::send(int destination, const uint8_t* bytes, size_t length) {
  if (destination < 0 || !bytes || length == 0 || length > 256) return false;
  // Looked up before locking, since Destination takes the mutex. A nonzero result also means the
  // sequencer is open, which the port creation below relies on.
  const MidiObjectRef dest = Destination(size_t(destination));
  if (!dest) return false;
  alignas(8) uint8_t buffer[kMidiPacketListSize];
  auto* list = reinterpret_cast<MidiPacketList*>(buffer);
  MidiPacketListAdd(list, sizeof buffer, MidiPacketListInit(list), 0, length, bytes);
  std::lock_guard<std::mutex> lock(m_impl->mutex);
  // Made on first use and kept. It lacks the subscription capability, so other programs cannot
  // connect to it.
  if (m_impl->simplePort == -2)
    m_impl->simplePort = snd_seq_create_simple_port(m_impl->seq, "send", SND_SEQ_PORT_CAP_READ,
                                                    SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
  return SendFromPort(m_impl->simplePort, dest, list);
}

void AlsaMidiEndpoints::setReceiver(Receiver receiver) {
  if (!HasSequencer()) return;
  std::vector<MidiObjectRef> sources = Endpoints(true);
  std::lock_guard<std::mutex> lock(m_impl->mutex);
  m_impl->receiver = std::move(receiver);
  // Later calls only swap the function, and an empty one silences delivery while the port and its
  // subscriptions stay.
  if (!m_impl->receiver || m_impl->simpleInPort != -2) return;
  m_impl->simpleInPort = snd_seq_create_simple_port(m_impl->seq, "receive", SND_SEQ_PORT_CAP_WRITE,
                                                    SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
  if (m_impl->simpleInPort < 0) return;
  for (MidiObjectRef s : sources) snd_seq_connect_from(m_impl->seq, m_impl->simpleInPort, endpointClient(s), endpointPort(s));
  StartReader();
}

}  // namespace plat
