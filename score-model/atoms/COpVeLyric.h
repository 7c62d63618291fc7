// COpVeLyric: sets one lyric line (verse) of a vertical event.
#pragma once

#include "score-model/atoms/CVoiceChunkAtom.h"
#include "score-model/elements/CLyricSyllabe.h"

class COpVeLyric : public CVoiceChunkAtom {
 public:
  // Takes the event's present line as the old one.
  COpVeLyric(CVerticalEventChunk* event, int verse, const CLyricSyllabe& syllable);

  // False when the event is gone or refuses the verse.
  bool Execute() override;
  COperation* CreateInverted() override;

 private:
  COpVeLyric(const COpVeLyric& inverseOf, bool);

  int m_nVerse;
  CLyricSyllabe m_New;
  CLyricSyllabe m_Old;
};
