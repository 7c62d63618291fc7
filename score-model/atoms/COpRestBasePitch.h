// COpRestBasePitch: moves a rest to another base pitch. Inverts into itself
// with the values swapped; successive steps of one drag join (join kind 5).
#pragma once

#include "score-model/atoms/CVoiceChunkAtom.h"

class CRestChunk;

class COpRestBasePitch : public CVoiceChunkAtom {
 public:
  // Takes the rest's present base pitch as the old one.
  COpRestBasePitch(CRestChunk* rest, int pitch);

  bool Execute() override;
  COperation* CreateInverted() override;
  bool IsJoinableWith(COperation* newer) override;
  bool JoinWith(COperation* newer) override;
  static bool DoIt(CRestChunk* rest, int pitch);

 private:
  COpRestBasePitch(const COpRestBasePitch& inverseOf, bool);

  int m_New;
  int m_Old;
};
