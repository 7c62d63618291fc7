// COpPartIns: inserts a minimal part (one staff, one bar, the measure where
// they cross and the bar's two barlines) into the score at an index. It and
// COpPartDel work on the score by index and look nothing up; each is the
// other's inverse with the same values, so that undoing a deletion re-creates
// the part with the same identifiers and the atoms recorded before it
// restore the rest.
#pragma once

#include "score-model/atoms/CScoreAtomOperation.h"

// The index and the six identifiers of a minimal part.
struct PartFrameIDs {
  int index;
  unsigned int part;
  unsigned int staff;
  unsigned int system;
  unsigned int measure;
  unsigned int openingBarline;
  unsigned int closingBarline;
};

class COpPartIns : public CScoreAtomOperation {
 public:
  COpPartIns(int index, unsigned int partId, unsigned int staffId, unsigned int systemId, unsigned int measureId,
             unsigned int openingBarlineId, unsigned int closingBarlineId);
  explicit COpPartIns(const PartFrameIDs& ids) : m_Frame(ids) {}

  static bool DoIt(CScore* score, const PartFrameIDs& ids);
  COperation* CreateInverted() override;
  // False without a score.
  bool Execute() override;

 private:
  PartFrameIDs m_Frame;
};
