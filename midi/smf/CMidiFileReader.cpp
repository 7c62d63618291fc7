#include "midi/smf/CMidiFileReader.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "score-base/midi-link/CMidiInstrument.h"
#include "midi/model/CMidi.h"
#include "midi/model/CMidiChannelPressure.h"
#include "midi/model/CMidiControlEvent.h"
#include "midi/model/CMidiEventStorage.h"
#include "midi/model/CMidiInstrumentNameText.h"
#include "midi/model/CMidiKeyPressure.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiMetaEOT.h"
#include "midi/model/CMidiMetaEvent.h"
#include "midi/model/CMidiMetaNumber.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiPitchBend.h"
#include "midi/model/CMidiProgramChange.h"
#include "midi/model/CMidiSysExEvent.h"
#include "midi/model/CMidiSystem.h"
#include "midi/model/CMidiTempo.h"
#include "midi/model/CMidiTimeSignature.h"
#include "midi/model/CMidiTrack.h"
#include "score-model/elements/CMidiChunk.h"

namespace {

// String table identifiers of the reader's messages.
const unsigned int IDS_MIDI_NOT_A_TRACK = 310;
const unsigned int IDS_MIDI_BAD_STATUS = 311;
const unsigned int IDS_MIDI_DATA_PAST_END = 312;
const unsigned int IDS_MIDI_TRACK_CUT = 316;
const unsigned int IDS_MIDI_NO_BEATS = 318;
const unsigned int IDS_MIDI_TOO_MANY_BARS = 319;
const unsigned int IDS_MIDI_BAD_DIVISION = 321;
const unsigned int IDS_MIDI_SYSEX_TOO_LONG = 322;
const unsigned int IDS_MIDI_CANNOT_OPEN = 24668;
const unsigned int IDS_MIDI_NO_HEADER = 24674;

const unsigned long kRIFF = 0x52494646;  // "RIFF"
const unsigned long kRMID = 0x524D4944;  // "RMID"
const unsigned long kData = 0x64617461;  // "data"


}  // namespace

CMidiFileReader::ChannelState::ChannelState()
    : m_pInstrument(nullptr), m_OpenNotes(128), m_PendingMSB(128, nullptr) {}

CMidiFileReader::CMidiFileReader(const CString& path)
    : CMidiFileHelper(path),
      m_pMidi(nullptr),
      m_bHitTruncation(false),
      m_pCurrentState(nullptr),
      m_nWarning(0),
      m_nTiedNotes(0),
      m_nMeasures(0),
      m_nBarsVersion(0) {}

CMidiFileReader::~CMidiFileReader() = default;

// Kept out of its callers: a program with one caller (the document's open,
// a reading tool) would otherwise take the whole read into that caller, where
// the optimiser lays it out less well (about 1.5 % more instructions a read).
__attribute__((noinline)) bool CMidiFileReader::ReadFromDisk(CMidi* midi) {
  SetError(CString());
  m_nWarning = 0;
  if (!ReadFile() || GetSize() < 8) {
    SetError(IDS_MIDI_CANNOT_OPEN);
    return false;
  }
  unsigned long id = 0;
  if (ReadMotorolaDWORD(id) && id == kRIFF) {
    ReadIntelDWORD();  // the RIFF length is not used
    if (!ReadMotorolaDWORD(id) || id != kRMID) return false;
    // Chunk by chunk up to "data"; lengths are not rounded to even.
    unsigned long chunk = 0;
    long chunkEnd = GetOffset();
    while (GetSize() - chunkEnd >= 8 && chunk != kData) {
      SetOffset(static_cast<int>(chunkEnd));
      ReadMotorolaDWORD(chunk);
      long length = static_cast<long>(ReadIntelDWORD());
      chunkEnd = GetOffset() + length;
    }
    if (chunk != kData) return false;
    // Reading goes on just after the "data" header, to the end of the file.
  } else {
    SetOffset(0);
  }
  bool read = false;
  {
    // Nearly every event of the file becomes an object with an identifier.
    CMidi::CIdentifierRun identifiers(midi);
    read = ReadMidiData(midi);
  }
  if (!read) {
    midi->ClearMidi();
    return false;
  }
  midi->SettleRead();
  return true;
}

