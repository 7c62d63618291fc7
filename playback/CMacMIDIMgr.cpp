/*
 * Routes midiOut and midiIn calls to MIDI system objects or to a built-in synthesiser, both set up
 * by Initialize. An opened output is one of two object kinds, and OutShortMsg chooses the path by
 * that kind: raw bytes through the client's output port, or calls on a synthesiser channel. Input
 * runs the other way: InOpen stores the callback, InStart connects the source and sets time zero,
 * and CoreMIDIInputProc cuts packets into short messages for Deliver. The handles given out are
 * the object pointers themselves, so closing one deletes its object.
 */
#include "playback/CMacMIDIMgr.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "playback/CQTMIDINoteChannel.h"

// Lets the static CoreMIDIInputProc, which gets no manager argument, find the instance.
CMacMIDIMgr* CMacMIDIMgr::sm_manager = nullptr;

namespace {

const char kClientName[] = "OrkennaCoreMIDIClient";
const char kInputPortName[] = "OrkennaCoreMIDIInputPort";
const char kOutputPortName[] = "OrkennaCoreMIDIOutputPort";
constexpr int kSynthChannels = 16;

// Controllers the synthesiser takes; 120 and 123 are handled apart.
bool passedController(int c) {
  switch (c) {
    case 1: case 2: case 4: case 5: case 7: case 8: case 10: case 11:
    case 16: case 17: case 18: case 19: case 64: case 66: case 67:
    case 80: case 81: case 82: case 83: case 91: case 92: case 93: case 94: case 95:
      return true;
    default:
      return false;
  }
}

// The endpoint's name for a capability record: display name, else name.
void endpointName(const CCoreMIDIObject& endpoint, char (&name)[32]) {
  if (!endpoint.GetStringProperty(1, name, sizeof name) && !endpoint.GetStringProperty(0, name, sizeof name))
    name[0] = 0;
}

}  // namespace

CMacMIDIMgr::CMacMIDIMgr() {
  sm_manager = this;
  AfxSetMidiDeviceManager(this);
}

CMacMIDIMgr::~CMacMIDIMgr() {
  // Both registrations are cleared only if they still point here, so destroying this manager
  // cannot unregister one that took its place.
  if (AfxGetMidiDeviceManager() == this) AfxSetMidiDeviceManager(nullptr);
  if (sm_manager == this) sm_manager = nullptr;
  delete m_client;
  m_client = nullptr;
  delete m_allocator;
  m_allocator = nullptr;
}

// All or nothing: if any step fails, the allocator and the client are deleted and both members are
// null again.
bool CMacMIDIMgr::Initialize() {
  m_client = new (std::nothrow) CCoreMIDIClient;
  if (!m_client || !m_client->Create(kClientName)) {
    delete m_client;
    m_client = nullptr;
    return false;
  }
  m_allocator = new (std::nothrow) CQTMIDINoteAllocator(kSynthChannels);
  bool ok = m_allocator && m_allocator->OpenDefault();
  // The first failure clears ok and ends the loop, so no later channel is created.
  for (int i = 0; ok && i < kSynthChannels; ++i) {
    CQTMIDINoteChannel* channel =
        i == 9 ? new (std::nothrow) CQTMIDIDrumkitNoteChannel : new (std::nothrow) CQTMIDINoteChannel;
    ok = channel && channel->Create() && m_allocator->SetNoteChannel(i, channel);
    // The channel is deleted here only if it was not handed over to the allocator.
    if (!ok) delete channel;
  }
  if (ok) return true;
  delete m_allocator;
  m_allocator = nullptr;
  delete m_client;
  m_client = nullptr;
  return false;
}

UINT CMacMIDIMgr::OutGetNumDevs() { return UINT(CCoreMIDIDestination::GetCount()); }
UINT CMacMIDIMgr::InGetNumDevs() { return UINT(CCoreMIDISource::GetCount()); }

