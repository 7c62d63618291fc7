// CTextChunk ('text'): a free text of one or more lines at a logical
// position and a vertical position (pitchEx) of a measure, in one of the
// score's text styles. Its size on the page is laid out by RecalculateSize
// (width and height -1 until then); while the in-place editor shows it, the
// chunk draws nothing.
//
// Record body: the free symbol's, then the text (CTextData's record).
#pragma once

#include "score-model/elements/CMeasureSimplePosChunk.h"
#include "score-base/styled-text/CTextData.h"

class CDC;

// A new text's vertical position.
const int TEXT_DEFAULT_PITCHEX = 0x8801000;
// Undo names: a text's content changed, a text deleted.
const unsigned int IDS_UNDO_TEXT = 44126;
const unsigned int IDS_UNDO_DELETE_TEXT = 44127;

class CTextChunk : public CMeasureSimplePosChunk {
 public:
  static constexpr unsigned long kType = MakeTypeCode("text");

  // One empty line in style 0.
  explicit CTextChunk(unsigned int id);

  // A new empty text at logicalPos of the measure; null when none was made.
  static CTextChunk* Create(CScoreOperator* op, CMeasure* measure, int logicalPos);

  bool Load(CQVFLoader& loader) override;
  void SaveContents(CQVFSaver& saver, bool flag) override;
  // Nothing while the editor shows the text; else the text in its style's
  // colour.
  void Draw(CScoreDC* dc, CStaffRect* rect, unsigned long flags, bool b) override;
  // One action: the content is recorded first (so that undo gives it
  // back), then the symbol is deleted as every free symbol.
  bool Remove(CScoreOperator* op, CStaffRect* rect = nullptr) override;
  bool IsOperationRealizable(CStaffRect* rect, int operation, unsigned int command, unsigned long flags) override;
  unsigned int GetMainCommand(CStaffRect* rect) override;
  // One rectangle from the text's top left (the pitchEx) over its laid-out
  // width and height.
  void CalculateChunkRectangles(CRectManager<CStaffRect>* pool, int dx, int unit, std::list<int>& rects,
                                unsigned long flags) override;
  // A copy at offset + the own position with the own pitchEx. The style is
  // the clipboard's translation of the own style; without one, the own style
  // when the target score has it, else style 0.
  void PasteCopyOfSelf(CMeasure* measure, CScoreOperator* op, CPasteAssociationsMap* map, ClipboardData* data,
                       int offset) override;

  const CTextData& GetData() const { return m_Text; }
  // Directly without an operator; else one action holding the change atom.
  void SetData(CScoreOperator* op, const CTextData& data);
  void SetDataDirect(const CTextData& data) { m_Text = data; }
  void SetTextStyle(CScoreOperator* op, int style);
  // A style deleted from the score: a text in it falls back to style 0.
  void RemoveTextStyle(CScoreOperator* op, int style);
  // Lays the text out in the score's styles at full size and keeps its
  // width and height (screen units).
  void RecalculateSize(CDC* dc);
  int GetWidth() const { return m_nWidth; }
  int GetHeight() const { return m_nHeight; }
  void SetSizeDirect(int width, int height) {
    m_nWidth = width;
    m_nHeight = height;
  }
  bool IsEditing() const { return m_bEditing; }
  void SetEditing(bool editing) { m_bEditing = editing; }

 private:
  CTextData m_Text;
  int m_nWidth;
  int m_nHeight;
  bool m_bEditing;
};
