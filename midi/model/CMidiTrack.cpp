/*
 * Keeps one track as a chain of measures, each tied to a bar (system) of the part, and runs event
 * searches, moves, selection and undoable edits over that chain. Absolute ticks become
 * bar-relative ones by subtracting the start time of the bar. Use counts per instrument follow the
 * events: a first use can insert a default program change at the track's start, and a falling
 * count can take it out again. The end-of-track event is placed anew when measures enter or leave.
 * Much of the code branches on whether the track or its part has a counterpart in the score.
 */
#include "midi/model/CMidiTrack.h"

#include <map>
#include <vector>

#include "score-base/midi-link/CMidiInstrument.h"
#include "midi/model/CMidi.h"
#include "midi/model/CMidiEvent.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiMetaEOT.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiProgramChange.h"
#include "midi/model/CMidiRecalculator.h"
#include "midi/model/CMidiSystem.h"
#include "midi/model/CMidiTrackEvent.h"
#include "midi/model/MidiEventAccess.h"
#include "midi/model/CMidiTrackNameText.h"
#include "midi/model/atoms/COpMidiTrackDel.h"
#include "midi/model/atoms/COpMidiTrackIns.h"
#include "score-base/midi-link/CDrumPatternList.h"
#include "operations/CScoreOperator.h"
#include "operations/IScoreDocument.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CStaff.h"
#include "midi/model/MidiModelShared.h"

namespace {

const int META_TRACK_NAME = 0x03;

// Tells the part's views that the instrument usage changed.
void TellUsageChanged(CMidiPart* part);

// Undo names: an automatic program change inserted, removed.
const unsigned int IDS_UNDO_INSERT_PROGRAM = 44172;
const unsigned int IDS_UNDO_REMOVE_PROGRAM = 44173;
const unsigned int IDS_UNDO_INSERT_TRACK = 44170;
const unsigned int IDS_UNDO_REMOVE_TRACK = 44171;

// Display names of a track (string table).
const unsigned int IDS_TRACK_PART_INDEX = 24756;
const unsigned int IDS_TRACK_PART_INDEX_NAME = 24757;
const unsigned int IDS_TRACK_INDEX = 24758;
const unsigned int IDS_TRACK_INDEX_NAME = 24759;

// Document hint: the instruments in use changed.
const long HINT_INSTRUMENT_USAGE = 19;

}  // namespace

// The -1 values mean "not yet known": with m_nIndex at -1 Register writes no slot in a bar, and a
// pitch of -1 stands for a track without notes.
CMidiTrack::CMidiTrack(unsigned int id, CMidiPart* part, bool tempoTrack)
    : CMidiRangeSelectionObject(id),
      m_pPart(part),
      m_pEOT(nullptr),
      m_bUpdatingEOT(false),
      m_nMinPitch(-1),
      m_nMaxPitch(-1),
      m_bTempoTrack(tempoTrack),
      m_bEditable(true),
      m_nIndex(-1) {}

// m_bGoing goes up before anything is deleted. The four counting methods then return at once, so
// events dying with their measures neither change the tables nor insert or remove program changes
// in a half-destroyed track.
CMidiTrack::~CMidiTrack() {
  // The track's events go with their measures. The track's own tables go
  // with the track, and each instrument's counts are taken down once for all
  // the uses the track's events give back.
  m_bGoing = true;
  {
    // The inner block ends before the tables are cleared, because TakeAtLeast still has to read
    // both of them.
    CMidiEvent::CUseRelease uses;
    m_Measures.Clear(true);
    // The end-of-track event went with its measure unless it sat in none.
    if (m_pEOT != nullptr && m_pEOT->GetMeasure() == nullptr) delete m_pEOT;
    m_pEOT = nullptr;
    // Measures whose events went in one step gave back no uses: every
    // event listed in the track is counted in its tables, and all of them
    // are gone now, so the uses given back come to the tables' counts.
    if (m_bMeasureGoneWhole) uses.TakeAtLeast(m_Usage, m_NoteUsage);
  }
  // The views hear of each instrument the track's notes no longer play, as
  // when its last note left.
  int played = 0;
  // The instruments are counted before the tables are cleared, but the views are told afterwards.
  // A view that asks for the usage while being told then finds 0.
  for (const auto& [instrument, count] : m_NoteUsage)
    if (count > 0) ++played;
  m_Usage.clear();
  m_NoteUsage.clear();
  // The remembered counts point into the maps just cleared, so they have to be dropped with them.
  m_LastUsage = m_LastNoteUsage = CountedUsage();
  for (int k = 0; k < played; ++k) TellUsageChanged(m_pPart);
}

int CMidiTrack::GetAbsTrackNo() const { return m_nIndex + (m_pPart != nullptr ? m_pPart->GetFirstTrackNumber() : 0); }

bool CMidiTrack::IsAutoDrums() const { return m_pPart != nullptr && m_pPart->GetDrumTrack() == this; }

CStaff* CMidiTrack::GetCorrespondingStaff() const { return dynamic_cast<CStaff*>(GetCorrespondingScoreObject()); }

void CMidiTrack::SetCorrespondingStaff(CStaff* staff) { SetCorrespondingScoreObject(staff); }

void CMidiTrack::StopPlaybackOnMidiChange() {
  if (m_pPart != nullptr) m_pPart->StopPlaybackOnMidiChange();
}

// Names.

CString CMidiTrack::GetName() const {
  // A linked staff is the authority for the name; m_strName counts only without one.
  if (CStaff* staff = GetCorrespondingStaff()) return staff->GetName();
  return m_strName;
}

void CMidiTrack::SetName(const CString& name) {
  m_strName = name;
  CStaff* staff = GetCorrespondingStaff();
  // The staff is written only when its name differs, so setting the same name again leaves it
  // untouched.
  if (staff != nullptr && staff->GetName() != name) staff->SetName(name);
}

// The first track-name event in the track decides. Without one the name becomes empty, and SetName
// passes that on to a linked staff too.
void CMidiTrack::UpdateTrackName() {
  CMidiTrackEvent* event = GetNextEvent(nullptr, STATUS_META, META_TRACK_NAME);
  CString text;
  if (event != nullptr) text = event->GetEventDescription();
  SetName(text);
}

// Picks one of four formats: with or without the part number, with or without the name. The part
// number appears only in the long form and when there is more than one part. It is counted from 1
// while the track index is used as it is: part position 0 and track index 2 give the numbers 1 and
// 2.
CString CMidiTrack::GetDisplayName(bool shortForm) const {
  CString name = GetName();
  CString text;
  bool manyParts = !shortForm && m_pPart != nullptr && m_pPart->GetMidi() != nullptr &&
                   m_pPart->GetMidi()->GetNumParts() > 1;
  if (manyParts) {
    int partNumber = m_pPart->GetMidi()->FindPart(m_pPart) + 1;
    if (name.IsEmpty())
      text.Format(IDS_TRACK_PART_INDEX, partNumber, m_nIndex);
    else
      text.Format(IDS_TRACK_PART_INDEX_NAME, partNumber, m_nIndex, name.GetString());
  } else if (name.IsEmpty()) {
    text.Format(IDS_TRACK_INDEX, m_nIndex);
  } else {
    text.Format(IDS_TRACK_INDEX_NAME, m_nIndex, name.GetString());
  }
  return text;
}