MMRESULT CMacMIDIMgr::OutGetDevCaps(UINT_PTR id, MIDIOUTCAPSA* caps, UINT size) {
  // A buffer size beyond the record is refused. Size 0 succeeds without the id being looked at.
  if (!caps || size > sizeof(MIDIOUTCAPSA)) return MMSYSERR_INVALPARAM;
  if (size == 0) return MMSYSERR_NOERROR;
  CCoreMIDIDestination destination;
  // The limit keeps the cast to int from turning a large id negative.
  if (id > 0x7FFFFFFF || !destination.AttachExisting(int(id))) return MMSYSERR_BADDEVICEID;
  MIDIOUTCAPSA record{};
  endpointName(destination, record.szPname);
  record.wTechnology = 1;
  record.dwSupport = 0;
  // The record is filled completely first, so a caller with a smaller size gets its leading bytes.
  std::memcpy(caps, &record, size);
  return MMSYSERR_NOERROR;
}

MMRESULT CMacMIDIMgr::InGetDevCaps(UINT_PTR id, MIDIINCAPSA* caps, UINT size) {
  if (!caps || size > sizeof(MIDIINCAPSA)) return MMSYSERR_INVALPARAM;
  if (size == 0) return MMSYSERR_NOERROR;
  CCoreMIDISource source;
  if (id > 0x7FFFFFFF || !source.AttachExisting(int(id))) return MMSYSERR_BADDEVICEID;
  char name[32];
  endpointName(source, name);
  // The name is the only field written; the rest of the caller's record keeps its contents.
  std::memcpy(caps->szPname, name, std::min<size_t>(size, sizeof name));
  return MMSYSERR_NOERROR;
}

// Callback and instance are ignored for outputs. Non-zero flags skip the destination attempt and
// go straight to the synthesiser.
MMRESULT CMacMIDIMgr::OutOpen(CMacMIDIOutObject** h, UINT id, DWORD_PTR, DWORD_PTR, DWORD flags) {
  if (!h) return MMSYSERR_INVALPARAM;
  *h = nullptr;
  // A destination first; every failure (an id that is none, -1 included)
  // falls back to the built-in synthesiser.
  if (m_client && flags == 0) {
    // The output port is created on the first open that needs it, then shared: later opens and
    // SendToDestination fetch it from the client.
    CCoreMIDIOutputPort* port = m_client->GetOutputPort();
    if (!port) {
      port = new (std::nothrow) CCoreMIDIOutputPort;
      if (port && !port->Create(kOutputPortName)) {
        delete port;
        port = nullptr;
      }
    }
    CCoreMIDIDestination* destination = port ? new (std::nothrow) CCoreMIDIDestination : nullptr;
    // An id of -1 arrives as 0xFFFFFFFF, fails the range test and so reaches the synthesiser
    // below.
    if (destination && id <= 0x7FFFFFFF && destination->AttachExisting(int(id))) {
      *h = new (std::nothrow) CCoreMIDIOutObject(destination);
      if (*h) return MMSYSERR_NOERROR;
    }
    // Reached only when no output object took ownership of the destination; deleting null is
    // harmless.
    delete destination;
  }
  // The synthesiser object borrows the shared allocator, so closing that output leaves the
  // synthesiser running.
  if (!CQTMIDINoteAllocator::sm_allocator) return MMSYSERR_ERROR;
  *h = new (std::nothrow) CQTMIDIOutObject(CQTMIDINoteAllocator::sm_allocator);
  return *h ? MMSYSERR_NOERROR : MMSYSERR_NOMEM;
}

MMRESULT CMacMIDIMgr::midiOutOpen(LPHMIDIOUT handle, UINT id, DWORD_PTR callback, DWORD_PTR instance, DWORD flags) {
  if (!handle) return MMSYSERR_INVALPARAM;
  // Starts null so that a failed open stores a null handle for the caller.
  CMacMIDIOutObject* object = nullptr;
  MMRESULT r = OutOpen(&object, id, callback, instance, flags);
  *handle = reinterpret_cast<HMIDIOUT>(object);
  return r;
}

