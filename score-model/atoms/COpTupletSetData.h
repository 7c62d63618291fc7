// COpTupletSetData: sets a tuplet's ratio and text. Inverts into itself
// with the old and new values swapped.
#pragma once

#include <string>

#include "score-model/atoms/CLongChunkAtom.h"

class CTupletChunkData;

class COpTupletSetData : public CLongChunkAtom {
 public:
  // The tuplet's present ratio and text are the old ones.
  COpTupletSetData(CTupletChunkData* tuplet, int actual, int normal, const std::string& text);

  bool Execute() override;
  COperation* CreateInverted() override;

 private:
  COpTupletSetData(const COpTupletSetData& inverseOf, bool);

  int m_nActual, m_nNormal;
  std::string m_strText;
  int m_nOldActual, m_nOldNormal;
  std::string m_strOldText;
};