// Measures.

template <class F>
void CMidiTrack::ForEachMeasure(F f) const {
  // The next measure is read after f returns, so f has to leave the current measure alive and in
  // the chain.
  for (CMidiMeasure* measure = GetFirstMeasure(); measure != nullptr; measure = measure->GetNextMeasure()) f(measure);
}

// Ties the measure to its bar and its track before it enters the chain. The bar's slot for this
// track is written only when it exists; whatever measure it held is replaced without being told.
void CMidiTrack::Register(CMidiMeasure* measure, CMidiSystem* system) {
  measure->SetSystem(system);
  if (system != nullptr && m_nIndex >= 0 && m_nIndex < system->GetNumMeasures())
    system->SetMeasure(static_cast<unsigned int>(m_nIndex), measure);
  measure->SetTrack(this);
}

// Runs after registration and insertion: the end of track is taken from the last measure of the
// chain, and the drum pass finds the measure through its bar.
void CMidiTrack::AfterMeasureEntered(CMidiMeasure* measure, CMidiSystem* system) {
  measure->IncInstrumentUsage();
  UpdateEOTFromScore();
  if (IsAutoDrums() && system != nullptr) UpdateDrumTrack(system);
}

bool CMidiTrack::AppendMeasure(CMidiMeasure* measure, CMidiSystem* system) {
  StopPlaybackOnMidiChange();
  if (system == nullptr && m_pPart != nullptr) {
    // The bar is chosen by the number of measures before the insertion: a track with 3 measures
    // takes the bar of index 3. If the part has no such bar, a new one is appended.
    system = m_pPart->GetSystem(static_cast<unsigned int>(GetNumMeasures()));
    if (system == nullptr) system = m_pPart->AppendNewSystem(false);
  }
  Register(measure, system);
  m_Measures.InsertAt(-1, measure);
  AfterMeasureEntered(measure, system);
  return true;
}

// An index equal to the number of measures is accepted and appends. A missing bar is not created
// here, unlike in AppendMeasure, and the measures behind the new one keep the bars they have.
bool CMidiTrack::InsertMeasure(int index, CMidiMeasure* measure, CMidiSystem* system) {
  StopPlaybackOnMidiChange();
  if (index < 0 || index > GetNumMeasures()) return false;
  if (system == nullptr && m_pPart != nullptr) system = m_pPart->GetSystem(static_cast<unsigned int>(index));
  Register(measure, system);
  m_Measures.InsertAt(index, measure);
  AfterMeasureEntered(measure, system);
  return true;
}

// With deleteEvents the measure and its events are destroyed. Otherwise the measure stays alive
// with its events, its uses are taken out of the counts, and the caller has to keep it. The
// deletion comes last because the measure's bar is still read after it has left the chain.
bool CMidiTrack::RemoveMeasure(CMidiMeasure* measure, bool shiftSystems, bool deleteEvents) {
  StopPlaybackOnMidiChange();
  if (measure == nullptr || measure->GetTrack() != this) return false;
  // The end event is taken out first, so that it does not share the fate of the measure. For a
  // track linked to a score, UpdateEOTFromScore places it again below.
  if (m_pEOT != nullptr && m_pEOT->GetMeasure() == measure) m_pEOT->RemoveSelf();
  if (deleteEvents)
    measure->RemoveAllEvents(true);
  else
    measure->DecInstrumentUsage();
  m_Measures.Remove(measure, false);
  measure->SetTrack(nullptr);
  // The recalculator must forget the measure, which may be deleted at the end of this method.
  if (m_pPart != nullptr) m_pPart->GetRecalculator().RemoveDirtyMeasure(measure);

  // The track's slot of the measure's bar empties; with shiftSystems every
  // following bar's measure moves into the bar before it and the last bar
  // visited is left with the empty slot.
  CMidiSystem* system = measure->GetSystem();
  if (system != nullptr && m_nIndex >= 0) {
    auto slot = static_cast<unsigned int>(m_nIndex);
    CMidiSystem* last = system;
    if (shiftSystems) {
      // With measures A, B and C in three bars, removing A puts B into the first bar and C into
      // the second, and the third is left as last, whose slot is emptied below.
      for (CMidiSystem* next = system->GetNextSystem(); next != nullptr; next = next->GetNextSystem()) {
        CMidiMeasure* moved = slot < static_cast<unsigned int>(next->GetNumMeasures()) ? next->GetMeasure(slot) : nullptr;
        if (slot < static_cast<unsigned int>(last->GetNumMeasures())) last->SetMeasure(slot, moved);
        if (moved != nullptr) moved->SetSystem(last);
        last = next;
      }
    }
    // After a shift the last slot still holds a measure that has moved forward, so it is cleared
    // without a test. Without a shift it is cleared only if it holds the removed measure, since
    // another one may have been registered there meanwhile.
    if (slot < static_cast<unsigned int>(last->GetNumMeasures()) &&
        (last != system || system->GetMeasure(slot) == measure))
      last->SetMeasure(slot, nullptr);
  }
  UpdateEOTFromScore();
  if (deleteEvents) delete measure;
  return true;
}

CMidiMeasure* CMidiTrack::GetPrevMeasure(const CMidiMeasure* measure) const {
  return measure == nullptr ? nullptr : measure->GetPrevMeasure();
}

CMidiMeasure* CMidiTrack::GetNextMeasure(const CMidiMeasure* measure) const {
  return measure == nullptr ? nullptr : measure->GetNextMeasure();
}

// The result is the position in the chain, found by walking it, and -1 for a measure of another
// track. It need not equal the index of the bar.
int CMidiTrack::FindMeasure(const CMidiMeasure* measure) const {
  int index = 0;
  for (CMidiMeasure* m = GetFirstMeasure(); m != nullptr; m = m->GetNextMeasure(), ++index)
    if (m == measure) return index;
  return -1;
}

int CMidiTrack::FindMeasureByID(unsigned int id) const {
  int index = 0;
  for (CMidiMeasure* m = GetFirstMeasure(); m != nullptr; m = m->GetNextMeasure(), ++index)
    if (m->GetID() == id) return index;
  return -1;
}