MMRESULT CMacMIDIMgr::OutClose(CMacMIDIOutObject* object) {
  delete object;
  return MMSYSERR_NOERROR;
}

MMRESULT CMacMIDIMgr::OutReset(CMacMIDIOutObject*) { return MMSYSERR_NOERROR; }
MMRESULT CMacMIDIMgr::OutGetVolume(CMacMIDIOutObject*, LPDWORD) { return MMSYSERR_NOTSUPPORTED; }
MMRESULT CMacMIDIMgr::OutSetVolume(CMacMIDIOutObject*, DWORD) { return MMSYSERR_NOTSUPPORTED; }

// The dynamic type decides the route. A null object matches neither cast and gives a general
// error.
MMRESULT CMacMIDIMgr::OutShortMsg(CMacMIDIOutObject* object, DWORD word) {
  if (auto* destination = dynamic_cast<CCoreMIDIOutObject*>(object)) return SendToDestination(destination, word);
  if (auto* synth = dynamic_cast<CQTMIDIOutObject*>(object)) return PlayOnSynthesizer(synth, word);
  return MMSYSERR_ERROR;
}

MMRESULT CMacMIDIMgr::SendToDestination(CCoreMIDIOutObject* object, DWORD word) {
  if (!m_client || !m_client->GetOutputPort()) return MIDIERR_NOTREADY;
  // The length comes from the status byte alone, so 0xC0 sends two bytes and the third byte of the
  // word is ignored. Length 0 means the word does not start with a status that can be sent.
  const int length = GetMsgSize(BYTE(word & 0xFF));
  if (length == 0) return MIDIERR_BADMESSAGE;
  CCoreMIDIPacketList list;
  if (!list.Init()) return MIDIERR_NOTREADY;
  // The status is the lowest byte of the word: 0x643C90 goes out as 90 3C 64.
  const uint8_t bytes[3] = {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16)};
  list.GetFirstPacket()->SetData(bytes, length);
  return m_client->GetOutputPort()->Send(object->GetDestination(), &list) ? MMSYSERR_NOERROR : MMSYSERR_INVALHANDLE;
}

MMRESULT CMacMIDIMgr::PlayOnSynthesizer(CQTMIDIOutObject* object, DWORD word) {
  CQTMIDINoteAllocator* a = object->GetAllocator();
  // The low nibble is the channel, from 0 to 15; the next two bytes are the data bytes.
  const int c = int(word & 0x0F), d1 = int((word >> 8) & 0xFF), d2 = int((word >> 16) & 0xFF);
  CQTMIDINoteChannel* channel = a && c < a->GetChannelCount() ? a->GetNoteChannel(c) : nullptr;
  if (!channel) return MMSYSERR_INVALHANDLE;
  bool ok = true;
  switch (word & 0xF0) {
    case 0x80:
      // A note-off is played as velocity 0, whatever release velocity the word carries.
      ok = channel->PlayNote(d1, 0);
      break;
    case 0x90:
      ok = channel->PlayNote(d1, d2);
      break;
    case 0xA0:
    case 0xD0:
    case 0xE0:
      // These three kinds are accepted and dropped, so the caller sees success although nothing
      // changes.
      return MMSYSERR_NOERROR;
    case 0xC0:
      // Program numbers in the message start at 0, the synthesiser's at 1: program 0 selects
      // instrument 1.
      ok = channel->SetInstrumentNumber(d1 + 1);
      break;
    case 0xB0:
      if (passedController(d1)) {
        // Stretches 0..127 to 0..32766. One step is exactly 258, so 1 gives 258, 64 gives 16512
        // and 127 gives 32766.
        ok = channel->SetController(d1, (d2 * 32766 + 63) / 127);
      } else if (d1 == 120) {
        ok = channel->Reset();
      } else if (d1 == 123) {
        // Silences all 128 notes. PlayNote stands before "&& ok" so that one failure does not stop
        // the remaining notes from being released.
        for (int n = 0; n < 128; ++n) ok = channel->PlayNote(n, 0) && ok;
      }
      // A controller that matched none of the branches is ignored and still counts as success.
      break;
    case 0xF0: {
      const int status = int(word & 0xFF);
      // These system messages mean nothing to a single channel and are swallowed; 0xF0, 0xF4 and
      // 0xF5 are errors.
      if ((status >= 0xF1 && status <= 0xF3) || status >= 0xF6) return MMSYSERR_NOERROR;
      return MMSYSERR_ERROR;
    }
    // The low byte is below 0x80, so the word has no status.
    default:
      return MMSYSERR_ERROR;
  }
  return ok ? MMSYSERR_NOERROR : MMSYSERR_ERROR;
}

