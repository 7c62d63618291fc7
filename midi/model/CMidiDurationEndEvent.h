// CMidiDurationEndEvent: the end of a duration event (a note-off), kept in
// the measure of the end time. It forwards messages and file bytes to its
// main event with the message index negated. When a note split over bar
// lines hands its end to the last piece of the chain, the split note is
// remembered so that the end still closes it when the piece is hidden.
#pragma once

#include "midi/model/CMidiTrackEvent.h"

class CMidiDurationEvent;
class CMidiNote;

class CMidiDurationEndEvent final : public CMidiTrackEvent {
 public:
  // At main's end times; main is not null. The main's SetEnd attaches it.
  CMidiDurationEndEvent(unsigned int id, CMidiDurationEvent* main, int type);
  // Clears the main event's end when it is this.
  ~CMidiDurationEndEvent() override;

  CMidiDurationEvent* GetMainDurationEvent() const { return m_pMain; }
  void SetMainEvent(CMidiDurationEvent* main) { m_pMain = main; }
  CMidiNote* GetSplitNote() const { return m_pSplitNote; }
  void SetSplitNote(CMidiNote* note) { m_pSplitNote = note; }

  int GetNumMessages() const override;
  int GetStatus(int index) const override;
  using CMidiTrackEvent::GetStatus;
  unsigned long GetShortMessage(int index) override;
  bool Write(CMidiFileHelper* buffer, MidiTimeType type) override;
  bool IsEventVisible(MidiTimeType type) const override;
  // Edits go to the first note of the main note's tie chain; the end's time
  // (column 2) sets that note's duration.
  bool SetParam(CScoreOperator* op, CMidiParam* param) override;

 private:
  CMidiDurationEvent* m_pMain;
  CMidiNote* m_pSplitNote;
};