int CMidiTrack::GetPlaceForSystem(const CMidiSystem* system) const {
  // The chain follows the bars' order: when its last measure lies in an
  // earlier bar, so do all the others, and the measure goes at the end.
  // Appending bar after bar (reading a file) then costs no walk.
  CMidiMeasure* last = GetLastMeasure();
  if (last != nullptr && last->GetSystem() != nullptr && last->GetSystem()->GetIndex() < system->GetIndex())
    return GetNumMeasures();
  // Counts the measures that lie in front of the given bar. With measures in bars 0, 1 and 3, bar
  // 2 gives place 2; bar 3 gives 2 as well, in front of the measure already there. Measures
  // without a bar are counted as lying before.
  int place = 0;
  for (CMidiMeasure* m = GetFirstMeasure(); m != nullptr; m = m->GetNextMeasure()) {
    if (m->GetSystem() != nullptr && m->GetSystem()->GetIndex() >= system->GetIndex()) break;
    ++place;
  }
  return place;
}

CMidiMeasure* CMidiTrack::GetMeasureByID(unsigned int id) const {
  for (CMidiMeasure* m = GetFirstMeasure(); m != nullptr; m = m->GetNextMeasure())
    if (m->GetID() == id) return m;
  return nullptr;
}

// The part finds the bar and the bar finds the measure, so null means that the time lies in no bar
// or that the bar has no measure of this track.
CMidiMeasure* CMidiTrack::GetMeasureForTime(long time, bool atEnd) const {
  if (m_pPart == nullptr) return nullptr;
  CMidiSystem* system = m_pPart->GetSystemForTime(time, atEnd);
  return system == nullptr ? nullptr : system->GetMeasureByTrack(this);
}

// Unlike GetMeasureForTime this can add bars to the part, so it does not belong in a mere query.
// The result can still be null when the bar holds no measure of this track.
CMidiMeasure* CMidiTrack::GetOrCreateMeasureForTime(long time, bool atEnd) {
  if (m_pPart == nullptr) return nullptr;
  CMidiSystem* system = m_pPart->GetOrCreateSystemForTime(time, atEnd);
  return system == nullptr ? nullptr : system->GetMeasureByTrack(this);
}

CMidiMeasure* CMidiTrack::OpCreateMeasureForTime(CScoreOperator* op, long time, bool atEnd) {
  if (m_pPart == nullptr) return nullptr;
  CMidiSystem* system = m_pPart->OpCreateSystemForTime(op, time, atEnd);
  return system == nullptr ? nullptr : system->GetMeasureByTrack(this);
}

void CMidiTrack::GetMeasureBeatForTime(long time, int& measure, int& beat, int* tick) const {
  // The results are set to 0 first, so a caller can read them even when the track has no part.
  measure = beat = 0;
  if (tick != nullptr) *tick = 0;
  if (m_pPart != nullptr) m_pPart->GetMeasureBeatForTime(time, measure, beat, tick);
}

long CMidiTrack::GetTimeForMeasureBeat(int measure, int beat, int tick) const {
  return m_pPart == nullptr ? 0 : m_pPart->GetTimeForMeasureBeat(measure, beat, tick);
}

// Events across the measures.

namespace {

// Both values must be equal, as there is no wildcard for the subtype. Searches for notes and
// program changes therefore pass 0.
bool TrackEventMatches(const CMidiTrackEvent* event, int type, int subtype) {
  return event->GetStatus() == type && event->GetEventSubType() == subtype;
}

}  // namespace

// Null starts at the first event of the track, and empty measures are skipped. An event that sits
// in no measure of this track yields null, just like the last event, so a walk cannot go on from
// an event that has been removed.
CMidiTrackEvent* CMidiTrack::GetNextEvent(const CMidiTrackEvent* after) const {
  CMidiMeasure* measure = GetFirstMeasure();
  if (after != nullptr) {
    measure = after->GetMeasure();
    if (measure == nullptr || measure->GetTrack() != this) return nullptr;
    if (CMidiTrackEvent* next = measure->GetNextEvent(after)) return next;
    measure = measure->GetNextMeasure();
  }
  for (; measure != nullptr; measure = measure->GetNextMeasure())
    if (CMidiTrackEvent* first = measure->GetNextEvent(nullptr)) return first;
  return nullptr;
}

// The event given is itself not considered, so passing the last hit back in steps from match to
// match.
CMidiTrackEvent* CMidiTrack::GetNextEvent(const CMidiTrackEvent* after, MidiEventType type, int subtype) const {
  CMidiTrackEvent* event = GetNextEvent(after);
  while (event != nullptr && !TrackEventMatches(event, type, subtype)) event = GetNextEvent(event);
  return event;
}

// The mirror of GetNextEvent: null starts at the track's last event and the walk runs towards the
// first measure.
CMidiTrackEvent* CMidiTrack::GetPrevEvent(const CMidiTrackEvent* before) const {
  CMidiMeasure* measure = GetLastMeasure();
  if (before != nullptr) {
    measure = before->GetMeasure();
    if (measure == nullptr || measure->GetTrack() != this) return nullptr;
    if (CMidiTrackEvent* prev = measure->GetPrevEvent(before)) return prev;
    measure = measure->GetPrevMeasure();
  }
  for (; measure != nullptr; measure = measure->GetPrevMeasure())
    if (CMidiTrackEvent* last = measure->GetPrevEvent(nullptr)) return last;
  return nullptr;
}

CMidiTrackEvent* CMidiTrack::GetPrevEvent(const CMidiTrackEvent* before, MidiEventType type, int subtype) const {
  CMidiTrackEvent* event = GetPrevEvent(before);
  while (event != nullptr && !TrackEventMatches(event, type, subtype)) event = GetPrevEvent(event);
  return event;
}

// Looks in the bar of the time first. If nothing there is early enough, the answer is the last
// event of the nearest earlier measure that has one, since that whole measure lies before the
// time.
CMidiTrackEvent* CMidiTrack::GetLastEventForTime(long time) const {
  CMidiMeasure* measure = GetMeasureForTime(time, false);
  // A time that no bar holds gets a second lookup with atEnd set before the search gives up.
  if (measure == nullptr) measure = GetMeasureForTime(time, true);
  if (measure == nullptr) return nullptr;
  long start = measure->GetSystem()->GetStartTime();
  if (CMidiTrackEvent* event = measure->GetLastEventForTime(time - start, MIDI_TIME_PLAYED)) return event;
  for (measure = measure->GetPrevMeasure(); measure != nullptr; measure = measure->GetPrevMeasure())
    if (CMidiTrackEvent* last = measure->GetPrevEvent(nullptr)) return last;
  return nullptr;
}

