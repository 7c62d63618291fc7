// CScoreSetup: the settings a new score or a new part is built from, as the
// new-score dialog gathers them: titles, the chosen score type (an index
// into the new-score templates; kCustomType builds the part from these
// settings instead of a template score file), the part's name and its two
// flags, the staff count, lines of music and bars per line, the distances
// (tenths of a point), the default tempo, and a clef and key signature per
// staff. Passed by value.
#pragma once

#include "framework/foundation/CString.h"

class CScoreSetup {
 public:
  static constexpr int kCustomType = 10;
  static constexpr int kMaxStaves = 64;
  static constexpr int kTitleLength = 15;

  // Title: the text of string 24613 cut to 15 characters; tempo a quarter
  // at 120; clefs set; both part flags on.
  CScoreSetup();
  CScoreSetup(const CScoreSetup&) = default;
  CScoreSetup& operator=(const CScoreSetup&) = default;

  // Every clef becomes 1 (treble) and every key signature 0.
  void ZeroClefsAndSignatures();

  CString m_strTitle;
  CString m_strComposer;
  int m_nScoreType = 0;
  int m_bSetClefs = 1;
  int m_nLineDistance = 0;
  CString m_strPartName;
  int m_nPartParam0 = 1;
  int m_nPartParam1 = 1;
  int m_nStaves = 0;
  int m_nLines = 0;
  int m_nBarsPerLine = 0;
  int m_nStaffDistance = 0;
  int m_nSystemDistance = 0;
  int m_nTempoDuration = 4;  // a QVF_DURATION code: 4 is the quarter
  int m_nTempoDots = 0;
  int m_nTempoValue = 120;
  int m_Clefs[kMaxStaves] = {};
  int m_KeySignatures[kMaxStaves] = {};
};
