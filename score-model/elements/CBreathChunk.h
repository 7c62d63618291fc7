// CBreathChunk: a breath mark ('brth'), one unit wide, 12 steps above the
// bottom line when new. It adds nothing to the simple symbol's record.
#pragma once

#include "score-model/elements/CSimpleMeasureChunk.h"

class CBreathChunk : public CSimpleMeasureChunk {
 public:
  static constexpr unsigned long kType = MakeTypeCode("brth");

  explicit CBreathChunk(unsigned int id);

  // The length stays 1.
  void CheckLen() override {}
  void Draw(CScoreDC* dc, CStaffRect* rect, unsigned long flags, bool b) override;
  unsigned int GetMainCommand(CStaffRect* rect) override;
  bool IsOperationRealizable(CStaffRect* rect, int operation, unsigned int command, unsigned long flags) override;
};
