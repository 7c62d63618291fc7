// COpTextChangeData: gives a free text new lines and a new style. Keeps the
// path down to the text (depth 1); inverts into itself with the old and new
// texts swapped.
#pragma once

#include "score-model/atoms/CScoreAtomOperation.h"
#include "score-base/styled-text/CTextData.h"

class CTextChunk;

class COpTextChangeData : public CScoreAtomOperation {
 public:
  // Takes the text's present content as the old one.
  COpTextChangeData(CTextChunk* chunk, const CTextData& data);
  // The inverse's form: a path and both texts.
  COpTextChangeData(const unsigned int* path, const CTextData& newData, const CTextData& oldData);

  bool Execute() override;
  COperation* CreateInverted() override;

 private:
  CTextData m_New;
  CTextData m_Old;
};
