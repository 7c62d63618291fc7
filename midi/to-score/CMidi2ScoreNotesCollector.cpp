/*
 * Gives the notes of a measure their voices in two passes. In the first, each note is filed by
 * start time and then by end time, and a chord claims a voice from the caller's CMidiVoicesInfo
 * when its first note arrives. In the second, note starts and ends are counted into time slices,
 * SumUpNotes turns the counts into totals, and SplitVoices moves notes into voices that those
 * totals show as silent. The order matters: the slices read the voices set by the first pass, and
 * SplitVoices reads the free voices that SumUpNotes works out.
 */
#include "midi/to-score/CMidi2ScoreNotesCollector.h"

#include "midi/model/CMidiDurationEndEvent.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiNote.h"
#include "midi/to-score/CMidi2Score.h"

namespace {

bool IsVoice(int voice) { return voice >= 0 && voice < 4; }

}  // namespace

// Time slices.

void CMidiVoicesTimeInfo::AddNoteToVoice(int voice) {
  // A note that found no free voice carries -1 and is left out of the counts, which also keeps the
  // array index in range.
  if (!IsVoice(voice)) return;
  ++m_nNotes;
  ++m_nVoiceNotes[voice];
}

void CMidiVoicesTimeInfo::RemNoteFromVoice(int voice) {
  if (!IsVoice(voice)) return;
  --m_nNotes;
  --m_nVoiceNotes[voice];
}

bool CMidiVoicesTimeInfo::Equals(const CMidiVoicesTimeInfo& other) const {
  for (int v = 0; v < 4; ++v)
    if (m_nVoiceNotes[v] != other.m_nVoiceNotes[v] || m_nVoiceFree[v] != other.m_nVoiceFree[v]) return false;
  return m_nNotes == other.m_nNotes && m_nVoices == other.m_nVoices && m_nFreeVoices == other.m_nFreeVoices &&
         m_nSurplus == other.m_nSurplus;
}

void CMidiVoicesTimeInfoCollection::Clear() {
  for (CMidiVoicesTimeInfo* info : m_Infos) delete info;
  m_Infos.clear();
}

// A new slice goes to the end of the list without sorting, so events must be added in time order
// for the running totals and the neighbour test in FindOuterTimeInfo to hold.
CMidiVoicesTimeInfo* CMidiVoicesTimeInfoCollection::FindCreateTimeInfo(long time) {
  for (CMidiVoicesTimeInfo* info : m_Infos)
    if (info->m_nTime == time) return info;
  m_Infos.push_back(new CMidiVoicesTimeInfo(time));
  return m_Infos.back();
}

void CMidiVoicesTimeInfoCollection::AddNoteOnInfo(CMidiNote* note) {
  if (note == nullptr) return;
  FindCreateTimeInfo(note->GetTime(MIDI_TIME_PLAYED))->AddNoteToVoice(note->GetVoice());
}

// The slice is created even when the ending event is not a note, so the time still bounds the
// slice before it. The note must keep the voice it had when its start was counted, or the two
// counts do not cancel out.
void CMidiVoicesTimeInfoCollection::AddNoteOffInfo(CMidiDurationEndEvent* end) {
  if (end == nullptr) return;
  auto* note = dynamic_cast<CMidiNote*>(end->GetMainDurationEvent());
  CMidiVoicesTimeInfo* info = FindCreateTimeInfo(end->GetTime(MIDI_TIME_PLAYED));
  if (note != nullptr) info->RemNoteFromVoice(note->GetVoice());
}

