// COpPartDel: deletes the part at an index of the score, with its
// content; the inverse is COpPartIns with the same index and identifiers.
#pragma once

#include "score-model/atoms/COpPartIns.h"

class COpPartDel : public CScoreAtomOperation {
 public:
  COpPartDel(int index, unsigned int partId, unsigned int staffId, unsigned int systemId, unsigned int measureId,
             unsigned int openingBarlineId, unsigned int closingBarlineId);
  explicit COpPartDel(const PartFrameIDs& ids) : m_Frame(ids) {}

  COperation* CreateInverted() override;
  // False without a score or when the index lies outside the part list.
  bool Execute() override;

 private:
  PartFrameIDs m_Frame;
};