// A bar that starts at the time itself is skipped, so the time is an exclusive limit. With bars
// starting at 0 and 480, time 480 searches only the first, while 481 also searches the second with
// a relative time of 1. Callers that want events at the time included pass time + 1.
CMidiTrackEvent* CMidiTrack::GetLastEventForTime(long time, MidiEventType type, int subtype) const {
  for (CMidiMeasure* m = GetLastMeasure(); m != nullptr; m = m->GetPrevMeasure()) {
    if (m->GetSystem() == nullptr || m->GetSystem()->GetStartTime() >= time) continue;
    if (CMidiTrackEvent* event = m->GetLastEventForTime(time - m->GetSystem()->GetStartTime(), type, subtype))
      return event;
  }
  return nullptr;
}

// There is no second lookup with atEnd here: a time that lies in no bar yields null. In later
// measures the first event is good enough, as it follows the time anyway.
CMidiTrackEvent* CMidiTrack::GetNextEventForTime(long time) const {
  CMidiMeasure* measure = GetMeasureForTime(time, false);
  if (measure == nullptr) return nullptr;
  long start = measure->GetSystem()->GetStartTime();
  if (CMidiTrackEvent* event = measure->GetNextEventForTime(time - start, MIDI_TIME_PLAYED)) return event;
  for (measure = measure->GetNextMeasure(); measure != nullptr; measure = measure->GetNextMeasure())
    if (CMidiTrackEvent* first = measure->GetNextEvent(nullptr)) return first;
  return nullptr;
}

CMidiTrackEvent* CMidiTrack::GetNextEventForTime(long time, MidiEventType type, int subtype) const {
  for (CMidiMeasure* m = GetFirstMeasure(); m != nullptr; m = m->GetNextMeasure()) {
    if (m->GetSystem() == nullptr || m->GetSystem()->GetEndTime() <= time) continue;
    // In bars behind the time the relative time turns negative: time 100 in a bar starting at 480
    // becomes -380, which lies ahead of everything in that bar.
    if (CMidiTrackEvent* event = m->GetNextEventForTime(time - m->GetSystem()->GetStartTime(), type, subtype))
      return event;
  }
  return nullptr;
}

// Steps to the event right after the last one before the time. If an event stands exactly at the
// time, that is the first of them. With nothing before the time, the step starts from the
// beginning of the track.
CMidiTrackEvent* CMidiTrack::GetEventForTime(long time) const {
  CMidiTrackEvent* last = GetLastEventForTime(time);
  CMidiTrackEvent* next = last == nullptr ? GetNextEvent(nullptr) : GetNextEvent(last);
  return next != nullptr && next->GetAbsTime() == time ? next : nullptr;
}

CMidiTrackEvent* CMidiTrack::GetEventForTime(long time, MidiEventType type, int subtype) const {
  CMidiTrackEvent* last = GetLastEventForTime(time, type, subtype);
  CMidiTrackEvent* next = GetNextEvent(last, type, subtype);
  return next != nullptr && next->GetAbsTime() == time ? next : nullptr;
}

// Instrument usage.

int CMidiTrack::GetInstrumentUsage(CMidiInstrument* instrument) const {
  // The lookup uses find, because indexing the map would leave an entry of 0 for each instrument
  // merely asked about.
  auto it = m_Usage.find(instrument);
  return it == m_Usage.end() ? 0 : it->second;
}

int CMidiTrack::GetInstrumentNoteUsage(CMidiInstrument* instrument) const {
  auto it = m_NoteUsage.find(instrument);
  return it == m_NoteUsage.end() ? 0 : it->second;
}

namespace {

// Does nothing when the part, its MIDI object or the document is missing, so callers need no
// checks of their own.
void TellUsageChanged(CMidiPart* part) {
  if (part == nullptr || part->GetMidi() == nullptr || part->GetMidi()->GetDocument() == nullptr) return;
  part->GetMidi()->GetDocument()->UpdateMidiViews(nullptr, HINT_INSTRUMENT_USAGE, nullptr);
}

}  // namespace

// Creates a missing entry with 0 and remembers where the count is stored. Entries of a std::map do
// not move when others come or go, so the pointer holds until its own entry is erased or the map
// is cleared; both places reset it.
int& CMidiTrack::UsageCount(std::map<CMidiInstrument*, int>& table, CountedUsage& last, CMidiInstrument* instrument) {
  if (last.m_pCount == nullptr || last.m_pInstrument != instrument) {
    last.m_pCount = &table[instrument];
    last.m_pInstrument = instrument;
  }
  return *last.m_pCount;
}

// Unlike UsageCount this creates no entry: null means the instrument is not counted. A miss leaves
// the remembered entry as it was.
int* CMidiTrack::FindUsageCount(std::map<CMidiInstrument*, int>& table, CountedUsage& last, CMidiInstrument* instrument) {
  if (last.m_pCount != nullptr && last.m_pInstrument == instrument) return last.m_pCount;
  auto it = table.find(instrument);
  if (it == table.end()) return nullptr;
  last.m_pCount = &it->second;
  last.m_pInstrument = instrument;
  return last.m_pCount;
}

// Entries have to be erased through here, or the remembered pointer would outlive the count it
// points to.
void CMidiTrack::EraseUsage(std::map<CMidiInstrument*, int>& table, CountedUsage& last, CMidiInstrument* instrument) {
  table.erase(instrument);
  if (last.m_pInstrument == instrument) last = CountedUsage();
}

void CMidiTrack::IncUsage(CMidiInstrument* instrument) {
  if (m_bGoing) return;
  // The instrument counted last and in use already: one use more changes
  // nothing else (a track's events nearly all play one instrument).
  if (m_LastUsage.m_pInstrument == instrument && m_LastUsage.m_pCount != nullptr && *m_LastUsage.m_pCount > 0) {
    ++*m_LastUsage.m_pCount;
    return;
  }
  // The count is already 1 when the program change is inserted, so a use counted for that event
  // itself raises it to 2 and does not start a second insertion.
  if (++UsageCount(m_Usage, m_LastUsage, instrument) == 1) InsertAutoProgramChangeFromScore(instrument);
}

// A note counts in both tables, other events only in m_Usage. The views are told from m_NoteUsage
// alone, so a program change without notes does not make an instrument appear as played.
void CMidiTrack::IncNoteUsage(CMidiInstrument* instrument) {
  if (m_bGoing) return;
  IncUsage(instrument);
  if (m_LastNoteUsage.m_pInstrument == instrument && m_LastNoteUsage.m_pCount != nullptr &&
      *m_LastNoteUsage.m_pCount > 0) {
    ++*m_LastNoteUsage.m_pCount;
    return;
  }
  if (++UsageCount(m_NoteUsage, m_LastNoteUsage, instrument) == 1) TellUsageChanged(m_pPart);
}

