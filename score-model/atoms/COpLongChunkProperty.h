// COpLongChunkProperty: sets one property of a spanner by key. Inverts into
// itself with the values swapped; successive edits of one key join (join
// kind 7).
#pragma once

#include "score-model/atoms/CLongChunkAtom.h"

class COpLongChunkProperty : public CLongChunkAtom {
 public:
  // Takes the spanner's present value of the key as the old one.
  COpLongChunkProperty(CLongChunkData* data, int key, int value);

  bool Execute() override;
  COperation* CreateInverted() override;
  // Same spanner and key, and the newer one starts where this one ends.
  bool IsJoinableWith(COperation* newer) override;
  bool JoinWith(COperation* newer) override;
  static bool DoIt(CLongChunkData* data, int key, int value);

 private:
  COpLongChunkProperty(const COpLongChunkProperty& inverseOf, bool);

  int m_nKey;
  int m_New;
  int m_Old;
};
