/*
 * Keeps a duration event and its separate end event consistent. Changes of the played time or
 * length store the value, let UpdateEndEvent create or drop the end, and then let PlaceEnd set the
 * end's times and its position in the measure. Display changes only adjust the end's display time.
 * The link runs both ways, so whichever side goes first has to clear it.
 */
#include "midi/model/CMidiDurationEvent.h"

#include "midi/model/CMidi.h"
#include "midi/model/CMidiDurationEndEvent.h"
#include "midi/model/CMidiFileHelper.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiSystem.h"

CMidiDurationEvent::CMidiDurationEvent(unsigned int id)
    : CMidiEvent(id), m_pEnd(nullptr), m_nDuration(0), m_nDisplayDuration(0), m_nEndType(0) {}

CMidiDurationEvent::~CMidiDurationEvent() {
  CMidiDurationEndEvent* end = m_pEnd;
  m_pEnd = nullptr;
  // An end that now names another main event is left to that one. Clearing m_pEnd beforehand means
  // ForgetEnd finds nothing to do when the end is deleted.
  if (end != nullptr && end->GetMainDurationEvent() == this) {
    end->SetMainEvent(nullptr);
    if (end->GetMeasure() != nullptr)
      end->RemoveSelf();
    else
      delete end;
  }
}

namespace {

// Gives an end event its times. An end event has the base's setters (its
// class is final and overrides neither), so they are named directly: two
// held stores in line, where SetTimes would ask the event's table for each.
void SetEndTimes(CMidiDurationEndEvent* end, long played, long display) {
  end->CMidiTrackEvent::SetTime(played);
  end->CMidiTrackEvent::SetDisplayTime(display);
}

}  // namespace

void CMidiDurationEvent::ForgetEnd(const CMidiDurationEndEvent* end) {
  if (m_pEnd == end) m_pEnd = nullptr;
}

void CMidiDurationEvent::PlaceEnd() {
  if (m_pEnd == nullptr) return;
  SetEndTimes(m_pEnd, GetTime(MIDI_TIME_PLAYED) + m_nDuration, GetTime(MIDI_TIME_DISPLAY) + m_nDisplayDuration);
  // Only an end in the same measure is sorted again; one listed elsewhere just gets its new times.
  if (CMidiMeasure* measure = GetMeasure())
    if (m_pEnd->GetMeasure() == measure) measure->SortEvent(m_pEnd, this);
}

bool CMidiDurationEvent::SetTime(long time) {
  if (time == GetTime(MIDI_TIME_PLAYED)) return true;
  CMidiTrackEvent::SetTime(time);
  // UpdateEndEvent must come first, as it may create or delete the end that PlaceEnd then works
  // on.
  UpdateEndEvent();
  PlaceEnd();
  return true;
}

bool CMidiDurationEvent::SetDuration(long duration) {
  // Lengths are compared in the form HeldDuration gives, which is the form stored.
  if (HeldDuration(duration) == m_nDuration) return true;
  m_nDuration = HeldDuration(duration);
  UpdateEndEvent();
  PlaceEnd();
  return true;
}

// Has no early return for equal values, so the end is checked and placed again even when time and
// length stay the same.
void CMidiDurationEvent::ForceUpdateEndEvent(long time, long duration) {
  CMidiTrackEvent::SetTime(time);
  m_nDuration = HeldDuration(duration);
  UpdateEndEvent();
  PlaceEnd();
}

bool CMidiDurationEvent::SetDisplayTime(long time) {
  if (time == GetTime(MIDI_TIME_DISPLAY)) return true;
  CMidiTrackEvent::SetDisplayTime(time);
  // The end is not sorted again here, unlike after a change of the played time.
  if (m_pEnd != nullptr) m_pEnd->CMidiTrackEvent::SetDisplayTime(time + m_nDisplayDuration);
  return true;
}

bool CMidiDurationEvent::SetDisplayDuration(long duration) {
  if (HeldDuration(duration) == m_nDisplayDuration) return true;
  m_nDisplayDuration = HeldDuration(duration);
  if (m_pEnd != nullptr) m_pEnd->CMidiTrackEvent::SetDisplayTime(GetTime(MIDI_TIME_DISPLAY) + m_nDisplayDuration);
  return true;
}

bool CMidiDurationEvent::SetDurations(long played, long display) {
  SetDuration(played);
  SetDisplayDuration(display);
  return true;
}

// The event must have an end and be in a measure, as neither is checked. Both lengths become the
// same.
void CMidiDurationEvent::SetDurationsMovingEnd(long length) {
  m_nDuration = m_nDisplayDuration = HeldDuration(length);
  SetEndTimes(m_pEnd, GetTime(MIDI_TIME_PLAYED) + m_nDuration, GetTime(MIDI_TIME_DISPLAY) + m_nDisplayDuration);
  GetMeasure()->MoveNoteEnd(m_pEnd, this);
}

