// CMidiOperations: the one insertion step every MIDI event class uses. It
// makes an event of a status (and, for meta and system events, a subtype)
// with a new identifier at a bar-relative time of a measure, undoably when
// the operator keeps a history, and answers it as the class asked for (null
// when none was made or it is of another class).
#pragma once

#include "midi/model/CMidiEvent.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiSystem.h"
#include "midi/model/CMidiTrack.h"
#include "midi/model/atoms/CMidiAtomOperation.h"
#include "midi/model/atoms/COpMidiEventIns.h"
#include "operations/CScoreOperator.h"

class CMidiOperations {
 public:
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