bool CMidiFileReader::ReadMidiData(CMidi* midi) {
  m_pMidi = midi;
  midi->ClearMidi();
  m_Tracks.clear();
  m_TrackStates.clear();
  m_pCurrentState = nullptr;
  m_NamedInstruments.clear();
  m_nTiedNotes = 0;
  m_nMeasures = 0;
  m_nBarsVersion = 0;
  int length = 0;
  if (!ReadChunkHeader(kChunkMThd, length) || length < 6) {
    SetError(IDS_MIDI_NO_HEADER);
    return false;
  }
  int headerData = GetOffset();
  unsigned short format = 0, count = 0, division = 0;
  if (!ReadMotorolaWORD(format) || !ReadMotorolaWORD(count) || !ReadMotorolaWORD(division)) {
    SetError(IDS_MIDI_NO_HEADER);
    return false;
  }
  // Ticks per quarter note only: no division at all, or frames of SMPTE
  // time code (top bit set), would give bars without length.
  if (division == 0 || (division & 0x8000) != 0) {
    SetOffset(headerData + 4);
    SetError(IDS_MIDI_BAD_DIVISION);
    return false;
  }
  midi->SetDivision(division);
  if (count == 0) return true;
  long after = static_cast<long>(headerData) + length;
  if (after > GetSize()) {
    SetError(IDS_MIDI_NOT_A_TRACK);
    return false;
  }
  if (!CountTrackChunks(static_cast<int>(after), count)) return false;
  if (!MakeTracks(format, count)) return false;
  SetOffset(static_cast<int>(after));
  return ReadTracks(count);
}

bool CMidiFileReader::CountTrackChunks(int first, int count) {
  SetOffset(first);
  for (int k = 0; k < count; ++k) {
    int length = 0;
    if (!ReadChunkHeader(kChunkMTrk, length)) {
      SetError(IDS_MIDI_NOT_A_TRACK);
      return false;
    }
    // A chunk that runs past the end of the file is read as far as it goes;
    // no chunk can follow it.
    long end = static_cast<long>(GetOffset()) + static_cast<long>(static_cast<unsigned int>(length));
    SetOffset(static_cast<int>(std::min(end, static_cast<long>(GetSize()))));
  }
  return true;
}

bool CMidiFileReader::MakeTracks(int format, int count) {
  CMidiPart* first = m_pMidi->InsertNewPart(0);
  m_Tracks.push_back(first->GetTrack(0));
  for (int k = 1; k < count; ++k) {
    if (format <= 1) {
      auto* track = new CMidiTrack(m_pMidi->GenID(), first, false);
      if (first->AppendTrack(track) == 0) {
        delete track;
        return false;
      }
      m_Tracks.push_back(track);
    } else {
      CMidiPart* part = m_pMidi->InsertNewPart(k - 1);
      m_Tracks.push_back(part->GetTrack(0));
    }
  }
  if (format == 0) m_pMidi->SetSplitDone(false);
  return true;
}

bool CMidiFileReader::ReadTrackHeaders(int count) {
  for (int k = 0; k < count; ++k) {
    CMidiTrack* track = m_Tracks[static_cast<size_t>(k)];
    int length = 0;
    if (!ReadChunkHeader(kChunkMTrk, length)) {
      SetError(IDS_MIDI_NOT_A_TRACK);
      return false;
    }
    TrackReadState& state = m_TrackStates[track];
    state = TrackReadState();
    state.m_pTrack = track;
    state.m_nLane = k;
    state.m_nLength = static_cast<unsigned int>(length);
    long end = static_cast<long>(GetOffset()) + static_cast<long>(state.m_nLength);
    if (length < 0 || end > GetSize()) {
      // The file ends inside this chunk: read what is there.
      state.m_bTruncated = true;
      SetWarning(IDS_MIDI_TRACK_CUT);
      end = GetSize();
    }
    state.m_nEnd = static_cast<int>(end);
    m_pCurrentState = &state;
    state.m_nNext = GetOffset();
    if (state.m_nEnd > GetOffset()) {
      long delta = 0;
      if (ReadQuantity(&state, delta)) {
        state.m_nTime = delta;
        state.m_nNext = GetOffset();
      } else {
        // Not even the first delta time is there: the track is empty.
        state.m_nNext = state.m_nEnd;
        SetWarning(IDS_MIDI_TRACK_CUT);
      }
    }
    SetOffset(state.m_nEnd);
  }
  return true;
}

