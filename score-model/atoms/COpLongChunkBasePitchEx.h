// COpLongChunkBasePitchEx: sets a spanner's base height (pitchEx).
// Successive steps of one drag join (join kind 5).
// Inverts into itself with the old and new values swapped.
#pragma once

#include "framework/foundation/CString.h"
#include "score-model/atoms/CLongChunkAtom.h"

class COpLongChunkBasePitchEx : public CLongChunkAtom {
 public:
  // Takes the spanner's present value as the old one.
  COpLongChunkBasePitchEx(CLongChunkData* data, int value);

  bool Execute() override;
  COperation* CreateInverted() override;
  // Same spanner, and the newer one starts where this one ends.
  bool IsJoinableWith(COperation* newer) override;
  bool JoinWith(COperation* newer) override;
  // The change without an atom.
  static bool DoIt(CLongChunkData* data, int value);

 private:
  COpLongChunkBasePitchEx(const COpLongChunkBasePitchEx& inverseOf, bool);

  int m_New;
  int m_Old;
};
