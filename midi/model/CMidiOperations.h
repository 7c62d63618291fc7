// CMidiOperations: the one insertion step every MIDI event class uses. It
// makes an event of a status (and, for meta and system events, a subtype)
// with a new identifier at a bar-relative time of a measure, undoably when
// the operator keeps a history, and answers it as the class asked for (null
// when none was made or it is of another class). Besides, where an event
// inserted into a score-linked measure is made as a score chunk instead.
#pragma once

#include "score-base/midi-link/CMidiInstrument.h"
#include "midi/model/CMidiEvent.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiSystem.h"
#include "midi/model/CMidiTrack.h"
#include "midi/model/atoms/CMidiAtomOperation.h"
#include "midi/model/atoms/COpMidiEventIns.h"
#include "operations/CScoreOperator.h"

class CMeasure;

class CMidiOperations {
 public:
  // Where an insertion into a measure mirrored from the score puts the
  // score chunk that the event will mirror: the score measure, the voice of
  // the instrument's staff (-1 without), a new identifier and the score
  // time of the bar-relative time.
  struct ScorePlace {
    CMeasure* measure = nullptr;
    int voice = -1;
    unsigned int id = 0;
    unsigned long time = 0;
  };
  // False (the event goes in as a MIDI event) for a measure without score
  // measure or bar.
  static bool GetScorePlace(CScoreOperator* op, CMidiMeasure* measure, CMidiInstrument* instrument, long time,
                            ScorePlace& place) {
    if (op == nullptr || measure == nullptr || measure->GetSystem() == nullptr) return false;
    place.measure = measure->GetCorrespondingScoreMeasure();
    if (place.measure == nullptr) return false;
    place.voice = -1;
    if (instrument != nullptr) instrument->GetCorrespondingScoreStaff(&place.voice);
    place.id = op->GetNewID();
    place.time = static_cast<unsigned long>(measure->GetSystem()->GetScoreTimePos(time));
    return true;
  }

  template <class T>
  static T* OpInsertInternal(CScoreOperator* op, CMidiMeasure* measure, long time, int type, int subtype) {
    T* event = OpInsertInternalNoEOTUpdate<T>(op, measure, time, type, subtype);
    if (measure != nullptr && measure->GetTrack() != nullptr) measure->GetTrack()->OpUpdateEOT(op, false);
    return event;
  }

  // The same without letting the track re-place its end of track (the end
  // of track itself is inserted this way).
  template <class T>
  static T* OpInsertInternalNoEOTUpdate(CScoreOperator* op, CMidiMeasure* measure, long time, int type,
                                        int subtype) {
    if (op == nullptr || measure == nullptr) return nullptr;
    unsigned int id = op->GetNewID();
    if (op->GetUndoManager() != nullptr)
      CMidiAtomOperation::Run(op, new COpMidiEventIns(measure, id, time, type, subtype));
    else
      COpMidiEventIns::DoIt(measure, id, time, type, subtype);
    // Tempo and time signatures go to their bar's tempo measure.
    CMidiTrackEvent* event = measure->GetEventByID(id);
    if (event == nullptr && measure->GetSystem() != nullptr && measure->GetSystem()->GetTempoMeasure() != nullptr)
      event = measure->GetSystem()->GetTempoMeasure()->GetEventByID(id);
    return dynamic_cast<T*>(event);
  }

  // The same, then the event takes the instrument (undoably).
  template <class T>
  static T* OpInsertInternal(CScoreOperator* op, CMidiMeasure* measure, long time, int type, int subtype,
                             CMidiInstrument* instrument) {
    T* event = OpInsertInternal<T>(op, measure, time, type, subtype);
    if (event != nullptr) event->OpChangeInstrument(op, instrument);
    return event;
  }
};