bool CMidiFileReader::ReadTracks(int count) {
  if (!ReadTrackHeaders(count)) return false;
  // Each track's events are laid one after the other in storage of their
  // own, whatever the order the tracks take their turns in: making one is a
  // step of a pointer, and a measure's events lie together when they are
  // walked (played, drawn, removed with the model). The model holds the
  // blocks, which it may drop whole when it goes as the read left it.
  CMidiEventStorage::CRun storage(count, m_pMidi->ReadBlocks());
  for (CMidiTrack* track : m_Tracks) {
    TrackReadState* state = StateOf(track);
    state->m_pLane = storage.LaneAt(state->m_nLane);
  }
  // The tracks waiting for their turn, earliest time first. A track whose
  // next event is at the same time as others' goes before them when it
  // comes back (so it goes on reading at that time); at the start, ties keep
  // file order. A heap keeps each turn at a logarithm of the number of
  // tracks, however the tracks' times interleave. The track being read
  // stays at the heap's front and takes its new place there in one pass
  // when it comes back.
  //
  // A turn's time and order make one key, compared once: the time in the
  // high half, the order in the low, each a 32-bit signed value with its
  // sign bit flipped, so that unsigned order of keys is the order of
  // (time, order). A time waiting here is a delta time or a sum of them
  // kept within 32 bits (a sum past 2^31 - 1 ends its track), and each
  // comeback follows the read of at least one byte of a file shorter than
  // 2^31 bytes, so both halves fit.
  struct Turn {
    unsigned long long key;
    TrackReadState* state;
  };
  auto keyOf = [](long time, long order) {
    return (static_cast<unsigned long long>(static_cast<unsigned int>(time) ^ 0x80000000u) << 32) |
           (static_cast<unsigned int>(order) ^ 0x80000000u);
  };
  auto later = [](const Turn& a, const Turn& b) { return a.key > b.key; };
  std::vector<Turn> pending;
  long order = 0;
  for (CMidiTrack* track : m_Tracks) {
    TrackReadState* state = StateOf(track);
    if (state->m_nNext < state->m_nEnd) pending.push_back({keyOf(state->m_nTime, order++), state});
  }
  std::make_heap(pending.begin(), pending.end(), later);
  // A turn goes down to its place among the others from the free slot k.
  auto settleFrom = [&pending](size_t k, const Turn moving) __attribute__((always_inline)) {
    Turn* heap = pending.data();
    const size_t n = pending.size();
    for (size_t child = 2 * k + 1; child < n; child = 2 * k + 1) {
      if (child + 1 < n && heap[child + 1].key < heap[child].key) ++child;
      if (moving.key <= heap[child].key) break;
      heap[k] = heap[child];
      k = child;
    }
    heap[k] = moving;
  };
  long comeBack = 0;
  while (!pending.empty()) {
    TrackReadState* state = pending.front().state;
    // The earliest of the other tracks: one of the front's two children,
    // whose place is kept for the track's comeback.
    unsigned long long next = ~0ULL;
    size_t nextPlace = 0;
    if (pending.size() > 1) {
      next = pending[1].key;
      nextPlace = 1;
    }
    if (pending.size() > 2 && pending[2].key < next) {
      next = pending[2].key;
      nextPlace = 2;
    }
    bool drop = false;
    storage.SelectLane(state->m_pLane);
    // A track that comes back at a time no later than every waiting one's
    // would be taken again at once: it goes on reading.
    do {
      if (state->m_nTime < 0) {
        SetWarning(IDS_MIDI_TRACK_CUT);
        drop = true;
        break;
      }
      m_bHitTruncation = false;
      m_pCurrentState = state;
      if (!ReadTrackEvent(state->m_pTrack, state)) {
        if (!m_bHitTruncation) return false;
        // The file ends inside the event: the track ends before it.
        SetError(CString());
        SetWarning(IDS_MIDI_TRACK_CUT);
        drop = true;
        break;
      }
      drop = state->m_nNext >= state->m_nEnd || state->m_bEnded;
    } while (!drop && keyOf(state->m_nTime, comeBack - 1) < next);
    // Notes a dropped track left open stay open: a note-off of another
    // track may still end them.
    if (drop) {
      const Turn last = pending.back();
      pending.pop_back();
      if (!pending.empty()) settleFrom(0, last);
    } else {
      const Turn back = {keyOf(state->m_nTime, --comeBack), state};
      // The track read on while it came back before `next`, and every turn's
      // order is its own: it comes back after the earliest other track,
      // which takes the front, and goes on down from that track's place
      // without the front's two children compared again. (A track alone
      // reads on until it is dropped: a key is always below ~0.)
      if (nextPlace != 0 && back.key > next) {
        pending.front() = pending[nextPlace];
        settleFrom(nextPlace, back);
      } else {
        settleFrom(0, back);
      }
    }
  }
  // A track cut short leaves its message for the caller's warning.
  if (m_nWarning != 0) SetError(m_nWarning);
  return true;
}

bool CMidiFileReader::ReadQuantity(const TrackReadState* state, long& value) {
  int start = GetOffset();
  if (!ReadVariableLength(value) || GetOffset() > state->m_nEnd) {
    SetOffset(start);
    if (state->m_bTruncated) m_bHitTruncation = true;
    return false;
  }
  return true;
}

