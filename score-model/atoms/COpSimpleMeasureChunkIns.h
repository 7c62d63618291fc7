// COpSimpleMeasureChunkIns: creates a simple measure symbol (breath mark,
// dynamic mark, expression, fingering, pedal mark or tempo word) of a kind
// with a given identifier and puts it into a measure at a logical position.
// Keeps the path down to the measure and the new identifier at the chunk
// level with depth 0; inverts into COpSimpleMeasureChunkDel. The symbol's
// pitchEx and other values come back through the atoms recorded around it.
#pragma once

#include "score-model/atoms/CScoreAtomOperation.h"

class CMeasure;

class COpSimpleMeasureChunkIns : public CScoreAtomOperation {
 public:
  COpSimpleMeasureChunkIns(CMeasure* measure, unsigned long type, int kind, unsigned int id, int pos);
  // The inverse's form: the path with the identifier at the chunk level and
  // the symbol's place among the measure's symbols at its position when it
  // was taken out (-1: after them).
  COpSimpleMeasureChunkIns(const unsigned int* path, unsigned long type, int kind, int pos, int place = -1);

  bool Execute() override;
  COperation* CreateInverted() override;
  // Creates the symbol of the type code ('brth', 'dyns', 'expr', 'fing',
  // 'pedl', 'temp'; the kind goes to the dynamic mark, the fingering, the
  // pedal mark and the tempo word), positions and inserts it (at the place
  // among the symbols of its position, when one is given). False, creating
  // nothing, for any other code.
  static bool DoIt(CMeasure* measure, unsigned long type, int kind, unsigned int id, int pos, int place = -1);

 private:
  unsigned long m_nType;
  int m_nKind;
  int m_nPos;
  int m_nPlace = -1;
};