void CMidiTrack::DecUsage(CMidiInstrument* instrument) {
  if (m_bGoing) return;
  int* counted = FindUsageCount(m_Usage, m_LastUsage, instrument);
  if (counted == nullptr) return;
  if (*counted > 0) --*counted;
  // The number is copied because EraseUsage destroys the entry that counted points to.
  int count = *counted;
  if (count < 1) EraseUsage(m_Usage, m_LastUsage, instrument);
  // At most one use is left, which may be that of the default program change itself. With one note
  // and its program change the count is 2; when the note goes it drops to 1 and the program change
  // is no longer needed.
  if (count < 2) RemoveAutoProgramChangeFromScore(instrument);
}

// Undoes IncNoteUsage in both tables. The views are told once the last note's entry is gone, so
// they already find 0; an instrument without an entry is ignored.
void CMidiTrack::DecNoteUsage(CMidiInstrument* instrument) {
  if (m_bGoing) return;
  DecUsage(instrument);
  int* counted = FindUsageCount(m_NoteUsage, m_LastNoteUsage, instrument);
  if (counted == nullptr) return;
  if (--*counted < 1) {
    EraseUsage(m_NoteUsage, m_LastNoteUsage, instrument);
    TellUsageChanged(m_pPart);
  }
}

// End of track.

bool CMidiTrack::SetEOT(long time) {
  // The track keeps one end event, created at its first use and moved from then on. It belongs to
  // no measure until MoveEvent has placed it, which is why the destructor looks for one outside
  // the measures.
  if (m_pEOT == nullptr) {
    CMidi* midi = m_pPart == nullptr ? nullptr : m_pPart->GetMidi();
    m_pEOT = new CMidiMetaEOT(midi == nullptr ? MIDI_NO_ID : midi->GenID());
  }
  // The end may fall exactly on the closing tick of the last bar, which other events may not use,
  // hence the true.
  return MoveEvent(m_pEOT, time, true);
}

// Puts the end at the close of the last bar when the part is linked to a score; a track without a
// part is treated the same way. Parts without a score are left to OpUpdateEOT.
void CMidiTrack::UpdateEOTFromScore() {
  bool scoreLinked = m_pPart == nullptr || m_pPart->GetCorrespondingPart() != nullptr;
  if (!scoreLinked || GetLastMeasure() == nullptr || GetLastMeasure()->GetSystem() == nullptr) return;
  SetEOT(GetLastMeasure()->GetSystem()->GetEndTime());
}

// Takes the last event of the last measure that has any, and the later of its two times: played at
// 1900 and displayed at 1920 gives 1920. A track without events gives 0.
long CMidiTrack::GetAbsEOTTime() const {
  for (CMidiMeasure* m = GetLastMeasure(); m != nullptr; m = m->GetPrevMeasure()) {
    CMidiTrackEvent* last = m->GetPrevEvent(nullptr);
    if (last == nullptr) continue;
    long played = last->GetAbsTime(), display = last->GetAbsDisplayTime();
    return played > display ? played : display;
  }
  return 0;
}

// The first end event stays the track's own; a further one does not replace it.
void CMidiTrack::OnEOTInserted(CMidiMetaEOT* eot) {
  if (m_pEOT == nullptr) m_pEOT = eot;
}

// Only the pointer is dropped here. Without this the track would keep pointing to an event that
// has left.
void CMidiTrack::OnEOTDeleted(CMidiMetaEOT* eot) {
  if (eot == m_pEOT) m_pEOT = nullptr;
}

// Moving.

bool CMidiTrack::MoveEvent(CMidiTrackEvent* event, long time, bool allowAtBarEnd) {
  // An event already at the time is left alone. Within the same bar it gets new times and is
  // sorted again; for any other place it leaves its measure and is inserted into the one at the
  // new time.
  CMidiMeasure* measure = event->GetMeasure();
  if (measure != nullptr && measure->GetTrack() == this && event->GetAbsTime() == time) return true;
  if (measure != nullptr && measure->GetSystem() != nullptr) {
    CMidiSystem* system = measure->GetSystem();
    long start = system->GetStartTime();
    // The end is exclusive, and allowAtBarEnd lets in one tick more: a bar of 1920 ticks starting
    // at 3840 takes 3840 to 5759, or up to 5760 with the flag.
    long end = start + system->GetMeasureDuration() + (allowAtBarEnd ? 1 : 0);
    if (measure->GetTrack() == this && time >= start && time < end) {
      long relative = time - start;
      if (relative == event->GetTime(MIDI_TIME_PLAYED)) return false;
      event->SetTimes(relative, relative);
      measure->SortEvent(event);
      return true;
    }
  }
  // From here until it is inserted below, the event sits in no measure. If no measure can be had
  // for the time, it stays that way and the result is false.
  if (measure != nullptr) event->RemoveSelfFromMeasure(measure, false);
  CMidiMeasure* target = GetOrCreateMeasureForTime(time, allowAtBarEnd);
  if (target == nullptr || target->GetSystem() == nullptr) return false;
  long relative = time - target->GetSystem()->GetStartTime();
  // Played and displayed time both take the new place, so a difference between the two does not
  // survive the move.
  event->SetTimes(relative, relative);
  event->InsertSelfToMeasure(target);
  return true;
}

void CMidiTrack::MoveNotePreserveTies(CMidiNote* note, long time) {
  CMidiMeasure* measure = note != nullptr ? note->GetMeasure() : nullptr;
  if (measure == nullptr || measure->GetSystem() == nullptr) return;
  MoveEvent(note, time, false);
}

// Whole-track passes.

void CMidiTrack::AddStyle(CMidiStyle* style) {
  // The tempo track and the automatic drum track take no styles; the two methods below keep to the
  // same rule.
  if (m_bTempoTrack || IsAutoDrums()) return;
  m_Styles.AddStyle(style);
}

void CMidiTrack::RemoveStyle(MidiGroupType type) {
  if (m_bTempoTrack || IsAutoDrums()) return;
  m_Styles.RemoveStyle(type);
}

void CMidiTrack::OnStyleChanged() {
  if (m_bTempoTrack || IsAutoDrums()) return;
  // The recalculation handles dirty measures only, so every measure is marked first; without that
  // the new style would have no effect.
  ForEachMeasure([](CMidiMeasure* m) { m->MarkForRecalculation(false); });
  RecalculateAll(true);
}

// Refills the measures from the given bar to the end of the track with the drum patterns the score
// lists for playing. It does nothing for any other track or without a score.
void CMidiTrack::UpdateDrumTrack(CMidiSystem* system) {
  if (!IsAutoDrums() || system == nullptr || m_pPart == nullptr || m_pPart->GetMidi() == nullptr) return;
  CScore* score = m_pPart->GetMidi()->GetCorrespondingScore();
  CMidiMeasure* measure = system->GetMeasureByTrack(this);
  if (score == nullptr || measure == nullptr) return;
  CDrumPatternList& patterns = score->GetDrumPatternListForPlaying();
  auto bar = static_cast<unsigned long>(system->GetIndex());
  patterns.SetEnumerationAtMeasure(bar);
  CDrumData* pattern = nullptr;
  if (!patterns.GetNext(pattern)) pattern = nullptr;
  for (; measure != nullptr && pattern != nullptr; measure = measure->GetNextMeasure()) {
    measure->UpdateDrumTrack(pattern);
    // The pattern changes once its last bar is done: with an end bar of 3 it fills bar 3, then bar
    // becomes 4 and the next pattern is fetched. When there is none, null ends the loop. The
    // counter goes up by one per measure, so the measures are taken to lie in consecutive bars.
    if (++bar > pattern->GetEndBar() && !patterns.GetNext(pattern)) pattern = nullptr;
  }
}