bool CMidiFileReader::ReadTrackEvent(CMidiTrack* track, TrackReadState* state) {
  if (state->m_nNext >= state->m_nEnd) return false;
  // The event's first byte lies within the chunk, so within the file
  // (0 <= m_nNext < m_nEnd <= the size): it is taken from the buffer as it
  // is. A status byte is taken, a data byte is left for the running status;
  // the cursor goes to the event's data in one step.
  int first = state->m_nNext;
  unsigned char status = GetData()[first];
  if ((status & 0x80) != 0) {
    ++first;
    if (status < 0xF0) state->m_nRunningStatus = status;
  } else {
    if (state->m_nRunningStatus == 0) {
      SetOffset(first + 1);
      SetError(IDS_MIDI_BAD_STATUS);
      return false;
    }
    status = state->m_nRunningStatus;
  }
  MoveCursorWithin(first);

  CMidiTrackEvent* event = nullptr;
  bool ok = false;
  if (status < 0xF0) {
    ok = ReadVoiceEvent(state->m_nTime, status, &event, state);
    if (ok) state->m_nChannel = status & 0x0F;
  } else if (status == 0xFF) {
    unsigned char type = 0;
    ok = ReadByte(type);
    if (!ok && state->m_bTruncated) m_bHitTruncation = true;
    ok = ok && ReadMetaEvent(state->m_nTime, type, &event, track);
  } else if (status == 0xF0 || status == 0xF7) {
    ok = ReadSysExEvent(state->m_nTime, status, &event, track);
  } else {
    SetError(IDS_MIDI_BAD_STATUS);
    return false;
  }
  if (!ok) return false;
  if (GetOffset() > state->m_nEnd) {
    // The event's data ran past its chunk into the next one: the read stops
    // at the event's first byte.
    SetOffset(state->m_nNext);
    SetError(IDS_MIDI_DATA_PAST_END);
    return false;
  }
  if (GetOffset() < state->m_nEnd && !state->m_bEnded) {
    long delta = 0;
    // Most delta times are a single byte (below 128 ticks): the byte at the
    // cursor lies within the chunk and is the whole quantity. (The buffer is
    // asked again: an event's read may have used it.)
    const unsigned char single = GetData()[GetOffset()];
    if (single < 0x80) {
      delta = single;
      MoveCursorWithin(GetOffset() + 1);
    } else if (!ReadQuantity(state, delta)) {
      if (!m_bHitTruncation) SetError(IDS_MIDI_DATA_PAST_END);
      return false;
    }
    // The sum passes 2^31 - 1: the time turns negative and the track ends
    // at its next turn.
    long long sum = static_cast<long long>(state->m_nTime) + delta;
    state->m_nTime = sum > INT_MAX ? -1 : static_cast<long>(sum);
  }
  state->m_nNext = GetOffset();
  return true;
}

CMidiInstrument* CMidiFileReader::MakeInstrument(unsigned char channel) {
  if (channel > 15) return nullptr;
  ChannelState& slot = m_Channels[channel];
  if (slot.m_pInstrument == nullptr) {
    CMidiInstrument* instrument = m_pMidi->CreateInstrument();
    if (instrument == nullptr) return nullptr;
    instrument->SetDevice(0);
    instrument->SetChannel(channel);
    instrument->SetTransposition(0);
    instrument->SetLock(true);
    instrument->SetPercussion(channel == 9);
    slot.m_pInstrument = instrument;
  }
  return slot.m_pInstrument;
}

