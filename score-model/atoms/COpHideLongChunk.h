// COpHideLongChunk: hides or shows a whole spanner.
// Inverts into itself with the old and new values swapped.
#pragma once

#include "framework/foundation/CString.h"
#include "score-model/atoms/CLongChunkAtom.h"

class COpHideLongChunk : public CLongChunkAtom {
 public:
  // Takes the spanner's present value as the old one.
  COpHideLongChunk(CLongChunkData* data, bool value);

  bool Execute() override;
  COperation* CreateInverted() override;
  // The change without an atom.
  static bool DoIt(CLongChunkData* data, bool value);

 private:
  COpHideLongChunk(const COpHideLongChunk& inverseOf, bool);

  bool m_New;
  bool m_Old;
};
