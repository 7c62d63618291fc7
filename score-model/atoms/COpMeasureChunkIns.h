// COpMeasureChunkIns: creates a measure chunk of a type code with a given
// identifier and puts it into a measure at a logical position. Keeps the
// path down to the measure and the new identifier at the chunk level with
// depth 0 (it is not looked for before it exists); inverts into
// COpMeasureChunkDel.
#pragma once

#include "score-model/atoms/CScoreAtomOperation.h"

class CMeasure;

class COpMeasureChunkIns : public CScoreAtomOperation {
 public:
  COpMeasureChunkIns(CMeasure* measure, unsigned long type, int pos, unsigned int id, int subtype);
  // The inverse's form: the path with the identifier at the chunk level.
  COpMeasureChunkIns(const unsigned int* path, unsigned long type, int pos, int subtype);

  // False when the measure is missing or the type code makes no measure
  // chunk that can be created this way.
  bool Execute() override;
  COperation* CreateInverted() override;
  // Creates the chunk through the object factory, positions it and inserts
  // it. False, creating nothing, for a type code that names no measure
  // chunk class, and for a clef (clefs have atoms of their own).
  static bool DoIt(unsigned long type, unsigned int id, CMeasure* measure, int pos, int subtype);

 private:
  unsigned long m_nType;
  int m_nPos;
  int m_nSubType;
};
