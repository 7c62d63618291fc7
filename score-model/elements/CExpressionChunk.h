// CExpressionChunk: an expression text ('expr'), as wide as its text in
// characters.
//
// Record body: the simple symbol's, then the text (string).
#pragma once

#include "score-model/elements/CSimpleMeasureChunk.h"

class CExpressionChunk : public CSimpleMeasureChunk {
 public:
  static constexpr unsigned long kType = MakeTypeCode("expr");

  // An empty text.
  explicit CExpressionChunk(unsigned int id);

  // A new expression at logicalPos of measure with a new identifier; null
  // when none was made.
  static CExpressionChunk* Create(CScoreOperator* op, CMeasure* measure, int logicalPos);

  bool Load(CQVFLoader& loader) override;
  void SaveContents(CQVFSaver& saver, bool flag) override;
  // One action ("Delete Expression"): the text is emptied (so that undo
  // gives it back), then the symbol is deleted as every simple symbol.
  bool Remove(CScoreOperator* op, CStaffRect* rect = nullptr) override;
  // A new expression at offset + the own position with the own pitchEx and
  // text.
  void PasteCopyOfSelf(CMeasure* measure, CScoreOperator* op, CPasteAssociationsMap* map, ClipboardData* data,
                       int offset) override;
  void SetUncommonNameDirect(const CString& text) override { m_strText = text; }
  CString GetUncommonName() const override { return m_strText; }
  // The text's characters.
  void CheckLen() override { m_nLength = CharacterCount(m_strText); }
  void Draw(CScoreDC* dc, CStaffRect* rect, unsigned long flags, bool b) override;
  unsigned int GetMainCommand(CStaffRect* rect) override;
  bool IsOperationRealizable(CStaffRect* rect, int operation, unsigned int command, unsigned long flags) override;

  // Changes the text (undoable when the operator records), then the length.
  void SetText(CScoreOperator* op, const CString& text);
  const CString& GetText() const { return m_strText; }

 private:
  CString m_strText;
};
