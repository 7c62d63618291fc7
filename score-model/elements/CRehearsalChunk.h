// CRehearsalChunk: a fingering number ('fing'), three units wide, reaching
// three steps above its pitchEx and one below.
//
// Record body: the simple symbol's (the number as subtype), then the hidden
// flag once more (u8).
#pragma once

#include "score-model/elements/CSimpleMeasureChunk.h"

class CRehearsalChunk : public CSimpleMeasureChunk {
 public:
  static constexpr unsigned long kType = MakeTypeCode("fing");

  CRehearsalChunk(unsigned int id, int number);

  // Adds the second copy of the hidden flag, which wins.
  bool Load(CQVFLoader& loader) override;
  void SaveContents(CQVFSaver& saver, bool flag) override;
  int UpPitchSize() const override { return 3; }
  // The length stays 3.
  void CheckLen() override {}
  void Draw(CScoreDC* dc, CStaffRect* rect, unsigned long flags, bool b) override;
  // 16536 + the number.
  unsigned int GetMainCommand(CStaffRect* rect) override;
  bool IsOperationRealizable(CStaffRect* rect, int operation, unsigned int command, unsigned long flags) override;

  int GetNumber() const { return m_nSubType; }
};