// Until this call a slice holds only changes, and the totals overwrite them in place, so it must
// run once, after the last event is added. Three notes of voice 0 from 0 to 120 give changes +3
// and -3, hence totals 3 and 0. The first slice then has a surplus of 3 - 1 = 2, and in the second
// voice 0 is free if the measure uses it.
void CMidiVoicesTimeInfoCollection::SumUpNotes(const int* voiceUsed) {
  int notes = 0;
  int perVoice[4] = {0, 0, 0, 0};
  for (CMidiVoicesTimeInfo* info : m_Infos) {
    notes += info->m_nNotes;
    info->m_nNotes = notes;
    info->m_nVoices = 0;
    info->m_nFreeVoices = 0;
    for (int v = 0; v < 4; ++v) {
      perVoice[v] += info->m_nVoiceNotes[v];
      info->m_nVoiceNotes[v] = perVoice[v];
      info->m_nVoiceFree[v] = 0;
      if (perVoice[v] != 0) ++info->m_nVoices;
      if (voiceUsed[v] != 0 && perVoice[v] == 0) {
        ++info->m_nFreeVoices;
        info->m_nVoiceFree[v] = 1;
      }
    }
    info->m_nSurplus = info->m_nNotes - info->m_nVoices;
  }
}

CMidiVoicesTimeInfo* CMidiVoicesTimeInfoCollection::FindOuterTimeInfo(long begin, long end) const {
  for (auto it = m_Infos.begin(); it != m_Infos.end(); ++it) {
    auto next = std::next(it);
    // The last slice has no end time, so it cannot be shown to cover the span.
    if (next == m_Infos.end()) break;
    if ((*it)->m_nTime <= begin && (*next)->m_nTime >= end) return *it;
  }
  return nullptr;
}

// One chord.

int CMidi2ScoreSimpleNotesCollection::GetFreeVoice(CMidiVoicesInfo& info) {
  const int limit = CMidi2Score::m_nVoiceLimit > 3 ? 3 : CMidi2Score::m_nVoiceLimit;
  for (int v = 0; v <= limit; ++v) {
    if (info[v] == 0) {
      info[v] = 1;
      m_nVoice = v;
      return v;
    }
  }
  // A chord that never had a voice stays at -1 here, and its notes get -1 too.
  return m_nVoice;
}

void CMidi2ScoreSimpleNotesCollection::InsertNote(CMidiNote* note, CMidiMeasure* measure, CMidiVoicesInfo& info,
                                                  int mode) {
  if (mode == INSERT_BY_END_TIME) {
    if (m_nVoice < 0) GetFreeVoice(info);
    // With voices 0 and 1 free at first, pitches 60, 64, 60 get voices 0, 0, 1, and later notes of
    // the chord follow into voice 1.
    for (CMidiNote* other : m_Notes)
      if (other->GetPitch() == note->GetPitch()) GetFreeVoice(info);
    note->SetVoice(m_nVoice);
    if (measure != nullptr) measure->SetVoiceFlag(m_nVoice, true);
  }
  m_Notes.push_back(note);
}

// The voices used by the measure are ignored here because SumUpNotes has already worked them into
// the free voices of each slice.
void CMidi2ScoreSimpleNotesCollection::SplitVoices(CMidiVoicesTimeInfoCollection* times, const int*) {
  if (times == nullptr || m_Notes.empty()) return;
  CMidiNote* first = m_Notes.front();
  const long begin = first->GetTime(MIDI_TIME_PLAYED);
  // The first note stands for the whole chord, as chords built by end time share start and end. If
  // another event falls inside that span, no single slice covers it and the chord stays as it is.
  CMidiVoicesTimeInfo* slice = times->FindOuterTimeInfo(begin, begin + first->GetDuration(MIDI_TIME_PLAYED));
  if (slice == nullptr) return;
  int k = slice->m_nFreeVoices;
  if (k < 1) return;
  // At least the first note keeps the chord's own voice. With four notes and voices 1 and 3 free,
  // the third note moves to 1 and the fourth to 3.
  const int movable = static_cast<int>(m_Notes.size()) - 1;
  if (k > movable) k = movable;
  if (k < 1) return;
  auto it = m_Notes.end();
  std::advance(it, -k);
  for (; it != m_Notes.end(); ++it) {
    for (int v = 0; v < 4; ++v) {
      if (slice->m_nVoiceFree[v] == 0) continue;
      (*it)->SetVoice(v);
      // The voice is struck off the slice so that neither the next note nor another chord in the
      // same slice takes it again.
      slice->m_nVoiceFree[v] = 0;
      --slice->m_nFreeVoices;
      break;
    }
  }
}

