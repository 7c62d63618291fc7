// Which voices the staves of the current part use, in the current line or
// in the whole part (the system dialog shows and keeps them per staff).
#include "editing/CScoreContext.h"
#include "layout/CQVFSystem.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"

namespace {
const int kRows = 100;

void Clear(int used[][4]) {
  for (int i = 0; i < kRows; ++i)
    for (int v = 0; v < 4; ++v) used[i][v] = 0;
}
}  // namespace

void CScoreContext::GetVoiceUsageInSystem(int used[][4]) {
  Clear(used);
  Validate();
  if (m_pSystem == nullptr) return;
  for (int b = 0; b < m_pSystem->GetNumOfSystems(); ++b) {
    CSystem* bar = m_pSystem->GetSystem(b);
    if (bar == nullptr) continue;
    for (int i = 0; i < bar->GetNumOfMeasures() && i < kRows; ++i)
      if (const CMeasure* measure = bar->GetMeasureRef(i))
        for (int v = 0; v < 4; ++v)
          if (measure->ContainsVoice(v)) used[i][v] = 1;
  }
}

void CScoreContext::GetVoiceUsageInPart(int used[][4]) {
  Clear(used);
  Validate();
  CSystemManager* grid = m_pPart != nullptr ? m_pPart->GetSystemManager() : nullptr;
  if (grid == nullptr) return;
  grid->GetVoiceUsage(used);
}
