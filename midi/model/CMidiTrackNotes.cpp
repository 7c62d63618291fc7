// The members of CMidiTrack that lay notes out over bar lines: a note that
// crosses a bar line is kept as a chain of tied notes, one per bar.
#include "midi/model/CMidi.h"
#include "midi/model/CMidiDurationEndEvent.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiSystem.h"
#include "midi/model/CMidiTrack.h"

namespace {

long BarLength(const CMidiMeasure* measure) {
  return measure == nullptr || measure->GetSystem() == nullptr ? 0 : measure->GetSystem()->GetMeasureDuration();
}

// Puts the note at time 0 of measure (inserting or moving it there).
void PlaceAtBarStart(CMidiNote* note, CMidiMeasure* measure) {
  if (note->GetMeasure() != measure) {
    if (note->GetMeasure() != nullptr) note->RemoveSelfFromMeasure(note->GetMeasure(), false);
    note->SetTimes(0, 0);
    note->InsertSelfToMeasure(measure);
  } else {
    note->SetTimes(0, 0);
    measure->SortEvent(note);
  }
}

}  // namespace

bool CMidiTrack::MoveNote(CMidiNote* note, long time, long duration) {
  if (duration < 0) duration = note->GetTotalDuration(MIDI_TIME_PLAYED);
  CMidiMeasure* measure = note->GetMeasure();
  if (measure != nullptr && measure->GetTrack() == this && note->GetAbsTime() == time &&
      note->GetTotalDuration(MIDI_TIME_PLAYED) == duration)
    return true;
  CMidiSystem* system = measure == nullptr ? nullptr : measure->GetSystem();
  if (system != nullptr && measure->GetTrack() == this && time >= system->GetStartTime() &&
      time < system->GetStartTime() + system->GetMeasureDuration()) {
    long relative = time - system->GetStartTime();
    if (relative != note->GetTime(MIDI_TIME_PLAYED)) {
      note->SetTimes(relative, relative);
      measure->SortEvent(note);
    }
    return SetNoteLength(note, duration);
  }
  if (measure != nullptr) note->RemoveSelfFromMeasure(measure, false);
  CMidiMeasure* target = GetOrCreateMeasureForTime(time, false);
  if (target == nullptr || target->GetSystem() == nullptr) return false;
  long relative = time - target->GetSystem()->GetStartTime();
  note->SetTimes(relative, relative);
  note->InsertSelfToMeasure(target);
  return SetNoteLength(note, duration);
}

bool CMidiTrack::SetNoteLength(CMidiNote* note, long length) {
  CMidiMeasure* measure = note->GetMeasure();
  if (measure == nullptr || measure->GetSystem() == nullptr) {
    note->SetDurations(length, length);
    return true;
  }
  // The bars up to the note's end; the chain below walks them from the
  // note's own bar, so no search from the first bar is needed. A note that
  // ends within the part's last bar, its own, needs no more of them (a
  // file's read ends most of its notes there).
  CMidiSystem* ownBar = measure->GetSystem();
  long ownRoom = BarLength(measure) - note->GetTime(MIDI_TIME_PLAYED);
  if (m_pPart != nullptr && !(ownRoom >= 0 && length <= ownRoom && ownBar == m_pPart->GetLastSystem() &&
                              ownBar->GetNextSystem() == nullptr)) {
    m_pPart->AppendSystemsForTime(note->GetAbsTime() + (length > 0 ? length : 0), true);
    ownRoom = BarLength(measure) - note->GetTime(MIDI_TIME_PLAYED);
  }

  // A note alone in its chain whose new length stays within its bar (every
  // note a file's release ends there) keeps its end event listed and only
  // moves it: the rebuild below would take the end out, let the new length
  // make a second end, delete that and list the first one again, with the
  // same order of events at the end of it. The second end's identifier is
  // still taken, so that later objects get the identifiers they got before.
  // On a track of a staff, or of the automatic drums, taking the end out
  // and in again also updates the score's automatic program changes, and
  // while the model has a playback state it tells the state that the end
  // left (its buffered release and its place in the playing order): those
  // notes take the rebuild.
  const bool plain = MovesItsEndAlone(note);
  if (plain && !(length > ownRoom && ownRoom > 0)) {
    MoveEndAlone(note, length);
    return true;
  }
  // Such a note, first of no chain either, that sounds past its bar (a
  // file's note released in a later bar) has its chain laid out at once.
  if (plain && note->GetPrevTiedNote() == nullptr && LayOutPlainNote(note, length)) return true;

  // The chain's end event waits aside while the chain is rebuilt.
  CMidiNote* oldLast = note->GetLastTiedNote();
  CMidiDurationEndEvent* end = oldLast->GetEnd();
  if (end != nullptr) {
    oldLast->SetEnd(nullptr);
    end->SetSplitNote(nullptr);
    if (end->GetMeasure() != nullptr) end->RemoveSelfFromMeasure(end->GetMeasure(), false);
  }

  CMidiNote* current = note;
  long room = BarLength(measure) - note->GetTime(MIDI_TIME_PLAYED);
  while (length > room && room > 0) {
    current->SetDurations(room, room);
    length -= room;
    CMidiSystem* nextBar = current->GetMeasure()->GetSystem()->GetNextSystem();
    CMidiMeasure* nextMeasure = nextBar == nullptr ? nullptr : nextBar->GetMeasureByTrack(this);
    if (nextMeasure == nullptr) break;
    CMidiNote* next = current->GetNextTiedNote();
    if (next == nullptr) {
      CMidi* midi = m_pPart == nullptr ? nullptr : m_pPart->GetMidi();
      next = new CMidiNote(midi == nullptr ? MIDI_NO_ID : midi->GenID(), *current);
      next->SetInstrument(current->GetInstrument());
      PlaceAtBarStart(next, nextMeasure);
      next->SetPrevTiedNote(current);
    } else {
      PlaceAtBarStart(next, nextMeasure);
    }
    room = BarLength(nextMeasure);
    current = next;
  }
  current->SetDurations(length, length);

  // Pieces of the old chain beyond the new end go.
  CMidiNote* rest = current->GetNextTiedNote();
  current->SetNextTiedNote(nullptr);
  while (rest != nullptr) {
    CMidiNote* following = rest->GetNextTiedNote();
    rest->SetNextTiedNote(nullptr);
    if (rest->GetMeasure() != nullptr)
      rest->RemoveSelf();
    else
      delete rest;
    rest = following;
  }

  if (end != nullptr) {
    if (current->GetMeasure() == nullptr) {
      delete end;
      return true;
    }
    current->RemoveEnd();
    current->SetEnd(end);
    if (current != note) {
      end->SetSplitNote(note);
      end->CMidiTrackEvent::SetDisplayTime(0);
    }
  }
  return true;
}

