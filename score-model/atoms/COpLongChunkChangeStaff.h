// COpLongChunkChangeStaff: moves a spanner data object from its staff to
// another staff. A second path names the destination's part and staff and
// is resolved at every execution. Inverts into itself with the staves
// exchanged.
#pragma once

#include "score-model/atoms/CLongChunkAtom.h"

class CStaff;

class COpLongChunkChangeStaff : public CLongChunkAtom {
 public:
  COpLongChunkChangeStaff(CLongChunkData* data, CStaff* destination);

  bool Execute() override;
  COperation* CreateInverted() override;
  // Both places: the one left and the one reached.
  void MarkChangedBars() override;

 private:
  COpLongChunkChangeStaff(const COpLongChunkChangeStaff& inverseOf, bool);

  unsigned int m_DestIDs[PATH_LEVELS];
  void* m_DestPointers[PATH_LEVELS];
};
