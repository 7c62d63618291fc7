/*
 * Builds the file image back to front. The track chunks are laid down first, behind a gap for the
 * headers, and the chunk lengths, the MThd header and the optional RIFF header are filled in once
 * their values are known. Each event passes from an iterator through TakeEvent, which drops the
 * continuing notes of ties, and WriteInOrder, which settles notes of no length, to
 * WriteTrackEvent, which adds the delta time. The entries of m_TrackStates carry each chunk's
 * place and length from the event writing to the header writing, so the steps of Write cannot
 * change places.
 */
#include "midi/smf/CMidiFileWriter.h"

#include <algorithm>

#include "midi/model/CMidi.h"
#include "midi/model/CMidiDurationEndEvent.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiMetaEOT.h"
#include "midi/model/CMidiMetaEvent.h"
#include "midi/model/CMidiMetaKeySignature.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiSystem.h"
#include "midi/model/CMidiTempo.h"
#include "midi/model/CMidiTimeSignature.h"
#include "midi/model/CMidiTrack.h"
#include "playback/iterators/CMidiFlatIterator.h"
#include "playback/iterators/CMidiTrackIterator.h"

namespace {

const unsigned int IDS_MIDI_SAVE_FAILED = 320;
// "RIFF", its size, "RMID", "data" and its size: five fields of 4 bytes.
const long kRmidHeaderBytes = 20;
// "MThd", its size and three 16-bit words: 4 + 4 + 6 bytes.
const long kHeaderChunkBytes = 14;

// A null part or a negative index counts as part 0, so the result can serve as a slot number.
int PartIndex(CMidiPart* part) { return part == nullptr ? 0 : std::max(part->GetIndex(), 0); }

}  // namespace

CMidiFileWriter::CMidiFileWriter(CMidi* midi)
    : CMidiFileHelper(CString()), m_pMidi(midi), m_TimeType(MIDI_TIME_PLAYED), m_nHeaderOffset(0), m_nTrackBytes(0) {}

bool CMidiFileWriter::WriteToMIDIFile(MidiTimeType type, const CString& path) { return Write(type, path, false); }

bool CMidiFileWriter::WriteToRMIFile(MidiTimeType type, const CString& path) { return Write(type, path, true); }

// Clears what an earlier save left, so one writer can save several times.
bool CMidiFileWriter::Write(MidiTimeType type, const CString& path, bool rmid) {
  SetError(CString());
  m_nHeaderOffset = rmid ? kRmidHeaderBytes : 0;
  m_nTrackBytes = 0;
  m_TimeType = type;
  SetPath(path);
  m_TrackStates.clear();
  m_WaitingEnds.clear();
  m_SoundingSilent.clear();
  // The headers need the chunk count and byte total that WriteMidi gathers, and saving comes last,
  // once the headers are in the image. The first step that fails stops the rest.
  bool ok = WriteMidi() && WriteMidiHeader() && (!rmid || WriteRMIHeader()) && SaveFile(true);
  if (!ok) SetError(IDS_MIDI_SAVE_FAILED);
  return ok;
}

// Starts writing behind the header gap: at byte 14 for a plain file, at 34 for an RMID file. A
// save in display time sorts the model for the walk and sorts it back to played time even when the
// writing failed.
bool CMidiFileWriter::WriteMidi() {
  SetOffset(0);
  if (!Realloc(static_cast<int>(std::max(m_nHeaderOffset + kHeaderChunkBytes, 1024L)))) return false;
  SetOffset(static_cast<int>(m_nHeaderOffset + kHeaderChunkBytes));
  if (m_TimeType == MIDI_TIME_DISPLAY) m_pMidi->SortByTime(MIDI_TIME_DISPLAY);
  bool ok = m_pMidi->IsSplitDone() ? WriteAllTracks() : WriteMidi0();
  if (m_TimeType == MIDI_TIME_DISPLAY) m_pMidi->SortByTime(MIDI_TIME_PLAYED);
  // The final size comes from the counted bytes, not from the cursor, which WriteTrackHeaders has
  // moved back into the chunk headers.
  if (ok) ok = Realloc(static_cast<int>(m_nHeaderOffset + kHeaderChunkBytes + m_nTrackBytes));
  return ok;
}

