// COpBeamPitchEx: sets the height (pitchEx) of a beam's left or right end.
// Inverts into itself with the values swapped; successive steps of one drag
// of the same end join (join kind 6).
#pragma once

#include "score-model/atoms/CLongChunkAtom.h"

class CBeamChunkData;

class COpBeamPitchEx : public CLongChunkAtom {
 public:
  // Takes the end's present height as the old one.
  COpBeamPitchEx(CBeamChunkData* beam, bool left, int value);

  bool Execute() override;
  COperation* CreateInverted() override;
  // Same beam and end, and the newer one starts where this one ends.
  bool IsJoinableWith(COperation* newer) override;
  bool JoinWith(COperation* newer) override;
  static bool DoIt(CBeamChunkData* beam, bool left, int value);

 private:
  COpBeamPitchEx(const COpBeamPitchEx& inverseOf, bool);

  bool m_nLeft;
  int m_New;
  int m_Old;
};
