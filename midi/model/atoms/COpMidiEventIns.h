// COpMidiEventIns: inserts a new event into a measure under a given
// identifier at a bar-relative played time. The event is made by status
// and subtype with its class's default content, or, when the atom carries
// the content of a deleted event, as a copy of that content (the inverse of
// a deletion restores the event whole). Tempo and time-signature events go
// to their bar's tempo measure whatever measure of the bar is named. The
// inverse deletes the event again.
#pragma once

#include "midi/model/atoms/CMidiAtomOperation.h"

class COpMidiEventIns : public CMidiAtomOperation {
 public:
  COpMidiEventIns(CMidiMeasure* measure, unsigned int id, long time, int status, int subtype);
  // path names the measure and, at the event level, the new identifier.
  // content (may be null) is owned by the atom.
  COpMidiEventIns(CMidi* midi, const CMidiPath& path, long time, int status, int subtype,
                  CMidiTrackEvent* content = nullptr);
  ~COpMidiEventIns() override;

  bool Execute() override;
  COperation* CreateInverted() override;

  // A new event of a status (and, for meta and system events, subtype)
  // with that identifier; null for a status without an event class here.
  static CMidiTrackEvent* CreateMidiEvent(unsigned int id, int status, int subtype);
  // Makes the event, sets both its times and inserts it; false when no event
  // was made or the measure already holds that identifier.
  static bool DoIt(CMidiMeasure* measure, unsigned int id, long time, int status, int subtype);
  // Inserts event (times as they are); false, and the event deleted, when
  // the measure already holds its identifier.
  static bool InsertNew(CMidiMeasure* measure, CMidiTrackEvent* event);

 private:
  CMidiPath m_Path;
  long m_nTime;
  int m_nStatus;
  int m_nSubtype;
  CMidiTrackEvent* m_pContent;  // owned; null: default content
};
