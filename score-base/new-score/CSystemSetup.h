// CSystemSetup: the staves of one system of a new score or part: per staff
// its line distance, instrument template, distance below (to the next staff,
// or for the last staff to the next line of music; both tenths of a point),
// bracketing flags, clef and key signature, with the lines of music and the
// bars per line. Filled from a new-score template or by the dialog; passed
// by value.
#pragma once

#include <cstdint>

class CNewScoreTemplates;

struct CSystemSetupStaff {
  uint8_t lineDistance;
  uint8_t templateIndex;
  uint16_t distanceBelow;
  uint16_t bracketing;
  int32_t clef;
  int32_t keySignature;
};

class CSystemSetup {
 public:
  static constexpr int kMaxStaves = 100;

  // One staff, three bars per line; nothing else is set.
  CSystemSetup();

  // Copies template index of the table, taking its A4 values when paperForm
  // is 1 and its other-paper values otherwise; entries past the template's
  // staves get line distance 100, template 0, distance below 200, no
  // bracketing, clef 1 and no key signature. An index outside the table
  // copies no template and resets every entry. Returns 1.
  int LoadTemplate(const CNewScoreTemplates& templates, int index, int paperForm);

  uint16_t m_nLines;
  uint16_t m_nStaves;
  uint16_t m_nBarsPerLine;
  CSystemSetupStaff m_Staves[kMaxStaves];
};