bool CMidiTrack::MovesItsEndAlone(const CMidiNote* note) const {
  const CMidiMeasure* measure = note->GetMeasure();
  const CMidiDurationEndEvent* end = note->GetEnd();
  const CMidi* midi = note->GetMidi();
  return note->GetNextTiedNote() == nullptr && end != nullptr && end->GetMeasure() == measure &&
         end->GetSplitNote() == nullptr && (midi == nullptr || midi->GetState() == nullptr) &&
         note->GetCorrespondingScoreObject() == nullptr && !IsAutoDrums() && GetCorrespondingStaff() == nullptr;
}

void CMidiTrack::MoveEndAlone(CMidiNote* note, long length) {
  // Such a note asks for no other end, so only the end moves.
  if (length != note->GetDuration(MIDI_TIME_PLAYED)) {
    if (CMidi* midi = note->GetMidi()) midi->GenID();
    note->SetDurationsMovingEnd(length);
  } else {
    note->SetDisplayDuration(length);
    note->GetMeasure()->MoveNoteEnd(note->GetEnd(), note);
  }
}

bool CMidiTrack::SetLengthWithinBar(CMidiNote* note, long length) {
  const CMidiMeasure* measure = note->GetMeasure();
  if (measure == nullptr || measure->GetSystem() == nullptr || length < 0 || !MovesItsEndAlone(note)) return false;
  MoveEndAlone(note, length);
  return true;
}

bool CMidiTrack::LayOutPlainNote(CMidiNote* note, long length) {
  // The rebuild below a bar without this track's measure ends the chain
  // short there: such a note takes the rebuild, and nothing has changed yet.
  CMidiMeasure* measure = note->GetMeasure();
  const long ownRoom = BarLength(measure) - note->GetTime(MIDI_TIME_PLAYED);
  for (long left = length, room = ownRoom; left > room && room > 0;) {
    left -= room;
    CMidiSystem* nextBar = measure->GetSystem()->GetNextSystem();
    measure = nextBar == nullptr ? nullptr : nextBar->GetMeasureByTrack(this);
    if (measure == nullptr) return false;
    room = BarLength(measure);
  }

  // What the rebuild ends with, made directly: the note and every piece of
  // its chain but the last fill their bars, each piece made as a copy of
  // the one before at time 0 of the next bar's measure, and the note's own
  // end event goes behind the last piece. The rebuild gives the note, and
  // each piece as it enters, an end event of its own that the next piece
  // or the end at the last piece then deletes: those ends are not made
  // here, but their identifiers are still taken in the rebuild's order, so
  // that every later object gets the identifier it got before, and the
  // ranks a measure had gathered at its last time are forgotten where such
  // an end came and went (CMidiMeasure::EnterPieceAsRead).
  CMidi* midi = note->GetMidi();
  auto takeID = [midi] { return midi == nullptr ? MIDI_NO_ID : midi->GenID(); };
  CMidiDurationEndEvent* end = note->GetEnd();
  note->SetEnd(nullptr);
  end->RemoveSelfFromMeasure(end->GetMeasure(), false);
  measure = note->GetMeasure();
  long room = ownRoom;
  // The note's end of the rebuild is made when its length changes.
  if (room != note->GetDuration(MIDI_TIME_PLAYED)) takeID();
  note->StoreDurations(room, room);
  CMidiNote* current = note;
  while (length > room && room > 0) {
    length -= room;
    measure = measure->GetSystem()->GetNextSystem()->GetMeasureByTrack(this);
    const unsigned int id = takeID();
    current = current->ContinueInMeasureAsRead(measure, id);
    takeID();  // the piece's own end of the rebuild
    room = BarLength(measure);
    if (length > room && room > 0) current->StoreDurations(room, room);
  }
  current->StoreDurations(length, length);
  current->SetEnd(end);
  end->SetSplitNote(note);
  end->CMidiTrackEvent::SetDisplayTime(0);
  return true;
}
