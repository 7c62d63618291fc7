// COpTempoMarkData: changes a metronome mark's note value, dots, value and
// display flag (CTempoMarkChunk::SetData, which refreshes its MIDI tempo).
// Keeps the path down to the mark (depth 1); inverts into itself with the
// old and new values swapped.
#pragma once

#include "score-model/atoms/CScoreAtomOperation.h"
#include "score-model/elements/CScoreUnits.h"

class CTempoMarkChunk;

class COpTempoMarkData : public CScoreAtomOperation {
 public:
  // The data a mark shows.
  struct Data {
    QVF_DURATION duration;
    int dots;
    int value;
    bool display;
  };

  COpTempoMarkData(CTempoMarkChunk* mark, QVF_DURATION duration, int dots, int value, bool display);
  // The inverse's form: the path, the new and the old data.
  COpTempoMarkData(const unsigned int* path, const Data& newData, const Data& oldData);

  bool Execute() override;
  COperation* CreateInverted() override;

 private:
  Data m_New;
  Data m_Old;
};