MMRESULT CMacMIDIMgr::InOpen(CCoreMIDISource** h, UINT id, DWORD_PTR callback, DWORD_PTR instance, DWORD flags) {
  if (!h) return MMSYSERR_INVALPARAM;
  if (!m_client) return MMSYSERR_ERROR;
  // A function is the only kind of callback supported, and it is required.
  if (!callback || flags != CALLBACK_FUNCTION) return MMSYSERR_INVALPARAM;
  // One input port serves all sources; it is made on the first open and gets the shared read
  // callback.
  if (!m_client->GetInputPort()) {
    auto* port = new (std::nothrow) CCoreMIDIInputPort;
    if (!port || !port->Create(kInputPortName, CoreMIDIInputProc)) {
      delete port;
      return MMSYSERR_NOMEM;
    }
  }
  auto* source = new (std::nothrow) CCoreMIDISource;
  if (!source) return MMSYSERR_NOMEM;
  if (id > 0x7FFFFFFF || !source->AttachExisting(int(id))) {
    delete source;
    return MMSYSERR_BADDEVICEID;
  }
  *h = source;
  // One callback and instance for all inputs: the last input opened decides.
  auto cb = reinterpret_cast<LPMIDICALLBACK>(callback);
  // The instance is stored before the callback: the receive thread tests the callback first, so
  // once it sees the new one the matching instance is already there.
  m_callbackInstance = instance;
  m_inputCallback = cb;
  // The open notice is sent synchronously, before InOpen returns and before midiInOpen has filled
  // in the caller's handle.
  cb(reinterpret_cast<HMIDIIN>(source), MIM_OPEN, instance, 0, 0);
  return MMSYSERR_NOERROR;
}

MMRESULT CMacMIDIMgr::midiInOpen(LPHMIDIIN handle, UINT id, DWORD_PTR callback, DWORD_PTR instance, DWORD flags) {
  if (!handle) return MMSYSERR_INVALPARAM;
  CCoreMIDISource* source = nullptr;
  MMRESULT r = InOpen(&source, id, callback, instance, flags);
  *handle = reinterpret_cast<HMIDIIN>(source);
  return r;
}

MMRESULT CMacMIDIMgr::InStart(CCoreMIDISource* source) {
  if (!source) return MMSYSERR_INVALPARAM;
  if (!m_client || !m_client->GetInputPort()) return MMSYSERR_ERROR;
  if (!m_client->GetInputPort()->ConnectSource(source)) return MMSYSERR_ERROR;
  // Message times count from here. The value is shared, so starting another input moves the zero
  // point for all of them.
  m_inputStartTime = timeGetTime();
  return MMSYSERR_NOERROR;
}

MMRESULT CMacMIDIMgr::InStop(CCoreMIDISource* source) {
  if (!source) return MMSYSERR_INVALPARAM;
  if (!m_client || !m_client->GetInputPort()) return MMSYSERR_ERROR;
  return m_client->GetInputPort()->DisconnectSource(source) ? MMSYSERR_NOERROR : MMSYSERR_ERROR;
}

MMRESULT CMacMIDIMgr::InClose(CCoreMIDISource* source) {
  delete source;
  // The callback is shared by all inputs, so closing one ends delivery for the others too, until
  // the next InOpen.
  m_inputCallback = nullptr;
  return MMSYSERR_NOERROR;
}

MMRESULT CMacMIDIMgr::InReset(CCoreMIDISource*) { return MMSYSERR_NOERROR; }