// The recalculator belongs to the part, so dirty measures of its other tracks can be worked off
// here as well.
void CMidiTrack::RecalculateAll(bool groups) {
  if (m_pPart != nullptr) m_pPart->GetRecalculator().RecalculateDirtyMeasures(groups);
}

void CMidiTrack::OpRemoveSelected(CScoreOperator* op) {
  ForEachMeasure([op](CMidiMeasure* m) { m->OpRemoveSelected(op); });
}

void CMidiTrack::OpTranspose(CScoreOperator* op, int semitones, bool selectedOnly) {
  ForEachMeasure([=](CMidiMeasure* m) { m->OpTranspose(op, semitones, selectedOnly); });
}

void CMidiTrack::UpdateMinMaxPitch() {
  m_nMinPitch = m_nMaxPitch = -1;
  for (CMidiMeasure* m = GetFirstMeasure(); m != nullptr; m = m->GetNextMeasure()) {
    m->UpdateMinMaxPitch();
    // A measure without notes reports a negative pitch and is skipped, or it would pull the
    // minimum down to -1. Measures with 60 to 72, none, and 55 to 64 give 55 and 72.
    if (m->GetMinPitch() < 0) continue;
    if (m_nMinPitch < 0 || m->GetMinPitch() < m_nMinPitch) m_nMinPitch = m->GetMinPitch();
    if (m->GetMaxPitch() > m_nMaxPitch) m_nMaxPitch = m->GetMaxPitch();
  }
}

void CMidiTrack::ChangeDivision(long oldDivision, long) {
  // Events that come from the score are not moved, only marked to be worked out again. The tempo
  // and drum tracks may have no staff of their own, so for them the link of the part decides.
  bool fromScore = GetCorrespondingStaff() != nullptr ||
                   (m_pPart != nullptr && m_pPart->GetCorrespondingPart() != nullptr && (m_bTempoTrack || IsAutoDrums()));
  if (fromScore) {
    ForEachMeasure([](CMidiMeasure* m) { m->MarkForRecalculation(false); });
    return;
  }
  // Every event at its old absolute tick: bars measured with the old
  // division; end events and tied continuations follow their notes.
  std::vector<std::pair<CMidiTrackEvent*, long>> events;
  // The offset adds up the bars at their old length instead of asking the bars for their start
  // times. With old bars of 1920 ticks, an event 240 ticks into the third bar is collected at
  // 4080.
  long offset = 0;
  for (CMidiMeasure* m = GetFirstMeasure(); m != nullptr; m = m->GetNextMeasure()) {
    for (CMidiTrackEvent* event : m->GetEvents()) {
      if (event->GetStatus() == STATUS_NOTE_END) continue;
      auto* note = dynamic_cast<CMidiNote*>(event);
      if (note != nullptr && note->GetPrevTiedNote() != nullptr) continue;
      events.emplace_back(event, offset + event->GetTime(MIDI_TIME_PLAYED));
    }
    if (m->GetSystem() != nullptr) offset += m->GetSystem()->GetMeasureDuration(oldDivision);
  }
  // Moving starts only after all events are collected, because each move can change the measure
  // lists walked above. The end event alone may land on the closing tick of a bar.
  for (auto& [event, time] : events) {
    // One tick off first, so that the event counts as moved.
    event->SetTimes(event->GetTime(MIDI_TIME_PLAYED) + 1, event->GetTime(MIDI_TIME_DISPLAY) + 1);
    if (auto* note = dynamic_cast<CMidiNote*>(event))
      MoveNote(note, time, note->GetTotalDuration(MIDI_TIME_PLAYED));
    else
      MoveEvent(event, time, event == m_pEOT);
  }
}

void CMidiTrack::DetachMeasureEvents() {
  ForEachMeasure([](CMidiMeasure* m) { m->DetachEvents(); });
}

void CMidiTrack::SortByTime(MidiTimeType type) {
  ForEachMeasure([type](CMidiMeasure* m) { m->SortByTime(type); });
}

// Selection.

bool CMidiTrack::HasSelected() const {
  if (IsSelected()) return true;
  for (CMidiMeasure* m = GetFirstMeasure(); m != nullptr; m = m->GetNextMeasure())
    if (m->HasSelected()) return true;
  return false;
}

void CMidiTrack::HighlightAll(bool self) {
  if (self) Highlight();
  ForEachMeasure([self](CMidiMeasure* m) { m->HighlightAll(self); });
}

void CMidiTrack::UnhighlightAll(bool self) {
  ForEachMeasure([self](CMidiMeasure* m) { m->UnhighlightAll(self); });
  if (self) Unhighlight();
}

void CMidiTrack::SelectAll(bool self) {
  // Clears the tick range an earlier SelectRange may have left; -1 for both ends means that no
  // range is set.
  SetSelection(-1, -1);
  if (self) Select();
  ForEachMeasure([self](CMidiMeasure* m) { m->SelectAll(self); });
}

void CMidiTrack::UnselectAll(bool self) {
  SetSelection(-1, -1);
  ForEachMeasure([self](CMidiMeasure* m) { m->UnselectAll(self); });
  if (self) Unselect();
}

void CMidiTrack::ToCopyAll(bool value, bool self) {
  ForEachMeasure([value, self](CMidiMeasure* m) { m->ToCopyAll(value, self); });
  if (self) ToCopy(value);
}

void CMidiTrack::SelectedToCopyAll(bool self) {
  ForEachMeasure([self](CMidiMeasure* m) { m->SelectedToCopyAll(self); });
  if (self) SelectedToCopy();
}

// Start and end are absolute ticks, and a negative one switches off its own test below, leaving
// that side open. The track itself is selected in every case, even if no event falls into the
// range.
void CMidiTrack::SelectRange(long start, long end, unsigned long channelMask) {
  // A range starting behind the part selects the track and no event.
  if (m_pPart != nullptr && start >= m_pPart->GetTotalTicks()) {
    SetSelection(-1, -1);
    Select();
    return;
  }
  SetSelection(start, end);
  Select();
  for (CMidiMeasure* m = GetFirstMeasure(); m != nullptr; m = m->GetNextMeasure()) {
    CMidiSystem* system = m->GetSystem();
    if (system == nullptr) continue;
    if (start >= 0 && system->GetEndTime() <= start) continue;
    // The chain follows the order of the bars, so the first bar starting at or behind the end
    // closes the search.
    if (end >= 0 && system->GetStartTime() >= end) break;
    // Each measure gets the range relative to its own bar, and the values may lie outside it: 1000
    // to 3000 becomes -920 to 1080 in a bar starting at 1920.
    m->SelectRange(start - system->GetStartTime(), end - system->GetStartTime(), channelMask);
  }
}

