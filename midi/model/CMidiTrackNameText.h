// CMidiTrackNameText: the track-name meta event (type 0x03). In a track
// linked to a staff it shows and changes the staff's name; in a track
// without staff the first track-name event of the track names the track.
#pragma once

#include "midi/model/CMidiMetaText.h"

class CMidiTrackNameText : public CMidiMetaText {
 public:
  explicit CMidiTrackNameText(unsigned int id);

  // The staff's name in a track linked to a staff, else its own text.
  CString GetText() const override;
  // Stores the text; a track with a staff takes it as its name, a track
  // without one only when no earlier track-name event precedes this one.
  void SetText(CString text) override;
  // Both refresh the track's name.
  bool InsertSelfToMeasure(CMidiMeasure* measure) override;
  bool RemoveSelfFromMeasure(CMidiMeasure* measure, bool deleteSelf) override;
  CMidiTrackEvent* OpInsertCopy(CScoreOperator* op, CMidiMeasure* measure, long time) override;

 protected:
  CMidiMetaText* NewOfClass() const override;
};
