// COpStemHeight: sets a stem's height field and places its notes again.
// Inverts into itself with the values swapped; successive steps of one drag
// join (join kind 4).
#pragma once

#include "score-model/atoms/CVoiceChunkAtom.h"

class CStemChunk;

class COpStemHeight : public CVoiceChunkAtom {
 public:
  // Takes the stem's normal height as the old one.
  COpStemHeight(CStemChunk* stem, int height);

  bool Execute() override;
  COperation* CreateInverted() override;
  bool IsJoinableWith(COperation* newer) override;
  bool JoinWith(COperation* newer) override;
  static bool DoIt(CStemChunk* stem, int height);

 private:
  COpStemHeight(const COpStemHeight& inverseOf, bool);

  int m_New;
  int m_Old;
};