bool CMidiFileReader::ReadVoiceEvent(long time, unsigned char status, CMidiTrackEvent** out, TrackReadState* state) {
  *out = nullptr;
  unsigned char channel = status & 0x0F;
  CMidiEvent* event = nullptr;
  // The kinds the read treats apart are kept as made, without a cast.
  CMidiProgramChange* program = nullptr;
  CMidiControlEvent* control = nullptr;
  CMidiPitchBend* bend = nullptr;
  if ((status & 0xF0) <= 0x90 && PeekByte(1) >= 0 &&
      ((status & 0xF0) == 0x80 || PeekByte(1) == 0))
    return ReadNoteOff(time, status);
  switch (status & 0xF0) {
    case 0x80:
    case 0x90:
      event = new CMidiNote(m_pMidi->GenID(), status & 0xF0);
      break;
    case 0xA0:
      event = new CMidiKeyPressure(m_pMidi->GenID());
      break;
    case 0xB0:
      event = control = new CMidiControlEvent(m_pMidi->GenID());
      break;
    case 0xC0:
      event = program = new CMidiProgramChange(m_pMidi->GenID());
      break;
    case 0xD0:
      event = new CMidiChannelPressure(m_pMidi->GenID());
      break;
    default:
      event = bend = new CMidiPitchBend(m_pMidi->GenID());
      break;
  }
  CMidiInstrument* instrument = GetInstrument(channel);
  if (instrument != nullptr && !instrument->HasSpecialInstrument()) instrument->SetBasicInstrument(0);
  event->TakeInstrumentAsRead(instrument);
  // A bend, a third of a dense file's events, takes its two data bytes
  // straight from the buffer: what its Read does (a short event, fewer than
  // two bytes left, fails and consumes nothing) without the call.
  bool read = false;
  if (bend != nullptr) {
    read = GetRemaining() >= 2;
    if (read) {
      const unsigned char* bytes = GetData() + GetOffset();
      bend->SetBend(CMidiPitchBend::BendFromBytes(bytes[0], bytes[1]));
      MoveCursorWithin(GetOffset() + 2);
    }
  } else {
    read = event->Read(this);
  }
  if (!read) {
    delete event;
    if (m_pCurrentState != nullptr && m_pCurrentState->m_bTruncated) m_bHitTruncation = true;
    return false;
  }
  ChannelState& slot = m_Channels[channel];

  if (program != nullptr) {
    unsigned char value = program->GetInstrumentType();
    if (instrument != nullptr && instrument->GetStoredBasicInstrument() != value) {
      slot.m_pInstrument = nullptr;
      instrument = GetInstrument(channel);
      event->SetInstrument(instrument);
    }
    if (instrument != nullptr) instrument->SetBasicInstrument(value);
    program->SetDefault(true);
  }

  if (event->GetStatus() == 0x80) {
    auto* off = static_cast<CMidiNote*>(event);
    std::vector<CMidiNote*>& open = slot.m_OpenNotes[static_cast<size_t>(off->GetPitch())];
    if (!open.empty()) {
      CMidiNote* note = open.back();
      open.pop_back();
      CMidiTrack* own = note->GetTrack();
      if (TrackReadState* owner = StateOf(own)) --owner->m_nOpenNotes;
      note->SetOffVelocity(off->GetVelocity(MIDI_TIME_PLAYED), false);
      // The note is split at the bar lines of its own track, whichever
      // track the note-off came from.
      ReleaseNote(note, time, own);
    }
    delete event;
    return true;
  }

  if (control != nullptr) {
    int number = control->GetControllerNumber();
    if (control->IsMSB()) {
      slot.m_PendingMSB[static_cast<size_t>(number)] = control;
    } else if (number < 64) {
      CMidiControlEvent*& msb = slot.m_PendingMSB[static_cast<size_t>(number - 32)];
      if (msb != nullptr && msb->GetAbsTime() == time) {
        msb->SetLSBValue(static_cast<unsigned char>(control->GetValue() & 0x7F));
        msb = nullptr;
        delete event;
        return true;
      }
    }
  }

  if (!AddChannelEvent(time, state, event)) {
    if (control != nullptr && control->IsMSB())
      slot.m_PendingMSB[static_cast<size_t>(control->GetControllerNumber())] = nullptr;
    delete event;
    return true;
  }
  *out = event;
  if (event->GetStatus() == 0x90) {
    auto* note = static_cast<CMidiNote*>(event);
    slot.m_OpenNotes[static_cast<size_t>(note->GetPitch())].push_back(note);
    ++state->m_nOpenNotes;
  }
  return true;
}

bool CMidiFileReader::ReadNoteOff(long time, unsigned char status) {
  unsigned char bytes[2];
  if (!ReadBytes(2, bytes)) return false;
  // The identifier and the channel's instrument are taken as for any other
  // event, so that the events after it get the same identifiers and the
  // channel its instrument whether or not a note is ended.
  m_pMidi->GenID();
  const unsigned char channel = status & 0x0F;
  CMidiInstrument* instrument = GetInstrument(channel);
  if (instrument != nullptr) {
    if (!instrument->HasSpecialInstrument()) instrument->SetBasicInstrument(0);
    // An instrument no event used yet reports its assignment changed, as
    // it did when a passing event took and released it.
    const bool noteOn = (status & 0xF0) == 0x90;
    if (instrument->GetUseCount() == 0 || (noteOn && instrument->GetNoteUseCount() == 0))
      instrument->SetAssignmentChanged(true);
  }
  // A release without velocity (a note-on of velocity 0 among them) ends
  // its note with the middle velocity.
  const int velocity = bytes[1] == 0 ? 64 : CMidiNote::ClampVelocity(bytes[1]);
  ChannelState& slot = m_Channels[channel];
  std::vector<CMidiNote*>& open = slot.m_OpenNotes[static_cast<size_t>(CMidiNote::ClampPitch(bytes[0]))];
  if (open.empty()) return true;
  CMidiNote* note = open.back();
  open.pop_back();
  CMidiTrack* own = note->GetTrack();
  if (TrackReadState* owner = StateOf(own)) --owner->m_nOpenNotes;
  note->SetOffVelocity(velocity, false);
  // The note is split at the bar lines of its own track, whichever track the
  // note-off came from.
  ReleaseNote(note, time, own);
  return true;
}

bool CMidiFileReader::SkipRest(int dataStart, long length) {
  long consumed = GetOffset() - dataStart;
  long rest = length - consumed;
  if (rest <= 0) return true;
  if (rest > GetRemaining()) {
    if (m_pCurrentState != nullptr && m_pCurrentState->m_bTruncated) m_bHitTruncation = true;
    SetError(IDS_MIDI_DATA_PAST_END);
    return false;
  }
  SetOffset(GetOffset() + static_cast<int>(rest));
  return true;
}

