// COpMeasureCreate: puts a new measure with a given identifier at the
// crossing of a bar and a staff. Keeps part, bar and staff, and the new
// measure's identifier beside the path; inverts into COpMeasureDel.
#pragma once

#include "score-model/atoms/CScoreAtomOperation.h"

class CMeasure;
class CStaff;
class CSystem;

class COpMeasureCreate : public CScoreAtomOperation {
 public:
  COpMeasureCreate(CStaff* staff, CSystem* system, unsigned int id);
  // The inverse's form: part, bar and staff of path, and the identifier.
  COpMeasureCreate(const unsigned int* path, unsigned int id);

  // False when the bar or the staff is missing or the crossing is taken.
  bool Execute() override;
  COperation* CreateInverted() override;
  // A new measure with the identifier at the crossing; true.
  static bool DoIt(CStaff* staff, CSystem* system, unsigned int id);

 private:
  unsigned int m_nID;
};
