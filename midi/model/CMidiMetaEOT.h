// CMidiMetaEOT: the end-of-track meta event (type 0x2F), FF 2F 00 in a
// file. A track keeps one in one of its measures (CMidiTrack::SetEOT); when
// it leaves its measure to be deleted it tells the track, which then forgets
// it, and when it enters a measure of a track that has none, the track takes
// it.
#pragma once

#include "midi/model/CMidiMetaEvent.h"

class CMidiMetaEOT : public CMidiMetaEvent {
 public:
  static const int kMetaType = 0x2F;

  explicit CMidiMetaEOT(unsigned int id);
  ~CMidiMetaEOT() override;

  // A new end-of-track event at a bar-relative time of the measure, as one
  // undo group that leaves the track's end of track alone; null when none
  // was made.
  static CMidiMetaEOT* OpInsert(CScoreOperator* op, CMidiMeasure* measure, long time);

  CMidiTrackEvent* Clone() const override;
  // Entering a measure of a track without an end of track makes it the
  // track's (an undone removal brings it back this way).
  bool InsertSelfToMeasure(CMidiMeasure* measure) override;
  bool RemoveSelfFromMeasure(CMidiMeasure* measure, bool deleteSelf) override;
  bool Write(CMidiFileHelper* buffer, MidiTimeType type) override;
  // Consumes nothing.
  bool Read(int length, CMidiFileHelper* buffer) override;
  // Moves the end of track undoably; nothing at the time it has.
  void OpChangeTime(CScoreOperator* op, long absTime) override;
  // One deletion atom, inside the caller's operation.
  bool OpRemove(CScoreOperator* op) override;
};