bool CMidiFileReader::ReadMetaEvent(long time, unsigned char type, CMidiTrackEvent** out, CMidiTrack* track) {
  *out = nullptr;
  long length = 0;
  if (!ReadVariableLength(length) || length < 0 || length > INT_MAX) {
    if (m_pCurrentState != nullptr && m_pCurrentState->m_bTruncated) m_bHitTruncation = true;
    SetError(IDS_MIDI_DATA_PAST_END);
    return false;
  }
  int dataStart = GetOffset();
  if (length > GetRemaining()) return SkipRest(dataStart, length);
  TrackReadState* state = StateOf(track);

  if (type == CMidiMetaEOT::kMetaType) {
    // The end of the track makes the bars up to it within the bars a part
    // may have; an end further on goes to the end of the last bar (text
    // 319), so that one huge delta time cannot make millions of bars.
    if (GetMeasureForTime(time > 0 ? time - 1 : 0, track) == nullptr) {
      CMidiSystem* last = track->GetPart()->GetLastSystem();
      time = last->GetStartTime() + last->GetMeasureDuration();
    }
    CloseOpenNotes(track, time);
    track->SetEOT(time);
    if (state != nullptr) state->m_bEnded = true;
    return SkipRest(dataStart, length);
  }
  // A meter without beats has no bar length (the event itself refuses a
  // denominator that is no note value).
  if (type == CMidiTimeSignature::kMetaType && length >= 4 && PeekByte() == 0) {
    SetError(IDS_MIDI_NO_BEATS);
    return false;
  }

  CMidiMetaEvent* event = CMidiMetaEvent::CreateMetaEvent(m_pMidi->GenID(), type);
  const bool placed = AddEventLogic(time, track, event);
  ++m_nBarsVersion;
  if (!placed) {
    delete event;
    return SkipRest(dataStart, length);
  }
  // The first name of an instrument names it; a later one on its channel
  // keeps its own text rather than renaming it under the first.
  if (auto* name = dynamic_cast<CMidiInstrumentNameText*>(event);
      name != nullptr && state != nullptr && state->m_nChannel < 16) {
    CMidiInstrument* instrument = GetInstrument(state->m_nChannel);
    if (m_NamedInstruments.insert(instrument).second) name->SetInstrument(instrument);
  }
  if (length > 0 && !event->Read(static_cast<int>(length), this)) {
    event->RemoveSelf();
    if (GetError().IsEmpty()) SetError(IDS_MIDI_DATA_PAST_END);
    return false;
  }
  if (type == CMidiMetaNumber::kChannelPrefix && state != nullptr)
    state->m_nChannel = static_cast<unsigned char>(static_cast<CMidiMetaNumber*>(event)->GetValue());
  *out = event;
  return SkipRest(dataStart, length);
}

bool CMidiFileReader::ReadSysExEvent(long time, unsigned char status, CMidiTrackEvent** out, CMidiTrack* track) {
  *out = nullptr;
  long length = 0;
  if (!ReadVariableLength(length) || length < 0 || length > INT_MAX) {
    if (m_pCurrentState != nullptr && m_pCurrentState->m_bTruncated) m_bHitTruncation = true;
    SetError(IDS_MIDI_DATA_PAST_END);
    return false;
  }
  int dataStart = GetOffset();
  if (length > GetRemaining()) return SkipRest(dataStart, length);
  if (length > MIDI_CHUNK_MAX_DATA) {
    // More than a score's MIDI chunk can hold: the message is left out
    // whole rather than cut short, and the read says so.
    SetWarning(IDS_MIDI_SYSEX_TOO_LONG);
    return SkipRest(dataStart, length);
  }
  CMidiSysExEvent* event = status == 0xF0 ? new CMidiSysExEvent(m_pMidi->GenID())
                                          : new CMidiSysCommon(m_pMidi->GenID(), 0);
  if (!AddEventLogic(time, track, event)) {
    delete event;
    return SkipRest(dataStart, length);
  }
  if (!event->Read(static_cast<int>(length), this)) {
    event->RemoveSelf();
    SetError(IDS_MIDI_DATA_PAST_END);
    return false;
  }
  *out = event;
  return SkipRest(dataStart, length);
}

// Apart from the kept bar's test, so that the test costs its caller no more
// than itself.
[[gnu::noinline]] CMidiMeasure* CMidiFileReader::GetMeasureForTimeElsewhere(long time, CMidiTrack* track,
                                                                           TrackReadState* state) {
  CMidiMeasure* measure = FindMeasureForTime(time, track, state);
  if (state != nullptr) {
    state->m_pCurrentMeasure = measure;
    if (measure != nullptr) {
      CMidiSystem* bar = measure->GetSystem();
      state->m_nBarStart = bar->GetStartTime();
      state->m_nBarEnd = bar->GetStartTime() + bar->GetMeasureDuration();
      state->m_nBarsSeen = m_nBarsVersion;
    }
  }
  return measure;
}

