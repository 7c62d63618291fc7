// COpLongChunkVoice: sets a spanner's voice and lets it re-associate.
// Inverts into itself with the old and new values swapped.
#pragma once

#include "framework/foundation/CString.h"
#include "score-model/atoms/CLongChunkAtom.h"

class COpLongChunkVoice : public CLongChunkAtom {
 public:
  // Takes the spanner's present value as the old one.
  COpLongChunkVoice(CLongChunkData* data, int value);

  bool Execute() override;
  COperation* CreateInverted() override;
  // The change without an atom.
  static bool DoIt(CLongChunkData* data, int value);

 private:
  COpLongChunkVoice(const COpLongChunkVoice& inverseOf, bool);

  int m_New;
  int m_Old;
};
