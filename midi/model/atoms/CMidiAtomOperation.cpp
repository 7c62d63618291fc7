/*
 * Translates between identifier paths and pointers into the MIDI model, and hands atoms to the
 * score operator. MakePath and MakeEventPath record where an object sits; FindPointers walks such
 * a path back down, part first, then bar and track, then measure, then event, so each step depends
 * on those before it.
 */
#include "midi/model/atoms/CMidiAtomOperation.h"

#include "midi/model/CMidi.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiSystem.h"
#include "midi/model/CMidiTrack.h"
#include "midi/model/CMidiTrackEvent.h"
#include "operations/CScoreOperator.h"
#include "operations/IScoreDocument.h"

void CMidiAtomOperation::SetDocument(IScoreDocument* document) {
  // A null document, or one without a MIDI model, leaves the model set earlier in place.
  if (document != nullptr && document->GetMidi() != nullptr) m_pMidi = document->GetMidi();
}

bool CMidiAtomOperation::FindPointers(CMidi* midi, const CMidiPath& path, CMidiPointers& pointers) {
  // Clears the results of an earlier lookup first. After a false return, the pointers found before
  // the failing step stay filled in.
  pointers = CMidiPointers();
  if (midi == nullptr) return false;
  // A path without a part succeeds with all pointers null, and its other identifiers are not
  // looked at.
  if (path.m_nPart == MIDI_NO_ID) return true;
  pointers.m_pPart = midi->GetPartByID(path.m_nPart);
  if (pointers.m_pPart == nullptr) return false;
  if (path.m_nSystem != MIDI_NO_ID) {
    pointers.m_pSystem = pointers.m_pPart->GetSystemByID(path.m_nSystem);
    if (pointers.m_pSystem == nullptr) return false;
  }
  if (path.m_nTrack != MIDI_NO_ID) {
    pointers.m_pTrack = pointers.m_pPart->GetTrackByID(path.m_nTrack);
    if (pointers.m_pTrack == nullptr) return false;
  }
  // The bar is searched in preference to the track. With neither in the path the measure stays
  // null and the lookup fails.
  if (path.m_nMeasure != MIDI_NO_ID) {
    if (pointers.m_pSystem != nullptr)
      pointers.m_pMeasure = pointers.m_pSystem->GetMeasureByID(path.m_nMeasure);
    else if (pointers.m_pTrack != nullptr)
      pointers.m_pMeasure = pointers.m_pTrack->GetMeasureByID(path.m_nMeasure);
    if (pointers.m_pMeasure == nullptr) return false;
  } else if (pointers.m_pSystem != nullptr && pointers.m_pTrack != nullptr) {
    // A path that names bar and track but no measure names the bar's measure
    // of the track (null when it has none).
    pointers.m_pMeasure = pointers.m_pSystem->GetMeasureByTrack(pointers.m_pTrack);
  }
  if (path.m_nEvent != MIDI_NO_ID) {
    // Events are found only through their measure, so a path that names an event but leads to no
    // measure fails.
    if (pointers.m_pMeasure != nullptr) pointers.m_pEvent = pointers.m_pMeasure->GetEventByID(path.m_nEvent);
    if (pointers.m_pEvent == nullptr) return false;
  }
  return true;
}

CMidiPath CMidiAtomOperation::MakePath(const CMidiPart* part, const CMidiSystem* system, const CMidiTrack* track,
                                       const CMidiMeasure* measure) {
  CMidiPath path;
  if (part != nullptr) path.m_nPart = part->GetID();
  if (system != nullptr) path.m_nSystem = system->GetID();
  if (track != nullptr) path.m_nTrack = track->GetID();
  if (measure != nullptr) path.m_nMeasure = measure->GetID();
  return path;
}

CMidiPath CMidiAtomOperation::MakeEventPath(const CMidiTrackEvent* event) {
  CMidiMeasure* measure = event->GetMeasure();
  // An event outside a measure gets a path with no identifier filled in but its own.
  CMidiPath path = measure == nullptr ? CMidiPath() : MakePath(event->GetPart(), measure->GetSystem(), event->GetTrack(), measure);
  path.m_nEvent = event->GetID();
  return path;
}

CMidi* CMidiAtomOperation::MidiOf(const CMidiTrackEvent* event) { return event->GetMidi(); }

// Takes charge of the atom on failure: when there is no operator or it refuses, the atom is
// deleted here, so the caller must not touch it after false.
bool CMidiAtomOperation::Run(CScoreOperator* op, CAtomOperation* atom) {
  if (op != nullptr && op->ExecuteAtom(atom)) return true;
  delete atom;
  return false;
}