// Instruments the track plays with.

CMidiInstrument* CMidiTrack::GetDefaultInstrumentForTrack() {
  // The first program change decides, then the first note, then the staff's first instrument. The
  // last resort is the first entry of m_Usage, which is ordered by pointer, so with several
  // instruments it is an arbitrary one.
  if (CMidiTrackEvent* program = GetNextEvent(nullptr, STATUS_PROGRAM, 0))
    if (CMidiInstrument* instrument = GetEventInstrument(program)) return instrument;
  if (CMidiTrackEvent* note = GetNextEvent(nullptr, STATUS_NOTE, 0))
    if (CMidiInstrument* instrument = GetEventInstrument(note)) return instrument;
  if (CStaff* staff = GetCorrespondingStaff()) return staff->GetInstrument(0);
  return m_Usage.empty() ? nullptr : m_Usage.begin()->first;
}

// With a staff the time plays no part. Otherwise the last program change at or before the time
// counts, and there is no instrument until the first one has come.
CMidiInstrument* CMidiTrack::GetInstrumentForTrack(long time) {
  if (GetCorrespondingStaff() != nullptr) return GetDefaultInstrumentForTrack();
  CMidiTrackEvent* program = GetLastEventForTime(time + 1, STATUS_PROGRAM, 0);
  return program == nullptr ? nullptr : GetEventInstrument(program);
}

// Steps back over program changes meant for other channels or devices until one fits both. The + 1
// includes a program change standing exactly at the time.
CMidiProgramChange* CMidiTrack::GetLastProgramForTime(long time, int channel, int device) const {
  for (CMidiTrackEvent* e = GetLastEventForTime(time + 1, STATUS_PROGRAM, 0); e != nullptr;
       e = GetPrevEvent(e, STATUS_PROGRAM, 0)) {
    CMidiInstrument* instrument = GetEventInstrument(e);
    if (instrument != nullptr && instrument->GetChannel() == channel && instrument->GetDevice() == device)
      return static_cast<CMidiProgramChange*>(e);
  }
  return nullptr;
}

CMidiInstrument* CMidiTrack::GetLastInstrumentForTime(long time, int channel, int device) const {
  CMidiProgramChange* program = GetLastProgramForTime(time, channel, device);
  return program == nullptr ? nullptr : program->GetInstrument();
}

void CMidiTrack::CorrectInstruments(CScoreOperator* op) {
  op->BeginOperation(IDS_UNDO_CORRECT_INSTRUMENTS);
  // The track's events in playback order: bar by bar, each bar's list.
  std::vector<CMidiEvent*> events;
  // The events are listed before the first change, so edits made through the operator cannot
  // disturb the walk.
  for (CMidiTrackEvent* e = GetNextEvent(nullptr); e != nullptr; e = GetNextEvent(e))
    if (auto* channelEvent = dynamic_cast<CMidiEvent*>(e)) events.push_back(channelEvent);
  // Holds the instrument of the last program change seen so far for each pair of device and
  // channel. If a program change sets A on device 0, channel 3, a later note there that plays B is
  // switched to A.
  std::map<std::pair<int, int>, CMidiInstrument*> latest;
  for (CMidiEvent* event : events) {
    CMidiInstrument* own = event->GetInstrument();
    if (own == nullptr) continue;
    auto key = std::make_pair(own->GetDevice(), static_cast<int>(own->GetChannel()));
    if (event->GetStatus() == STATUS_PROGRAM) {
      latest[key] = own;
      continue;
    }
    CMidiInstrument* wanted = nullptr;
    auto found = latest.find(key);
    if (found != latest.end()) wanted = found->second;
    // Without an earlier program change in this track the part is asked, and after that the
    // track's own instrument at the event's time. If none of them answers, the event keeps what it
    // has.
    if (wanted == nullptr && m_pPart != nullptr) wanted = m_pPart->GetLastInstrumentForEvent(event, key.second, key.first);
    if (wanted == nullptr) wanted = GetInstrumentForTrack(event->GetAbsTime());
    if (wanted != nullptr && wanted != own) event->OpChangeInstrument(op, wanted);
  }
  op->FinishOperation();
}

// Automatic program changes.

namespace {

// Program changes not flagged as default do not match, so the automatic insertion and removal
// leave them alone.
bool IsDefaultOf(const CMidiTrackEvent* event, const CMidiInstrument* instrument) {
  auto* program = dynamic_cast<const CMidiProgramChange*>(event);
  return program != nullptr && program->IsDefault() && program->GetInstrument() == instrument;
}

}  // namespace

// Works for tracks with a staff and for the automatic drum track, once there is a first measure.
// An existing default program change for the instrument is returned instead of adding a second
// one.
CMidiProgramChange* CMidiTrack::InsertAutoProgramChangeFromScore(CMidiInstrument* instrument) {
  if ((GetCorrespondingStaff() == nullptr && !IsAutoDrums()) || GetFirstMeasure() == nullptr) return nullptr;
  for (CMidiTrackEvent* e = GetNextEvent(nullptr, STATUS_PROGRAM, 0); e != nullptr; e = GetNextEvent(e, STATUS_PROGRAM, 0))
    if (IsDefaultOf(e, instrument)) return static_cast<CMidiProgramChange*>(e);
  CMidi* midi = m_pPart == nullptr ? nullptr : m_pPart->GetMidi();
  auto* program = new CMidiProgramChange(midi == nullptr ? MIDI_NO_ID : midi->GenID());
  program->SetTimes(0, 0);
  program->SetDefault(true);
  GetFirstMeasure()->InsertEvent(program);
  // Only now: the instrument's counting of the program change is its own.
  program->SetInstrument(instrument);
  return program;
}

void CMidiTrack::RemoveAutoProgramChangeFromScore(CMidiInstrument* instrument) {
  if ((GetCorrespondingStaff() == nullptr && !IsAutoDrums()) || GetFirstMeasure() == nullptr) return;
  for (CMidiTrackEvent* e = GetNextEvent(nullptr, STATUS_PROGRAM, 0); e != nullptr; e = GetNextEvent(e, STATUS_PROGRAM, 0))
    if (IsDefaultOf(e, instrument)) {
      // The walk ends with the removal, since GetNextEvent cannot go on from an event that has
      // left its measure.
      e->RemoveSelf();
      return;
    }
}