CMidiMeasure* CMidiFileReader::FindMeasureForTime(long time, CMidiTrack* track, TrackReadState* state) {
  CMidiPart* part = track->GetPart();
  CMidiSystem* bar = state != nullptr && state->m_pCurrentBar != nullptr ? state->m_pCurrentBar : part->GetFirstSystem();
  if (bar != nullptr && bar->GetPart() != part) bar = part->GetFirstSystem();
  // The bar of the track's last event: its length is asked once.
  if (bar != nullptr && time >= bar->GetStartTime() && time < bar->GetStartTime() + bar->GetMeasureDuration()) {
    if (state != nullptr) state->m_pCurrentBar = bar;
    return bar->GetMeasureByTrack(track);
  }
  // A track's times never decrease, except that notes end at earlier bars'
  // times than the track's own latest event: walk back when needed.
  while (bar != nullptr && time < bar->GetStartTime() && bar->GetPrevSystem() != nullptr) bar = bar->GetPrevSystem();
  while (bar != nullptr && time >= bar->GetStartTime() + bar->GetMeasureDuration()) {
    CMidiSystem* next = bar->GetNextSystem();
    if (next == nullptr) break;
    bar = next;
  }
  while (bar == nullptr || time >= bar->GetStartTime() + bar->GetMeasureDuration()) {
    // A part's first bar is always made: its tracks' ends stand in it.
    const long measures = part->GetNumTracks(false);
    if (part->GetNumSystems() >= kMaxBars ||
        (part->GetNumSystems() > 0 && m_nMeasures + measures > kMaxMeasures)) {
      SetWarning(IDS_MIDI_TOO_MANY_BARS);
      // The track goes on from the last bar: every note that ends past the
      // limit would otherwise walk all the bars again.
      if (state != nullptr && bar != nullptr) state->m_pCurrentBar = bar;
      return nullptr;
    }
    CMidiSystem* previous = part->GetLastSystem();
    bar = part->AppendNewSystem(true);
    m_nMeasures += measures;
    if (previous != nullptr) bar->SetSignature(previous->GetSignature());
  }
  if (state != nullptr) state->m_pCurrentBar = bar;
  return bar->GetMeasureByTrack(track);
}

CMidiMeasure* CMidiFileReader::MeasureOrTrackEnd(long time, CMidiTrack* track) {
  CMidiMeasure* measure = GetMeasureForTime(time, track);
  if (measure == nullptr) {
    // Past the last bar a part may have: the track ends here.
    TrackReadState* state = StateOf(track);
    if (state != nullptr && !state->m_bEnded) {
      state->m_bEnded = true;
      CloseOpenNotes(track, time);
    }
  }
  return measure;
}

bool CMidiFileReader::AddEvent(long time, CMidiTrack* track, CMidiTrackEvent* event) {
  CMidiMeasure* measure = MeasureOrTrackEnd(time, track);
  if (measure == nullptr) return false;
  long offset = time - measure->GetSystem()->GetStartTime();
  event->SetTimes(offset, offset);
  measure->InsertEvent(event);
  return true;
}

bool CMidiFileReader::AddChannelEvent(long time, TrackReadState* state, CMidiEvent* event) {
  CMidiTrack* track = state->m_pTrack;
  // In the bar the track keeps, the bar's start is kept with it (it is the
  // start its bar gave when it was kept, good while no meta event came
  // since), so that the bar is not asked for it.
  CMidiMeasure* measure = KeptMeasure(state, time);
  long start = 0;
  if (measure != nullptr) {
    start = state->m_nBarStart;
  } else {
    measure = MeasureOrTrackEnd(time, track);
    if (measure == nullptr) return false;
    start = measure->GetSystem()->GetStartTime();
  }
  const long offset = time - start;
  if (event->GetStatus() == 0x90) {
    // A note enters with its end event.
    if (!static_cast<CMidiNote*>(event)->EnterMeasureAsRead(measure, offset, m_pMidi)) {
      event->SetTimes(offset, offset);
      measure->InsertEvent(event);
    }
    return true;
  }
  // Key and channel pressures, controllers, program changes and pitch bends
  // take their times and enter a measure as every track event does.
  event->CMidiTrackEvent::SetTime(offset);
  event->CMidiTrackEvent::SetDisplayTime(offset);
  // A pitch bend, most of a read's events, and a controller are listed and
  // counted directly at the back, where nearly all of them go.
  if (event->GetStatus() == 0xE0 && measure->ListReadBendAtBack(static_cast<CMidiPitchBend*>(event))) return true;
  if (event->GetStatus() == 0xB0 && measure->ListReadControlAtBack(static_cast<CMidiControlEvent*>(event)))
    return true;
  event->CMidiTrackEvent::InsertSelfToMeasure(measure);
  return true;
}

