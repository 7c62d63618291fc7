/*
 * Turns one row of the template table into the staves of a new system, picking the distances by
 * paper and narrowing the numbers to the smaller field types.
 */
#include "score-base/new-score/CSystemSetup.h"

#include "score-base/new-score/CNewScoreTemplates.h"

namespace {
const int kPaperA4 = 1;
}

CSystemSetup::CSystemSetup() : m_nLines(0), m_nStaves(1), m_nBarsPerLine(3), m_Staves{} {}

int CSystemSetup::LoadTemplate(const CNewScoreTemplates& templates, int index, int paperForm) {
  const bool a4 = paperForm == kPaperA4;
  int count = 0;
  // When the index is out of range, count stays 0 and the lines, staves and bars per line keep
  // their earlier values.
  if (index >= 0 && index < templates.GetCount()) {
    const NewScoreTemplateData& t = templates.Get(index);
    m_nLines = static_cast<uint16_t>(a4 ? t.linesA4 : t.lines);
    m_nStaves = static_cast<uint16_t>(t.staves);
    m_nBarsPerLine = static_cast<uint16_t>(t.barsPerLine);
    count = t.staves < NewScoreTemplateData::kMaxStaves ? t.staves : NewScoreTemplateData::kMaxStaves;
    for (int i = 0; i < count; ++i) {
      const NewScoreTemplateStaff& s = t.staff[i];
      CSystemSetupStaff& e = m_Staves[i];
      e.lineDistance = static_cast<uint8_t>(a4 ? s.lineDistanceA4 : s.lineDistance);
      e.distanceBelow = static_cast<uint16_t>(a4 ? s.distanceBelowA4 : s.distanceBelow);
      e.templateIndex = static_cast<uint8_t>(s.templateIndex);
      e.bracketing = static_cast<uint16_t>(s.bracketing);
      e.clef = s.clef;
      e.keySignature = s.keySignature;
    }
  }
  // After a two-staff template, entries 2 to 99 are reset here, so nothing of a template loaded
  // earlier stays behind.
  for (int i = count; i < kMaxStaves; ++i) m_Staves[i] = CSystemSetupStaff{100, 0, 200, 0, 1, 0};
  return 1;
}