// The chords of one start time.

void CMidi2ScoreNotesCollection::Clear() {
  // Only the chords are deleted; they merely point to their notes.
  for (CMidi2ScoreSimpleNotesCollection* chord : m_Chords) delete chord;
  m_Chords.clear();
}

void CMidi2ScoreNotesCollection::CollectNoteAndCalculateVoices(CMidiNote* note, CMidiMeasure* measure,
                                                               CMidiVoicesInfo& info) {
  const long time = note->GetTime(MIDI_TIME_PLAYED);
  // A note with a new start time drops the chords gathered so far, so a collection used on its own
  // holds one start time at once. Through the collector the times already match and nothing is
  // dropped.
  if (time != m_nBegin) {
    Clear();
    m_nBegin = time;
  }
  InsertNote(note, measure, info, INSERT_BY_END_TIME);
}

void CMidi2ScoreNotesCollection::InsertNote(CMidiNote* note, CMidiMeasure* measure, CMidiVoicesInfo& info, int mode) {
  long key;
  if (mode == INSERT_BY_END_TIME)
    key = note->GetTime(MIDI_TIME_PLAYED) + note->GetDuration(MIDI_TIME_PLAYED);
  else if (mode == INSERT_BY_VOICE)
    key = note->GetVoice();
  else
    return;
  CMidi2ScoreSimpleNotesCollection* chord = nullptr;
  for (CMidi2ScoreSimpleNotesCollection* c : m_Chords)
    if (c->m_nKey == key) chord = c;
  if (chord == nullptr) {
    // In the by-voice mode the key is itself the voice. Otherwise -1 makes the chord look for a
    // free voice at its first note.
    chord = new CMidi2ScoreSimpleNotesCollection(key, mode == INSERT_BY_VOICE ? static_cast<int>(key) : -1);
    m_Chords.push_back(chord);
  }
  chord->InsertNote(note, measure, info, mode);
}

void CMidi2ScoreNotesCollection::SplitVoices(CMidiVoicesTimeInfoCollection* times, const int* voiceUsed) {
  // Chords are served in list order, so an earlier one has first choice of the free voices in a
  // shared slice.
  for (CMidi2ScoreSimpleNotesCollection* chord : m_Chords) chord->SplitVoices(times, voiceUsed);
}

// The collections of a measure.

void CMidi2ScoreNotesCollector::Clear() {
  for (CMidi2ScoreNotesCollection* c : m_Collections) delete c;
  m_Collections.clear();
}

CMidi2ScoreNotesCollection* CMidi2ScoreNotesCollector::FindCreateCollectionForBeginTime(long begin) {
  for (CMidi2ScoreNotesCollection* c : m_Collections)
    if (c->m_nBegin == begin) return c;
  m_Collections.push_back(new CMidi2ScoreNotesCollection(begin));
  return m_Collections.back();
}

void CMidi2ScoreNotesCollector::CollectNoteAndCalculateVoices(CMidiNote* note, CMidiMeasure* measure,
                                                              CMidiVoicesInfo& info) {
  if (note == nullptr) return;
  FindCreateCollectionForBeginTime(note->GetTime(MIDI_TIME_PLAYED))->CollectNoteAndCalculateVoices(note, measure, info);
}

void CMidi2ScoreNotesCollector::InsertNote(CMidiNote* note, CMidiMeasure* measure, CMidiVoicesInfo& info, int mode) {
  if (note == nullptr || (mode != INSERT_BY_END_TIME && mode != INSERT_BY_VOICE)) return;
  FindCreateCollectionForBeginTime(note->GetTime(MIDI_TIME_PLAYED))->InsertNote(note, measure, info, mode);
}

void CMidi2ScoreNotesCollector::SplitVoices(CMidiVoicesTimeInfoCollection* times, const int* voiceUsed) {
  for (CMidi2ScoreNotesCollection* c : m_Collections) c->SplitVoices(times, voiceUsed);
}
