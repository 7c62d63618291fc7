// COpLongChunkEndCreate: creates a spanner's start or end marker in a
// measure at a logical position and attaches it to the spanner. The path
// names the measure, the new marker's identifier at the chunk level and the
// spanner's at the sub-chunk level (neither searched). The spanner is found
// on the path's staff, else anywhere in the part. Inverts into the marker's
// deletion.
#pragma once

#include "score-model/atoms/CScoreAtomOperation.h"

class CLongChunkData;

class COpLongChunkEndCreate : public CScoreAtomOperation {
 public:
  COpLongChunkEndCreate(CLongChunkData* data, CMeasure* measure, unsigned long type, unsigned int id, int pos);
  // The inverse's form.
  COpLongChunkEndCreate(const unsigned int* path, unsigned long type, int pos, CScore* score);

  bool Execute() override;
  COperation* CreateInverted() override;
  // Creates the marker, puts it at pos in the measure and attaches it.
  static bool DoIt(CLongChunkData* data, CMeasure* measure, unsigned long type, unsigned int id, int pos);

 private:
  unsigned long m_nType;
  int m_nPos;
};