// The end held before is neither unlinked nor deleted here, so a caller that replaces one has to
// deal with it. An end in no measure yet joins this event's measure, while one listed in another
// measure stays there.
void CMidiDurationEvent::SetEnd(CMidiDurationEndEvent* end) {
  // Told where this event and the end it takes are listed: every other event
  // the change concerns (the end it leaves, the event the end leaves) left
  // the model or took its part in it through a change told already.
  CMidiMeasure::NoteTouched(this);
  CMidiMeasure::NoteTouched(end);
  m_pEnd = end;
  if (end == nullptr) return;
  end->SetMainEvent(this);
  SetEndTimes(end, GetTime(MIDI_TIME_PLAYED) + m_nDuration, GetTime(MIDI_TIME_DISPLAY) + m_nDisplayDuration);
  if (CMidiMeasure* measure = GetMeasure()) {
    if (end->GetMeasure() == nullptr)
      measure->InsertEventBehind(end, this);
    else if (end->GetMeasure() == measure)
      measure->SortEvent(end, this);
  }
  CMidiMeasure::NoteEndPlace(this, end);
}

CMidiDurationEndEvent* CMidiDurationEvent::CreateEnd(CMidi* model) {
  // The model argument supplies the id while the event belongs to no model; with neither, the end
  // gets MIDI_NO_ID.
  CMidi* midi = model != nullptr ? model : GetMidi();
  unsigned int id = midi == nullptr ? MIDI_NO_ID : midi->GenID();
  return new CMidiDurationEndEvent(id, this, m_nEndType);
}

void CMidiDurationEvent::TakeNewEnd(CMidi* model) {
  CMidiDurationEndEvent* end = CreateEnd(model);
  // The new end already names this event and stands at its end times.
  CMidiMeasure* measure = GetMeasure();
  // The short way applies only if there is no earlier end and the measure can append the new one;
  // otherwise SetEnd links and places it.
  if (m_pEnd == nullptr && measure != nullptr && measure->AppendEndBehindLast(end, this)) {
    m_pEnd = end;
    return;
  }
  SetEnd(end);
}

void CMidiDurationEvent::RemoveEnd() {
  CMidiDurationEndEvent* end = m_pEnd;
  m_pEnd = nullptr;
  if (end == nullptr) return;
  // Both links are cleared before the end goes, so its destructor does not call back. A listed end
  // leaves through its measure, an unlisted one is deleted directly.
  end->SetMainEvent(nullptr);
  if (end->GetMeasure() != nullptr)
    end->RemoveSelf();
  else
    delete end;
}

// Holds the rule that an event has an end only while it is in a measure and its played length is
// not negative. A length of 0 still has an end.
void CMidiDurationEvent::UpdateEndEvent() {
  if (GetMeasure() == nullptr || m_nDuration < 0) {
    RemoveEnd();
    return;
  }
  if (m_pEnd == nullptr) SetEnd(CreateEnd());
}

bool CMidiDurationEvent::InsertSelfToMeasure(CMidiMeasure* measure) {
  if (!CMidiEvent::InsertSelfToMeasure(measure)) return false;
  UpdateEndEvent();
  return true;
}

bool CMidiDurationEvent::RemoveSelfFromMeasure(CMidiMeasure* measure, bool deleteSelf) {
  // Returns straight away, because the object may no longer exist after this call; the destructor
  // takes care of the end.
  if (deleteSelf) return CMidiEvent::RemoveSelfFromMeasure(measure, true);
  if (!CMidiEvent::RemoveSelfFromMeasure(measure, false)) return false;
  // With the event out of its measure, this drops the end as well.
  UpdateEndEvent();
  return true;
}

CString CMidiDurationEvent::GetParamString(int index, MidiTimeType type) const {
  if (index != 3) return CMidiEvent::GetParamString(index, type);
  CMidiMeasure* measure = GetMeasure();
  if (measure == nullptr || measure->GetSystem() == nullptr) return CString();
  int bars = 0, beats = 0, ticks = 0;
  // The length is counted from the played start for both time types, since bars and beats depend
  // on where it begins. One bar, two beats and 30 ticks read 1:2:0030.
  measure->GetSystem()->GetMeasureBeatDuration(GetTime(MIDI_TIME_PLAYED), GetDuration(type), bars, beats, &ticks);
  CString text;
  text.Format("%d:%d:%04d", bars, beats, ticks);
  return text;
}
