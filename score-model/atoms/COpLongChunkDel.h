// COpLongChunkDel: deletes a spanner data object (it leaves its staff and is
// destroyed). Keeps only its type code and subtype, so that the inverse
// re-creates the bare object under the same identifier. A spanner that is
// already gone counts as deleted.
#pragma once

#include "score-model/atoms/CLongChunkAtom.h"

class COpLongChunkDel : public CLongChunkAtom {
 public:
  explicit COpLongChunkDel(CLongChunkData* data);
  // The inverse's form: a path (part, staff, identifier), type and subtype.
  COpLongChunkDel(const unsigned int* path, unsigned long type, int subtype, CScore* score);

  bool Execute() override;
  COperation* CreateInverted() override;
  // The direct removal; a null spanner is skipped.
  static bool DoIt(CLongChunkData* data);

 private:
  unsigned long m_nType;
  int m_nSubType;
  int m_nIndex;  // the place in the staff's list, taken when executed
};