// Without a tempo track the list is empty. The test against tempo keeps the first track from being
// listed twice when the walk meets it again.
std::vector<CMidiTrack*> CMidiFileWriter::CollectTracks() const {
  std::vector<CMidiTrack*> tracks;
  CMidiTrack* tempo = m_pMidi->GetTempoTrack();
  if (tempo == nullptr) return tracks;
  tracks.push_back(tempo);
  for (CMidiTrack* track = m_pMidi->GetNextTrack(nullptr); track != nullptr; track = m_pMidi->GetNextTrack(track))
    if (!track->IsTempoTrack() || (track != tempo && HoldsMoreThanTheTempoMap(track))) tracks.push_back(track);
  return tracks;
}

bool CMidiFileWriter::HoldsMoreThanTheTempoMap(const CMidiTrack* track) {
  for (CMidiTrackEvent* event = track->GetNextEvent(nullptr); event != nullptr; event = track->GetNextEvent(event)) {
    auto* meta = dynamic_cast<CMidiMetaEvent*>(event);
    if (meta == nullptr) return true;
    switch (meta->GetMetaType()) {
      case CMidiTempo::kMetaType:
      case CMidiTimeSignature::kMetaType:
      case CMidiMetaKeySignature::kMetaType:
      case CMidiMetaEOT::kMetaType:
        break;
      default:
        return true;
    }
  }
  return false;
}

bool CMidiFileWriter::WriteAllTracks() {
  std::vector<CMidiTrack*> tracks = CollectTracks();
  for (size_t i = 0; i < tracks.size(); ++i)
    if (!WriteTrack(static_cast<int>(i), tracks[i])) return false;
  return WriteTrackHeaders();
}

