// CMidiSyllabe: one sung syllable as the karaoke view gets it from a MIDI
// measure: the score's lyric syllable (text, separator, verse) with its start
// tick (relative to the bar) and its duration in ticks.
#pragma once

#include "score-model/elements/CLyricSyllabe.h"

class CMidiSyllabe : public CLyricSyllabe {
 public:
  CMidiSyllabe(long start, long duration, const CString& text, char separator, int verse)
      : CLyricSyllabe(text, separator, verse), m_nStart(start), m_nDuration(duration) {}
  CMidiSyllabe(long start, long duration, const CLyricSyllabe& syllable)
      : CLyricSyllabe(syllable), m_nStart(start), m_nDuration(duration) {}
  CMidiSyllabe(const CMidiSyllabe&) = default;
  CMidiSyllabe& operator=(const CMidiSyllabe&) = default;

  long GetStart() const { return m_nStart; }
  long GetDuration() const { return m_nDuration; }
  // Replaces the text; separator and verse stay.
  void SetText(const CString& text) {
    *static_cast<CLyricSyllabe*>(this) = CLyricSyllabe(text, GetSeparator(), GetVerse());
  }

 private:
  long m_nStart;
  long m_nDuration;
};