// Any program change for the instrument at or before the time is accepted, default or not, even
// when others stand in between.
CMidiProgramChange* CMidiTrack::OpInsertAutoProgramChange(CScoreOperator* op, CMidiInstrument* instrument, long time) {
  for (CMidiTrackEvent* e = GetLastEventForTime(time + 1, STATUS_PROGRAM, 0); e != nullptr;
       e = GetPrevEvent(e, STATUS_PROGRAM, 0))
    if (GetEventInstrument(e) == instrument) return static_cast<CMidiProgramChange*>(e);
  CMidiMeasure* measure = GetMeasureForTime(time, false);
  if (measure == nullptr || measure->GetSystem() == nullptr) return nullptr;
  // The operation begins after all checks, so the early returns leave none open.
  op->BeginOperation(IDS_UNDO_INSERT_PROGRAM);
  CMidiProgramChange* program = CMidiProgramChange::OpInsert(
      op, measure, instrument, time - measure->GetSystem()->GetStartTime(), true,
      instrument == nullptr ? 0 : instrument->GetBasicInstrument());
  op->FinishOperation();
  return program;
}

void CMidiTrack::OpRemoveAutoProgramChange(CScoreOperator* op, CMidiInstrument* instrument) {
  // A single remaining use is taken to be the program change itself. With more uses it is still
  // needed, and with 0 there is nothing to remove.
  if (GetInstrumentUsage(instrument) != 1) return;
  // The program changes are collected first, because removing one would break the walk at that
  // point.
  std::vector<CMidiTrackEvent*> programs;
  for (CMidiTrackEvent* e = GetNextEvent(nullptr, STATUS_PROGRAM, 0); e != nullptr; e = GetNextEvent(e, STATUS_PROGRAM, 0))
    if (GetEventInstrument(e) == instrument) programs.push_back(e);
  for (CMidiTrackEvent* program : programs) {
    op->BeginOperation(IDS_UNDO_REMOVE_PROGRAM);
    program->OpRemove(op);
    op->FinishOperation();
  }
}

// Structure edits of a part without a score.

CMidiTrack* CMidiTrack::OpInsert(CScoreOperator* op, CMidiPart* part, int index, const CString& name) {
  // For a part linked to a score nothing is done, as its tracks come with the staves.
  if (op == nullptr || part == nullptr || part->GetCorrespondingPart() != nullptr) return nullptr;
  op->BeginOperation(IDS_UNDO_INSERT_TRACK);
  unsigned int id = op->GetNewID();
  CMidiTrack* track = nullptr;
  if (CMidiAtomOperation::Run(op, new COpMidiTrackIns(part, id, index, name))) {
    // Run reports only success, so the new track is looked up by the id given to it. It then gets
    // a measure in each bar of the part, all within the same operation.
    int at = part->FindTrackByID(id);
    track = at < 0 ? nullptr : part->GetTrack(static_cast<unsigned int>(at));
    for (CMidiSystem* system = part->GetFirstSystem(); track != nullptr && system != nullptr;
         system = system->GetNextSystem())
      CMidiMeasure::OpInsert(op, track, system);
  }
  op->FinishOperation();
  return track;
}

void CMidiTrack::OpRemove(CScoreOperator* op) {
  if (op == nullptr || m_pPart == nullptr) return;
  if (CStaff* staff = GetCorrespondingStaff()) {
    // The staff takes its track with it; the score's pages are laid out
    // again in two passes.
    CMidi* midi = m_pPart->GetMidi();
    // The track may be gone after this call, so midi was fetched before it and no member is
    // touched afterwards.
    staff->Remove(op);
    if (midi != nullptr) {
      midi->RearrangeScorePages();
      midi->RearrangeScorePages();
    }
    return;
  }
  op->BeginOperation(IDS_UNDO_REMOVE_TRACK);
  // The measures go one by one from the end, so the track is empty when it is deleted itself. All
  // steps share one operation and are undone together.
  while (CMidiMeasure* last = GetLastMeasure()) {
    int count = GetNumMeasures();
    last->OpRemove(op);
    if (GetNumMeasures() == count) break;  // a measure that stays would loop forever
  }
  CMidiAtomOperation::Run(op, new COpMidiTrackDel(this));
  op->FinishOperation();
}

// Writes the name to its source: the staff if there is one, otherwise the track-name event,
// inserted at the start of the first measure if missing. m_strName is not set here, and a track
// with neither staff nor measures stays as it is.
void CMidiTrack::OpSetName(CScoreOperator* op, const CString& name) {
  if (op == nullptr) return;
  if (CStaff* staff = GetCorrespondingStaff()) {
    staff->SetNameAndNameAbbr(op, name, name);
    return;
  }
  if (auto* event = dynamic_cast<CMidiTrackNameText*>(GetNextEvent(nullptr, STATUS_META, META_TRACK_NAME)))
    event->OpChangeText(op, name);
  else if (GetFirstMeasure() != nullptr)
    CMidiMetaText::OpInsert(op, META_TRACK_NAME, GetFirstMeasure(), 0, name);
}

// The end of track of a part without a score.

CMidiMetaEOT* CMidiTrack::OpUpdateEOT(CScoreOperator* op, bool toBarEnd) {
  // A track that follows the score is placed at the end of its last bar without using the
  // operator.
  if (m_pPart == nullptr || m_pPart->GetCorrespondingPart() != nullptr) {
    UpdateEOTFromScore();
    return m_pEOT;
  }
  // Inserting the event comes back here: the outer call places it.
  if (m_bUpdatingEOT) return m_pEOT;
  m_bUpdatingEOT = true;
  long time = GetAbsEOTTime();
  CMidiMeasure* measure = GetMeasureForTime(time, true);
  if (measure != nullptr && measure->GetSystem() != nullptr) {
    // With the last event at 2000 in a bar from 1920 to 3840, the end goes to 2000, or to 3840
    // with toBarEnd.
    if (toBarEnd) time = measure->GetSystem()->GetEndTime();
    if (m_pEOT != nullptr && m_pEOT->GetMeasure() != nullptr)
      m_pEOT->OpChangeTime(op, time);
    else
      m_pEOT = CMidiMetaEOT::OpInsert(op, measure, time - measure->GetSystem()->GetStartTime());
  }
  // No return lies between raising and lowering the flag, so it cannot stay up and block later
  // updates.
  m_bUpdatingEOT = false;
  return m_pEOT;
}

void CMidiTrack::SplitMidi0(const std::vector<CMidiTrack*>& tracksByChannel, CMidiTrack* defaultTrack) {
  // A measure's events leave for other tracks only: the walk over this
  // track's measures is not disturbed.
  for (CMidiMeasure* measure = GetFirstMeasure(); measure != nullptr; measure = measure->GetNextMeasure())
    measure->SplitMidi0(tracksByChannel, defaultTrack);
}