// Also drives the input parser, which uses the result to know how many bytes to take. 0xF0, 0xF4
// and 0xF5 give 0.
int CMacMIDIMgr::GetMsgSize(BYTE status) {
  switch (status & 0xF0) {
    case 0x80: case 0x90: case 0xA0: case 0xB0: case 0xE0:
      return 3;
    case 0xC0: case 0xD0:
      return 2;
    case 0xF0:
      if (status == 0xF1 || status == 0xF3) return 2;
      if (status == 0xF2) return 3;
      if (status >= 0xF6) return 1;
      return 0;
    default:
      return 0;
  }
}

void CMacMIDIMgr::Deliver(CCoreMIDISource* source, DWORD message, DWORD time) {
  // Read once into a local, so an InClose on another thread cannot null it between the test and
  // the call.
  LPMIDICALLBACK cb = m_inputCallback;
  if (cb) cb(reinterpret_cast<HMIDIIN>(source), MIM_DATA, m_callbackInstance, message, time);
}

void CMacMIDIMgr::CoreMIDIInputProc(CCoreMIDISource* source, CCoreMIDIPacketList* packets) {
  CMacMIDIMgr* m = sm_manager;
  if (!m || !m->m_inputCallback || !packets) return;
  packets->CreatePackets();
  for (CCoreMIDIPacket* p = packets->GetFirstPacket(); p; p = p->GetNext()) {
    const int length = p->GetLength();
    if (length == 0) break;
    uint8_t data[256];
    p->GetData(data, sizeof data);
    // The packet's age on the host clock, moved onto the millisecond clock.
    const uint64_t now = plat::MidiHostTimeNow();
    // A zero time stamp is taken as now, giving age 0.
    const uint64_t stamp = p->GetTimeStamp() ? p->GetTimeStamp() : now;
    const int64_t ageMs = (int64_t(now) - int64_t(stamp)) / 1000000;
    // With the clock at 20000, an age of 12 ms and a start at 15000, the message gets time 4988.
    const DWORD t = DWORD(int64_t(timeGetTime()) - ageMs) - m->m_inputStartTime;
    // Running status carries a channel status on to data bytes without
    // one; system exclusive is skipped to its end (0xF7).
    BYTE running = 0;
    // Parsing starts afresh in each packet: running status is not carried over, and the tail of an
    // exclusive message continued from an earlier packet is skipped as data without status.
    int i = 0;
    while (i < length) {
      const BYTE b = data[i];
      if (b == 0xF0) {
        while (i < length && data[i] != 0xF7) ++i;
        ++i;
        running = 0;
        continue;
      }
      // Tested before the general status branch, which would clear the running status.
      if (b >= 0xF8) {  // real-time: one byte, anywhere, running status kept
        m->Deliver(source, b, t);
        ++i;
        continue;
      }
      int size;
      DWORD message;
      if (b & 0x80) {
        size = GetMsgSize(b);
        if (size == 0) {  // undefined status or a stray end of exclusive
          running = 0;
          ++i;
          continue;
        }
        // Only channel statuses (0x80 to 0xEF) can be repeated by running status; a system message
        // ends it.
        running = b < 0xF0 ? b : 0;
        // A message cut off by the end of the packet is dropped, and so nothing past the packet's
        // length is read.
        if (i + size > length) break;
        message = 0;
        for (int k = 0; k < size; ++k) message |= DWORD(data[i + k]) << (8 * k);
        i += size;
      } else {
        if (!running) {  // a data byte without status: nothing to deliver
          ++i;
          continue;
        }
        // The status is implied, so only data bytes are counted. The bytes 90 3C 64 3E 50 give
        // 0x643C90, then 0x503E90 from the last two.
        size = GetMsgSize(running) - 1;
        if (i + size > length) break;
        message = running;
        for (int k = 0; k < size; ++k) message |= DWORD(data[i + k]) << (8 * (k + 1));
        i += size;
      }
      m->Deliver(source, message, t);
    }
  }
}