bool CMidiFileReader::AddEventLogic(long time, CMidiTrack* track, CMidiTrackEvent* event) {
  if (event->GetStatus() == 0xFF && event->GetEventSubType() == CMidiTimeSignature::kMetaType) {
    CMidiMeasure* measure = GetMeasureForTime(time, track);
    if (measure == nullptr) return false;
    CMidiSystem* bar = measure->GetSystem();
    long offset = time - bar->GetStartTime();
    long start = offset > bar->GetMeasureDuration() / 2 ? bar->GetStartTime() + bar->GetMeasureDuration()
                                                        : bar->GetStartTime();
    return AddEvent(start, track, event);
  }
  return AddEvent(time, track, event);
}

void CMidiFileReader::SetDuration(CMidiNote* note, long duration, CMidiTrack* track) {
  if (track == nullptr) return;
  if (duration < 0) duration = 0;
  // The bars up to the note's end; past the last bar a part may have the
  // note ends where its bars end.
  // Bars are only appended here, so the note's start stays where it is.
  const long start = note->GetAbsTime();
  long end = start + duration;
  CMidiMeasure* endMeasure = GetMeasureForTime(end, track);
  if (endMeasure == nullptr) {
    CMidiSystem* last = track->GetPart()->GetLastSystem();
    duration = last->GetStartTime() + last->GetMeasureDuration() - start;
    end = start + duration;
  }
  // Every bar line the note crosses makes one more tied note. The read
  // makes at most as many of them as kMaxBars plus the file's bytes: a note
  // that would pass that ends at the bar line where the allowance ran out
  // (text 319), so that a few bytes of unreleased notes cannot fill every
  // bar with a tied note each. A note that ends in its own measure (most
  // do) crosses none, and its bar's length is not asked again.
  CMidiMeasure* own = note->GetMeasure();
  CMidiSystem* bar = own == nullptr || own == endMeasure ? nullptr : own->GetSystem();
  const long allowance = kMaxBars + static_cast<long>(GetSize());
  while (bar != nullptr && end > bar->GetStartTime() + bar->GetMeasureDuration()) {
    if (m_nTiedNotes >= allowance) {
      SetWarning(IDS_MIDI_TOO_MANY_BARS);
      duration = bar->GetStartTime() + bar->GetMeasureDuration() - start;
      break;
    }
    ++m_nTiedNotes;
    bar = bar->GetNextSystem();
  }
  TrackReadState* state = StateOf(track);
  CMidiSystem* keep = state == nullptr ? nullptr : state->m_pCurrentBar;
  track->SetNoteLength(note, duration);
  if (state != nullptr && keep != nullptr && keep != state->m_pCurrentBar) {
    state->m_pCurrentBar = keep;
    state->m_pCurrentMeasure = nullptr;
  }
}

void CMidiFileReader::ReleaseNote(CMidiNote* note, long time, CMidiTrack* track) {
  if (track == nullptr) return;
  // Most notes end in their own bar, the one their track's reading stands
  // in: the times the track keeps for it (good while no meta event came
  // since) give the note's start and tell that its end lies before the
  // bar's end, so that the note crosses no bar line and its end event only
  // moves, without the bar asked again (the track checks that the note
  // takes no other path of SetNoteLength).
  const TrackReadState* state = StateOf(track);
  if (state != nullptr && state->m_pCurrentMeasure != nullptr && state->m_pCurrentMeasure == note->GetMeasure() &&
      state->m_nBarsSeen == m_nBarsVersion) {
    const long start = state->m_nBarStart + note->GetTime(MIDI_TIME_PLAYED);
    const long duration = std::max(time - start, 0L);
    if (start + duration < state->m_nBarEnd && track->SetLengthWithinBar(note, duration)) return;
    SetDuration(note, duration, track);
    return;
  }
  SetDuration(note, time - note->GetAbsTime(), track);
}

void CMidiFileReader::CloseOpenNotes(CMidiTrack* track, long time) {
  // Only a track with notes open looks through the open notes.
  TrackReadState* state = StateOf(track);
  if (state != nullptr && state->m_nOpenNotes == 0) return;
  for (ChannelState& channel : m_Channels) {
    for (std::vector<CMidiNote*>& open : channel.m_OpenNotes) {
      for (auto it = open.begin(); it != open.end();) {
        CMidiNote* note = *it;
        if (note->GetTrack() != track) {
          ++it;
          continue;
        }
        it = open.erase(it);
        if (state != nullptr) --state->m_nOpenNotes;
        note->SetOffVelocity(note->GetVelocity(MIDI_TIME_PLAYED), false);
        ReleaseNote(note, time, track);
      }
    }
  }
}

void CMidiFileReader::SetWarning(unsigned int id) {
  if (m_nWarning == 0) m_nWarning = id;
}

CMidiFileReader::TrackReadState* CMidiFileReader::FindStateOf(CMidiTrack* track) {
  auto it = m_TrackStates.find(track);
  return it == m_TrackStates.end() ? nullptr : &it->second;
}