// Notes the offset before the 8 placeholder bytes, since WriteTrackHeaders returns there to
// overwrite them. Answers -1 on failure.
int CMidiFileWriter::BeginChunk() {
  TrackWriteState state;
  state.m_nOffset = static_cast<unsigned long>(GetOffset());
  m_TrackStates.push_back(state);
  // Room for the chunk header, filled in at the end.
  static const unsigned char kHeader[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  if (!SpaceAfterPointer(1024) || !WriteBytes(8, kHeader)) return -1;
  return static_cast<int>(m_TrackStates.size()) - 1;
}

// The first end written takes up the time since the last event; the others follow with delta 0. A
// chain without an end event is just dropped from the list.
bool CMidiFileWriter::CloseTies(int index, std::list<CMidiNote*>& ties, long time) {
  for (CMidiNote* first : ties) {
    CMidiDurationEndEvent* end = first->GetTiedEnd();
    if (end != nullptr && !WriteTrackEvent(index, end, time)) return false;
  }
  ties.clear();
  return true;
}

// Chains are listed by their first note, whichever note of the chain started sounding. For a tie
// from bar 2 into bar 3, playing 1 2 3 skips the note in bar 3, but playing 1 2 1 3 writes it
// anew, because the bar played before it is bar 1. An end event takes its chain off the list, so
// that CloseTies does not end it again.
bool CMidiFileWriter::TakeEvent(CMidiTrackEvent* event, const CMidiTrackIterator* front, std::list<CMidiNote*>& ties) {
  if (auto* note = dynamic_cast<CMidiNote*>(event)) {
    CMidiNote* previous = note->GetPrevTiedNote();
    if (previous != nullptr && previous->GetMeasure() != nullptr) {
      // The chain sounds on from this bar or the bar played just before.
      CMidiMeasure* measure = previous->GetMeasure();
      if (measure == note->GetMeasure() || (front != nullptr && measure->GetSystem() == front->GetPrevSystem()))
        return false;
    }
    ties.push_back(note->GetFirstTiedNote());
    return true;
  }
  if (auto* end = dynamic_cast<CMidiDurationEndEvent*>(event)) {
    if (auto* note = dynamic_cast<CMidiNote*>(end->GetMainDurationEvent())) ties.remove(note->GetFirstTiedNote());
  }
  return true;
}

// The chunk index comes from BeginChunk, not from the caller. A step of the iterator without an
// event closes the open ties at that time.
bool CMidiFileWriter::WriteTrack(int, CMidiTrack* track) {
  int index = BeginChunk();
  if (index < 0) return false;
  if (m_OpenTies.empty()) m_OpenTies.resize(1);
  std::list<CMidiNote*>& ties = m_OpenTies[0];
  ties.clear();
  CMidiPart* part = track->GetPart();
  CMidiTrackIterator it(true, track, part == nullptr ? nullptr : part->GetPlaybackOrder(), true);
  it.Reset(m_TimeType, -1);
  while (it.MoveNext()) {
    CMidiTrackEvent* event = it.GetLocation().GetEvent();
    long time = it.GetCurrentAbsTime(m_TimeType);
    if (event == nullptr) {
      if (!CloseTies(index, ties, time)) return false;
      continue;
    }
    if (!event->IsEventVisible(m_TimeType)) continue;
    if (!TakeEvent(event, &it, ties)) continue;
    if (!WriteInOrder(index, event, time)) return false;
  }
  // m_nLength counts event data only; the 8 bytes are the chunk's header.
  m_nTrackBytes += static_cast<long>(m_TrackStates[static_cast<size_t>(index)].m_nLength) + 8;
  return true;
}

bool CMidiFileWriter::WriteMidi0() {
  std::vector<CMidiTrack*> tracks = CollectTracks();
  int index = BeginChunk();
  if (index < 0) return false;
  // One list per part, so that a step without an event closes only the ties of its own part. There
  // is at least one list, which keeps the slot clamp below from going under 0.
  m_OpenTies.assign(static_cast<size_t>(std::max(m_pMidi->GetNumParts(), 1)), std::list<CMidiNote*>());
  CMidiFlatIterator it(true, tracks, true);
  it.Reset(m_TimeType, -1);
  CMidiTrackEvent* eot = nullptr;
  long eotTime = 0;
  while (it.MoveNext()) {
    const CMidiLocation& location = it.GetLocation();
    CMidiTrackEvent* event = location.GetEvent();
    long time = it.GetCurrentAbsTime(m_TimeType);
    size_t slot = std::min(static_cast<size_t>(PartIndex(location.GetPart())), m_OpenTies.size() - 1);
    if (event == nullptr) {
      if (!CloseTies(index, m_OpenTies[slot], time)) return false;
      continue;
    }
    if (!event->IsEventVisible(m_TimeType)) continue;
    if (dynamic_cast<CMidiMetaEOT*>(event) != nullptr) {
      // One end of track, after everything else.
      eot = event;
      eotTime = time;
      continue;
    }
    if (!TakeEvent(event, it.Front(), m_OpenTies[slot])) continue;
    if (!WriteInOrder(index, event, time)) return false;
  }
  TrackWriteState& state = m_TrackStates[static_cast<size_t>(index)];
  // With an end of track at 960 and a last event at 1000, the end is written at 1000.
  if (eot != nullptr && !WriteTrackEvent(index, eot, std::max(eotTime, state.m_nLastTime))) return false;
  m_nTrackBytes += static_cast<long>(m_TrackStates[static_cast<size_t>(index)].m_nLength) + 8;
  return WriteTrackHeaders();
}

// Handles both orders in which a note of no length and its end can arrive. End first: it is kept
// in m_WaitingEnds and written right after the note, with delta 0. Note first: m_SoundingSilent
// remembers it, so that its end is written at once instead of waiting for a note already past.
bool CMidiFileWriter::WriteInOrder(int index, CMidiTrackEvent* event, long time) {
  if (auto* end = dynamic_cast<CMidiDurationEndEvent*>(event)) {
    auto* note = dynamic_cast<CMidiNote*>(end->GetMainDurationEvent());
    if (note != nullptr) note = note->GetFirstTiedNote();
    if (note != nullptr && note->GetTotalDuration(m_TimeType) == 0 && !m_SoundingSilent.count(note)) {
      // The end of a note of no length, met before the note: it waits for
      // the note, which comes at the same time.
      m_WaitingEnds[note] = end;
      return true;
    }
    if (note != nullptr) m_SoundingSilent.erase(note);
    return WriteTrackEvent(index, event, time);
  }
  if (!WriteTrackEvent(index, event, time)) return false;
  auto* note = dynamic_cast<CMidiNote*>(event);
  if (note == nullptr || note->GetTotalDuration(m_TimeType) != 0) return true;
  auto waiting = m_WaitingEnds.find(note);
  if (waiting == m_WaitingEnds.end()) {
    m_SoundingSilent.insert(note);
    return true;
  }
  CMidiTrackEvent* end = waiting->second;
  m_WaitingEnds.erase(waiting);
  return WriteTrackEvent(index, end, time);
}

// An event not visible in the time type counts as success and leaves m_nLastTime alone, so the
// next delta still spans the whole gap: from 480 to 600 it is 120.
bool CMidiFileWriter::WriteTrackEvent(int index, CMidiTrackEvent* event, long time) {
  if (index < 0 || index >= static_cast<int>(m_TrackStates.size()) || event == nullptr) return false;
  if (!event->IsEventVisible(m_TimeType)) return true;
  TrackWriteState& state = m_TrackStates[static_cast<size_t>(index)];
  int start = GetOffset();
  long delta = std::max(time - state.m_nLastTime, 0L);
  if (!WriteVariableLength(delta) || !event->Write(this, m_TimeType)) return false;
  state.m_nLastTime = time;
  state.m_nStatus = static_cast<unsigned char>(event->GetStatus(event->GetNumMessages()));
  // Counts the delta time's bytes along with the event's, as the chunk length must.
  state.m_nLength += static_cast<unsigned long>(GetOffset() - start);
  return true;
}

// Runs after the last event is written, because it moves the cursor away from the end of the data.
bool CMidiFileWriter::WriteTrackHeaders() {
  for (const TrackWriteState& state : m_TrackStates) {
    if (!SetOffset(static_cast<int>(state.m_nOffset)) || !WriteDWORDAsMotorola(kChunkMTrk) ||
        !WriteDWORDAsMotorola(state.m_nLength))
      return false;
  }
  return true;
}

bool CMidiFileWriter::WriteMidiHeader() {
  return SetOffset(static_cast<int>(m_nHeaderOffset)) && WriteDWORDAsMotorola(kChunkMThd) && WriteDWORDAsMotorola(6) &&
         WriteWORDAsMotorola(m_pMidi->IsSplitDone() ? 1 : 0) &&
         WriteWORDAsMotorola(static_cast<unsigned short>(m_TrackStates.size())) &&
         WriteWORDAsMotorola(static_cast<unsigned short>(m_pMidi->GetDivision() & 0xFFFF));
}

// RIFF sizes are little-endian and leave out their own 8-byte header. The outer one adds 4 for
// "RMID", 8 for the data chunk's header and 14 for MThd: 100 track bytes give 126 and 114, in a
// file of 134 bytes.
bool CMidiFileWriter::WriteRMIHeader() {
  static const unsigned long kRIFF = 0x52494646, kRMID = 0x524D4944, kData = 0x64617461;
  return SetOffset(0) && WriteDWORDAsMotorola(kRIFF) &&
         WriteDWORDAsIntel(static_cast<unsigned long>(m_nTrackBytes + 26)) && WriteDWORDAsMotorola(kRMID) &&
         WriteDWORDAsMotorola(kData) && WriteDWORDAsIntel(static_cast<unsigned long>(m_nTrackBytes + 14));
}
